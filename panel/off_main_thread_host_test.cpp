// The panel registers its quota and active-cloud message types to be
// delivered without a switch to the host's main thread. A host that follows
// the flags runs those handlers on threads of its own while UI messages run
// on the main thread; the state they share must hold. Run under the thread
// sanitizer, a race is reported as one.
#include <gtest/gtest.h>

#include <atomic>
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
testhost::HostMessage FromPeer(const std::string& name, const std::string& payload) {
  testhost::HostMessage m = FromUi(name, payload);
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

  std::atomic<bool> go{false};
  std::atomic<int> peerFailures{0};
};

TEST_F(OffMainThreadTest, QuotaAndCloudMessagesOnTwoThreadsBesideUiMessages) {
  ASSERT_EQ(deliver("Init", "<data/>"), "Success");
  host.clearMessages();

  std::thread first([this] { peerThread("xelt.files.QuotaResponse", 'a', 'b'); });
  std::thread second([this] { peerThread("xelt.files.QuotaPush", 'c', 'd'); });
  go = true;
  std::vector<std::string> uiAnswers;
  for (int i = 0; i < kRounds; ++i) {
    uiAnswers.push_back(host.deliver(
        FromUi("WillStartDownload", downloadtest::DownloadRequest("A" + std::to_string(i)))));
  }
  first.join();
  second.join();

  EXPECT_EQ(peerFailures.load(), 0);
  EXPECT_EQ(uiAnswers, std::vector<std::string>(kRounds, "Success"));
  // Each download met the quota as one of the responses left it, and asked
  // for the file-sync state of a cloud that some message named.
  const std::set<std::string> clouds = {"", CloudId('a'), CloudId('b'), CloudId('c'), CloudId('d')};
  int started = 0;
  int refused = 0;
  for (const testhost::HostMessage& m : host.messages()) {
    if (m.message == "StartDownload") ++started;
    if (m.message == "OutOfStorageDialog") ++refused;
    if (m.message == "GetFileSyncPref") {
      EXPECT_EQ(clouds.count(testhost::ValueAt(m.xmlData, "/request/cloudId")), 1u) << m.xmlData;
    }
  }
  EXPECT_EQ(started + refused, kRounds);
  EXPECT_EQ(host.outstandingReplies(), 0);
}

}  // namespace
