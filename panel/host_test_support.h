// Test support for tests of the built shared object: the test host loads it
// as a host does, starts it and delivers messages through its entry point.
#ifndef TESSALY_PANEL_HOST_TEST_SUPPORT_H_
#define TESSALY_PANEL_HOST_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "panel/panel_test_support.h"
#include "testing/fake_host.h"
#include "testing/loaded_library.h"

namespace hosttest {

// A panel payload with the shared-library and panel-enabled feature entries.
inline std::string UserContext(bool sharedLibrary, bool panelEnabled) {
  return std::string("<userContext><features><feature-response>") +
         "<feature-entry id=\"com.pelmora.brisel.qir.v1.tessaly.moodshelf\" state=\"" +
         (sharedLibrary ? "true" : "false") + "\"/>" +
         "<feature-entry id=\"com.pelmora.brisel.qir.v1.tessalyPanelEnabled\" state=\"" +
         (panelEnabled ? "true" : "false") + "\"/>" +
         "</feature-response></features></userContext>";
}

// A message from the UI applet to the panel instance the host started.
inline testhost::HostMessage FromUi(const std::string& name, const std::string& payload) {
  return testhost::UiToPanelMessage(name, payload, paneltest::kUiInstance, paneltest::kInstance);
}

// Each test runs in its own process, so the loaded library starts fresh.
class HostedPanelTest : public ::testing::Test {
 protected:
  // Override to give the host answers before the library starts.
  virtual void prepareHost() {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library.load(TESSALY_SHARED_OBJECT, error)) << error;
    host.connect(library.processMessage);
    prepareHost();
    ASSERT_EQ(library.initialize(paneltest::StartupArguments().c_str(), host.table()), 0);
    host.clearMessages();
    host.clearLogLines();
  }

  std::string deliver(const std::string& name, const std::string& payload) {
    return host.deliver(FromUi(name, payload));
  }

  testhost::LoadedLibrary library;
  testhost::FakeHost host;
};

}  // namespace hosttest

#endif  // TESSALY_PANEL_HOST_TEST_SUPPORT_H_
