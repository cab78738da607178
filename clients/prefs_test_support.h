// Test support for the preferences clients: the identity the tests build
// clients with, and the check that a recorded message is one preferences
// request of that identity.
#ifndef TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_
#define TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "clients/prefs_manager_wrapper.h"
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
inline void ExpectPrefsRequest(const testhost::HostMessage& sent,
                               const PrefsManagerClientInfo& info, const std::string& name) {
  EXPECT_EQ(sent.targetType, "Applet") << name;
  EXPECT_EQ(sent.targetID, info.targetID) << name;
  EXPECT_EQ(sent.targetVersion, info.targetVersion) << name;
  EXPECT_EQ(sent.targetInstanceID, "") << name;
  EXPECT_EQ(sent.sourceID, info.sourceID) << name;
  EXPECT_EQ(sent.sourceVersion, info.sourceVersion) << name;
  EXPECT_EQ(sent.sourceInstanceID, info.sourceInstanceID) << name;
  EXPECT_EQ(sent.message, name);
  EXPECT_EQ(sent.requestID, "") << name;
  EXPECT_FALSE(sent.isAsync) << name;
  EXPECT_TRUE(sent.enableLog) << name;
  EXPECT_FALSE(sent.mainThread) << name;
  EXPECT_FALSE(sent.isMsgExternal) << name;
  EXPECT_EQ(testhost::RootName(sent.xmlData), "q7prefs") << name;
  EXPECT_EQ(testhost::ValueAt(sent.xmlData, "//@*"), "<absent>") << name;
}

}  // namespace prefstest

#endif  // TESSALY_CLIENTS_PREFS_TEST_SUPPORT_H_
