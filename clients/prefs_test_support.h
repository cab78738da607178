// Test support for the preferences clients: the identity the tests build
// clients with, and the check that a recorded message is one preferences
// request of that identity.
#ifndef TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_
#define TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "clients/prefs_manager_wrapper.h"
#include "testing/envelope.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace prefstest {

inline PrefsManagerClientInfo PanelInfo(bool encrypted = false) {
  PrefsManagerClientInfo info;
  info.sourceID = "TessalyPanel_BL";
  info.sourceVersion = "3.2.1";
  info.sourceInstanceID = "panel-instance-7";
  info.targetID = "Q7Prefs_CoreExt";
  info.targetVersion = "1.0";
  info.appID = "com.pelmora.xelt.tessaly";
  info.encrypted = encrypted;
  return info;
}

// Every field of the record the host received, and a <q7prefs> payload
// without attributes anywhere.
inline void ExpectPrefsRequest(const hosting::HostMessage& sent, const PrefsManagerClientInfo& info,
                               const std::string& name) {
  EXPECT_EQ(testhost::EnvelopeMismatches(
                sent, testhost::Envelope()
                          .to("Applet", info.targetID, info.targetVersion, "")
                          .from(info.sourceID, info.sourceVersion, info.sourceInstanceID)
                          .named(name)
                          .async(false)
                          .logged(true)
                          .onMainThread(false)
                          .external(false)),
            "")
      << name;
  EXPECT_EQ(sent.requestID, "") << name;
  EXPECT_EQ(testhost::RootName(sent.xmlData), "q7prefs") << name;
  EXPECT_EQ(testhost::ValueAt(sent.xmlData, "//@*"), "<absent>") << name;
}

}  // namespace prefstest

#endif  // TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_
