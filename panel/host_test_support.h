// Test support for tests of the built shared object: the test host loads it
// as a host does, starts it and delivers messages through its entry point.
#ifndef TESSALY_PANEL_HOST_TEST_SUPPORT_H_
#define TESSALY_PANEL_HOST_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "panel/panel_test_support.h"
#include "testing/fake_host.h"
#include "tools/hosting/loaded_library.h"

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
inline hosting::HostMessage FromUi(const std::string& name, const std::string& payload) {
  return testhost::UiToPanelMessage(name, payload, paneltest::kUiInstance, paneltest::kInstance);
}

// Loads a copy of the shared object of its own: a library once loaded stays
// in the process (its per-thread XML contexts pin it), and a copy, a file of
// its own, is loaded afresh beside it with the state of a new process. False,
// with `error`, when none could be made or loaded.
inline bool LoadFreshCopy(hosting::LoadedLibrary& library, std::string& error) {
  char pattern[] = "/tmp/panellibXXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "cannot make a folder for a copy of " + std::string(TESSALY_SHARED_OBJECT);
    return false;
  }
  const std::filesystem::path folder = pattern;
  const std::filesystem::path copy =
      folder / std::filesystem::path(TESSALY_SHARED_OBJECT).filename();
  std::error_code failure;
  bool loaded = std::filesystem::copy_file(TESSALY_SHARED_OBJECT, copy, failure);
  if (!loaded)
    error = "cannot copy " + std::string(TESSALY_SHARED_OBJECT) + ": " + failure.message();
  if (loaded) loaded = library.load(copy.string(), error);
  // The loaded copy stays mapped without its file.
  std::filesystem::remove_all(folder, failure);
  return loaded;
}

// Each test loads the library afresh, so it starts from the state of a new
// process whether the binary runs one test or all of them.
class HostedPanelTest : public ::testing::Test {
 protected:
  // Override to give the host answers before the library starts.
  virtual void prepareHost() {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadFreshCopy(library, error)) << error;
    host.connect(library.processMessage);
    prepareHost();
    ASSERT_EQ(library.initialize(paneltest::StartupArguments().c_str(), host.table()), 0);
    host.clearMessages();
    host.clearLogLines();
  }

  std::string deliver(const std::string& name, const std::string& payload) {
    return host.deliver(FromUi(name, payload));
  }

  hosting::LoadedLibrary library;
  testhost::FakeHost host;
};

}  // namespace hosttest

#endif  // TESSALY_PANEL_HOST_TEST_SUPPORT_H_
