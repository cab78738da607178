#include "tools/host_simulator/peers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace hostsim {
namespace {

// Per process, so that build trees testing at the same time do not collide.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

HostMessage Request(const std::string& targetType, const std::string& targetID,
                    const std::string& message, const std::string& xmlData = "") {
  HostMessage m;
  m.targetType = targetType;
  m.targetID = targetID;
  m.message = message;
  m.xmlData = xmlData;
  return m;
}

std::string GetValueRequest(const std::string& key, const std::string& fallback) {
  return "<q7prefs><appID>com.pelmora.qir.tessaly</appID><key>" + key + "</key><default>" +
         fallback + "</default><encrypted>false</encrypted></q7prefs>";
}

std::string SetValueRequest(const std::string& key, const std::string& value, bool persist) {
  return "<q7prefs><appID>com.pelmora.qir.tessaly</appID><key>" + key + "</key><value>" + value +
         "</value><encrypted>false</encrypted><persist>" + (persist ? "true" : "false") +
         "</persist></q7prefs>";
}

class PeersTest : public testing::Test {
 protected:
  PeerReply Ask(const HostMessage& message) {
    Peers peers(settings, store);
    return peers.answer(message);
  }

  PeerSettings settings;
  PreferenceStore store;
};

struct FixedAnswer {
  HostMessage request;
  bool hasReply;
  std::string reply;
};

TEST_F(PeersTest, DefaultPeersAnswerAsThePanelExpects) {
  settings.localConfigPath = "/cfg/q7.xml";
  const std::vector<FixedAnswer> cases = {
      {Request("Applet", "Q7Prefs_CoreExt", "GetLocalConfigXmlPath"), true,
       "<output>/cfg/q7.xml</output>"},
      {Request("Applet", "Q7Prefs_CoreExt", "Save"), true, "Success"},
      {Request("Applet", "FilesPanel_BL", "IsPrivateCloudAvailable"), true, "false"},
      {Request("Applet", "FilesPanel_BL", "GetFileSyncPref", "<request><cloudId/></request>"), true,
       "<filePrefs><fileSync>on</fileSync></filePrefs>"},
      {Request("Applet", "Q7Container_BL", "getQDMClientID"), true, "tessaly-sim-client"},
      {Request("Applet", "Q7Container_BL", "ShowAlert"), true, "true"},
      {Request("Core", "TessalyPanel_UI", "LoadApplet"), true, "true"},
      {Request("Applet", "Analytics_CoreExt", "xelt.analytics.vxr.sendEvent"), true, "Success"},
      {Request("CmdCtr", "", "XELT.CmdCntr.registerMsg"), true, "1"},
      {Request("CmdCtr", "", "isAppRunning", "ziradevarud"), true, "0"},
      {Request("CmdCtr", "LIBS", "ziradevarud.service.Query"), true, "1"},
      {Request("Applet", "TessalyPanel_UI", "StartDownload"), true, "Success"},
      {Request("Applet", "Nobody_BL", "Anything"), false, ""},
      {Request("Applet", "LocManager_CoreExt", "LocalizeData",
               "<localize><localizeData><data>$$$/X/Unknown</data></localizeData></localize>"),
       true, "<localizedData/>"},
  };
  for (const FixedAnswer& c : cases) {
    const PeerReply reply = Ask(c.request);
    EXPECT_EQ(reply.hasReply, c.hasReply) << c.request.targetID << " " << c.request.message;
    EXPECT_EQ(reply.text, c.reply) << c.request.targetID << " " << c.request.message;
  }
}

TEST_F(PeersTest, PreferencesServiceReadsBackWhatWasWritten) {
  Peers peers(settings, store);
  const auto get = [&](const std::string& key, const std::string& fallback) {
    return peers
        .answer(Request("Applet", "Q7Prefs_CoreExt", "GetValue", GetValueRequest(key, fallback)))
        .text;
  };
  EXPECT_EQ(get("anyAssetDownloadedYet", "false"), "false");
  EXPECT_EQ(peers
                .answer(Request("Applet", "Q7Prefs_CoreExt", "SetValue",
                                SetValueRequest("anyAssetDownloadedYet", "true", true)))
                .text,
            "Success");
  EXPECT_EQ(get("anyAssetDownloadedYet", "false"), "true");
  EXPECT_EQ(peers.answer(Request("Applet", "Q7Prefs_CoreExt", "SetValue", "<q7prefs/>")).text,
            "Failure");
  std::string value;
  EXPECT_TRUE(store.get("com.pelmora.qir.tessaly", "anyAssetDownloadedYet", value));
  EXPECT_EQ(value, "true");
}

TEST_F(PeersTest, TurningFileSyncOnChangesTheReportedState) {
  settings.fileSync = "paused";
  Peers peers(settings, store);
  const HostMessage ask = Request("Applet", "FilesPanel_BL", "GetFileSyncPref");
  EXPECT_EQ(peers.answer(ask).text, "<filePrefs><fileSync>paused</fileSync></filePrefs>");
  EXPECT_EQ(peers
                .answer(Request("Applet", "FilesPanel_BL", "TurnFileSyncOn",
                                "<filePrefs><fileSync>ON</fileSync></filePrefs>"))
                .text,
            "true");
  EXPECT_EQ(peers.answer(ask).text, "<filePrefs><fileSync>on</fileSync></filePrefs>");
}

TEST_F(PeersTest, ProfileCarriesTheSessionsIdentityOrNothing) {
  settings.userGuid = "G-1";
  settings.accessToken = "a<b";
  const HostMessage ask = Request("Applet", "Q7Container_BL", "GetUserProfileXml");
  EXPECT_EQ(Ask(ask).text,
            "<profile><profileData><UserGuid>G-1</UserGuid><AccessToken>a&lt;b</AccessToken>"
            "</profileData></profile>");
  settings.hasProfile = false;
  EXPECT_FALSE(Ask(ask).hasReply);
}

TEST_F(PeersTest, SessionAnswersWinTheLastOneFirst) {
  settings.answers.push_back({1, "", "FilesPanel_BL", "", false, "first"});
  settings.answers.push_back({2, "", "FilesPanel_BL", "GetFileSyncPref", false, "second"});
  settings.answers.push_back({3, "Applet", "", "INIT", true, ""});
  EXPECT_EQ(Ask(Request("Applet", "FilesPanel_BL", "GetFileSyncPref")).text, "second");
  EXPECT_EQ(Ask(Request("Applet", "FilesPanel_BL", "TurnFileSyncOn")).text, "first");
  EXPECT_FALSE(Ask(Request("Applet", "TessalyPanel_UI", "INIT")).hasReply);
  EXPECT_EQ(Ask(Request("Applet", "TessalyPanel_UI", "StartDownload")).text, "Success");
}

TEST_F(PeersTest, LocalizationAnswersFromTheDictionary) {
  const std::string path = TempPath("hostsim_dictionary.txt");
  {
    std::ofstream file(path);
    file << "# comment\n\n$$$/XELT/TessalyPanel/TabName = Tab & <Co>\nplain=x=y\r\n";
  }
  settings.dictionaryPath = path;
  Peers peers(settings, store);
  std::string error;
  ASSERT_TRUE(peers.loadFiles(error)) << error;
  const auto ask = [&](const std::string& key) {
    return peers
        .answer(Request("Applet", "LocManager_CoreExt", "LocalizeData",
                        "<localize><localizeData><data>" + key +
                            "</data></localizeData>"
                            "</localize>"))
        .text;
  };
  EXPECT_EQ(ask("$$$/XELT/TessalyPanel/TabName"),
            "<localizedData><data> Tab &amp; &lt;Co&gt;</data></localizedData>");
  EXPECT_EQ(ask("plain"), "<localizedData><data>x=y</data></localizedData>");
}

TEST(DictionaryFileTest, RefusesLinesWithoutKeyNamingTheLine) {
  const std::string path = TempPath("hostsim_bad_dictionary.txt");
  {
    std::ofstream file(path);
    file << "a=1\nno equals sign\n";
  }
  std::map<std::string, std::string> out;
  std::string error;
  EXPECT_FALSE(ReadDictionaryFile(path, out, error));
  EXPECT_EQ(error, path + ":2: expected key=value");
  EXPECT_FALSE(ReadDictionaryFile(path + ".missing", out, error));
  EXPECT_EQ(error, path + ".missing: cannot read the dictionary: No such file or directory");
}

}  // namespace
}  // namespace hostsim
