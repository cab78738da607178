// The panel registers its quota and active-cloud message types to be
// delivered without a switch to the host's main thread. A host that follows
// the flags runs those handlers on threads of its own while UI messages run
// on the main thread; the state they share must hold. Run under the thread
// sanitizer, a race is reported as one.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/host_test_support.h"
#include "testing/xml_children.h"

namespace {

using hosttest::FromUi;

constexpr int kRounds = 150;

std::string QuotaResponse(int free) {
  return "<response><status>success</status><storage><free>" + std::to_string(free) +
         "</free></storage></response>";
}

std::string ActiveCloud(const std::string& cloudId) {
  return "<message><clouds activeCloud=\"" + cloudId + "\"/></message>";
}

// Identifiers long enough to live on the heap, so that a torn copy would show.
std::string CloudId(char letter) { return "cloud-" + std::string(48, letter); }

// A message the command centre hands the panel for a peer.
hosting::HostMessage FromPeer(const std::string& name, const std::string& payload) {
  hosting::HostMessage m = FromUi(name, payload);
  m.sourceID = "FilesPanel_BL";
  m.sourceInstanceID = "";
  return m;
}

class OffMainThreadTest : public hosttest::HostedPanelTest {
 protected:
  void prepareHost() override {
    host.answer("Q7Container_BL", "GetUserProfileXml", downloadtest::kProfile);
    host.answer("FilesPanel_BL", "GetFileSyncPref", downloadtest::FileSyncReply("on"));
    // Every asset counts as downloaded before, so each request goes to the gates.
    host.answer("Q7Prefs_CoreExt", "GetValue", "true");
    host.answer("Q7Prefs_CoreExt", "SetValue", "Success");
    host.answer("TessalyPanel_UI", "", "<ok/>");
  }

  // Delivers `rounds` of the quota message `quotaName` and of the active-cloud
  // message, the clouds taking turns; keeps every answer that is not "Success".
  void peerThread(const char* quotaName, char firstCloud, char secondCloud) {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      const std::string quota = host.deliver(FromPeer(quotaName, QuotaResponse(i % 2 ? 5 : 500)));
      const std::string cloud =
          host.deliver(FromPeer("any.twel.app.UpdateActiveCloudCompleted",
                                ActiveCloud(CloudId(i % 2 ? firstCloud : secondCloud))));
      if (quota != "Success") ++peerFailures;
      if (cloud != "Success") ++peerFailures;
    }
  }

  // Runs `uiRound` with the numbers 0 to kRounds - 1 on this thread while two
  // peer threads deliver their rounds.
  void besidePeers(const std::function<void(int)>& uiRound) {
    std::thread first([this] { peerThread("xelt.files.QuotaResponse", 'a', 'b'); });
    std::thread second([this] { peerThread("xelt.files.QuotaPush", 'c', 'd'); });
    go = true;
    for (int i = 0; i < kRounds; ++i) uiRound(i);
    first.join();
    second.join();
  }

  // The cloud identifier at `query` of every message named `name`, each one
  // of the identifiers some active-cloud message named; how many there were.
  int expectKnownClouds(const std::string& name, const std::string& query) {
    const std::set<std::string> clouds = {"", CloudId('a'), CloudId('b'), CloudId('c'),
                                          CloudId('d')};
    int seen = 0;
    for (const hosting::HostMessage& m : host.messages()) {
      if (m.message != name) continue;
      ++seen;
      EXPECT_EQ(clouds.count(testhost::ValueAt(m.xmlData, query)), 1u) << m.xmlData;
    }
    return seen;
  }

  // Downloads the UI applet was told to start and out-of-storage dialogs.
  int downloadOutcomes() const {
    int outcomes = 0;
    for (const hosting::HostMessage& m : host.messages()) {
      if (m.message == "StartDownload" || m.message == "OutOfStorageDialog") ++outcomes;
    }
    return outcomes;
  }

  std::atomic<bool> go{false};
  std::atomic<int> peerFailures{0};
};

TEST_F(OffMainThreadTest, QuotaAndCloudMessagesOnTwoThreadsBesideUiMessages) {
  ASSERT_EQ(deliver("Init", "<data/>"), "Success");
  host.clearMessages();

  std::vector<std::string> uiAnswers;
  besidePeers([&](int i) {
    uiAnswers.push_back(host.deliver(
        FromUi("WillStartDownload", downloadtest::DownloadRequest("A" + std::to_string(i)))));
  });

  EXPECT_EQ(peerFailures.load(), 0);
  EXPECT_EQ(uiAnswers, std::vector<std::string>(kRounds, "Success"));
  // Each download met the quota as one of the responses left it, and asked
  // for the file-sync state of a cloud that some message named.
  EXPECT_EQ(expectKnownClouds("GetFileSyncPref", "/request/cloudId"), kRounds);
  EXPECT_EQ(downloadOutcomes(), kRounds);
  EXPECT_EQ(host.outstandingReplies(), 0);
}

// The resume-sync answer turns sync on for the active cloud and then meets
// the quota: both members read on the UI thread while the peers write them.
class OffMainThreadResumeSyncTest : public OffMainThreadTest {
 protected:
  void prepareHost() override {
    OffMainThreadTest::prepareHost();
    host.answer("FilesPanel_BL", "GetFileSyncPref", downloadtest::FileSyncReply("paused"));
    host.answer("FilesPanel_BL", "TurnFileSyncOn", "Success");
  }
};

TEST_F(OffMainThreadResumeSyncTest, ResumeSyncAnswersBesideQuotaAndCloudMessages) {
  ASSERT_EQ(deliver("Init", "<data/>"), "Success");
  host.clearMessages();

  std::vector<std::string> uiAnswers;
  besidePeers([&](int i) {
    const std::string asset = "A" + std::to_string(i);
    uiAnswers.push_back(deliver("WillStartDownload", downloadtest::DownloadRequest(asset)));
    uiAnswers.push_back(deliver("AlertResponseFileSync", downloadtest::DialogAnswer("Accept")));
  });

  EXPECT_EQ(peerFailures.load(), 0);
  EXPECT_EQ(uiAnswers, std::vector<std::string>(2 * kRounds, "Success"));
  EXPECT_EQ(expectKnownClouds("GetFileSyncPref", "/request/cloudId"), kRounds);
  EXPECT_EQ(expectKnownClouds("TurnFileSyncOn", "/filePrefs/cloudId"), kRounds);
  EXPECT_EQ(downloadOutcomes(), kRounds);
  EXPECT_EQ(host.outstandingReplies(), 0);
}

}  // namespace
