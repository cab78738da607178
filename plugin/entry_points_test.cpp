/*
 * Calls the C entry points initialize, processMessage and finalize the way a host does, with a
 * fake host on the other side. A typical test initializes the library, binds handlers into the
 * static function mapper and sends records through deliver, which reads the answer and then frees
 * it through the slot. The checks cover the answer texts, who owns them, what is logged and what
 * reaches the host. The mapper and the log targets are shared by the whole process, so the fixture
 * resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "include/tessaly_app_bl.h"
#include "plugin/process_message_manager.h"
#include "testing/envelope.h"
#include "testing/fake_host.h"

namespace {

using hosting::HostMessage;
using testhost::FakeHost;

// HandlerRequestsReachTheHostWithTheAppletIdentity expects this id, version and instance as the
// source of an outgoing request.
const char kArguments[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>inst-1</appletInstanceID>"
    "</CommandLineArguments>";

// The handlers differ in how they build their output. An answer made from a std::string reaches
// the host with a free function, one made from a literal does not.
class Handlers : public ProcessMessageManager {
 public:
  ProcessMessageOutput echo(const std::string& xmlData) {
    return ProcessMessageOutput(std::string("echo:") + xmlData);
  }
  ProcessMessageOutput constant(const std::string&) { return ProcessMessageOutput("Success"); }
  // Runs while processMessage is still on the stack, so the request and its reply are nested
  // inside the outer message.
  ProcessMessageOutput askHost(const std::string& xmlData) {
    return ProcessMessageOutput(GetMessageManager()->sendSyncMessageToApplet(
        "FilesPanel_BL", "1.0", "GetFileSyncPref", xmlData));
  }
  ProcessMessageOutput throwing(const std::string&) { throw std::runtime_error("boom"); }
};

class EntryPointsTest : public ::testing::Test {
 protected:
  // Bound entries point at this fixture's handlers and the log targets are globals, so anything
  // left here would carry over into the next test.
  void TearDown() override {
    ProcessMessageManager::ResetSharedStateForTesting();
    kLogMessageFnPtr = nullptr;
    BriselUtils::SetLogger(nullptr, nullptr);
  }
  void bind(const std::string& name,
            ProcessMessageOutput (Handlers::*handler)(const std::string&)) {
    // The cast to the base-class member pointer is valid because the object stored beside it is a
    // Handlers. The entry must not be used after the fixture is gone.
    ProcessMessageManager::mFunctionMapper[name] = {
        static_cast<ProcessMessageManager::TextHandlerMapper::Function>(handler), &handlers};
  }
  // The target instance inst-1 is the one kArguments announces.
  HostMessage incoming(const std::string& name, const std::string& xmlData = "<xmldata/>") {
    return testhost::UiToPanelMessage(name, xmlData, "ui", "inst-1");
  }
  // Delivers a message as the host would and returns the answer's text,
  // freeing it through the slot when one came with it.
  std::string deliver(const HostMessage& m, bool* owned = nullptr) {
    // The record borrows its texts from m, which must live until the call is over.
    MessageStruct record = m.toStruct();
    // Starting from a null slot could not show whether the library stored null or stored nothing.
    FreeOutputFn slot = reinterpret_cast<FreeOutputFn>(1);  // the library must overwrite it
    const char* answer = processMessage(&record, &slot);
    EXPECT_NE(answer, nullptr);
    // The copy has to come before the slot is called, because the answer's buffer is gone
    // afterwards.
    std::string text = answer ? answer : "";
    if (owned) *owned = slot != nullptr;
    if (slot != nullptr) {
      EXPECT_TRUE(slot(answer));
    }
    return text;
  }

  FakeHost host;
  Handlers handlers;
};

// Each null is refused before any side effect: the result is 0, no log function is stored and
// nothing is logged.
TEST_F(EntryPointsTest, InitializeRefusesNullArguments) {
  EXPECT_EQ(initialize(nullptr, host.table()), 0);
  EXPECT_EQ(initialize(kArguments, nullptr), 0);
  EXPECT_EQ(kLogMessageFnPtr, nullptr);
  EXPECT_TRUE(host.logLines().empty());
}

TEST_F(EntryPointsTest, InitializeStoresTheLogFunctionAndLogsTheArguments) {
  initialize(kArguments, host.table());
  EXPECT_EQ(kLogMessageFnPtr, host.table()->logMessage);
  ASSERT_FALSE(host.logLines().empty());
  // Only the first line is pinned down; initialize may log more after it.
  const testhost::LogLine& line = host.logLines()[0];
  EXPECT_EQ(line.level, 30);
  EXPECT_EQ(line.module, "TessalyAppBL");
  EXPECT_EQ(line.component, "");
  EXPECT_EQ(line.message, std::string("Initialize called: ") + kArguments);
}

TEST_F(EntryPointsTest, InitializeWithoutLogFunctionLogsNothing) {
  // Works on a copy, so the fixture's own table keeps its log function.
  InitializationStructure table = *host.table();
  table.logMessage = nullptr;
  initialize(kArguments, &table);
  EXPECT_EQ(kLogMessageFnPtr, nullptr);
  EXPECT_TRUE(host.logLines().empty());
}

TEST_F(EntryPointsTest, InvalidRecordsGetInvalidArgumentsAndAnUntouchedSlot) {
  initialize(kArguments, host.table());
  // The marker is only compared. deliver cannot be used here, since it would call whatever the
  // slot still holds.
  FreeOutputFn marker = reinterpret_cast<FreeOutputFn>(1);
  FreeOutputFn slot = marker;
  EXPECT_STREQ(processMessage(nullptr, &slot), "InvalidArguments");
  EXPECT_EQ(slot, marker);

  HostMessage m = incoming("Echo");
  MessageStruct record = m.toStruct();
  record.xmlData = nullptr;
  EXPECT_STREQ(processMessage(&record, &slot), "InvalidArguments");
  EXPECT_EQ(slot, marker);
  // Rebuilt to restore xmlData, so that the missing slot is the only thing wrong with this call.
  record = m.toStruct();
  EXPECT_STREQ(processMessage(&record, nullptr), "InvalidArguments");
}

TEST_F(EntryPointsTest, UnknownMessageGetsTheEmptyTextWithNullSlotAndAWarning) {
  initialize(kArguments, host.table());
  // initialize logs too; without clearing, the comparison with exactly one line would fail.
  host.clearLogLines();
  bool owned = true;
  EXPECT_EQ(deliver(incoming("NoSuchMessage"), &owned), "");
  EXPECT_FALSE(owned);
  EXPECT_EQ(host.logMessages(),
            std::vector<std::string>{"WARN: NoSuchMessage message is not defined"});
}

// Nothing is bound and no log function is stored, so the answer is that of an unknown name, but
// without the warning.
TEST_F(EntryPointsTest, BeforeInitializeAMessageIsUnhandledAndSilent) {
  EXPECT_EQ(deliver(incoming("Echo")), "");
  EXPECT_TRUE(host.logLines().empty());
}

TEST_F(EntryPointsTest, BuiltAnswerIsOwnedByTheHostAndConstantIsNot) {
  initialize(kArguments, host.table());
  bind("Echo", &Handlers::echo);
  bind("Constant", &Handlers::constant);
  bool owned = false;
  EXPECT_EQ(deliver(incoming("Echo", "<a>1</a>"), &owned), "echo:<a>1</a>");
  EXPECT_TRUE(owned);
  // owned is still true from the Echo call, so the false below comes from this delivery.
  EXPECT_EQ(deliver(incoming("Constant"), &owned), "Success");
  EXPECT_FALSE(owned);
}

TEST_F(EntryPointsTest, HandlerRequestsReachTheHostWithTheAppletIdentity) {
  initialize(kArguments, host.table());
  bind("Ask", &Handlers::askHost);
  host.answer("FilesPanel_BL", "GetFileSyncPref", "on");
  EXPECT_EQ(deliver(incoming("Ask", "<q/>")), "on");
  ASSERT_EQ(host.messages().size(), 1u);
  const HostMessage& sent = host.messages()[0];
  EXPECT_EQ(sent.version, 2);
  // The handler passes only target, name and payload; the source fields come from the arguments
  // given to initialize. An empty text means no mismatch was found.
  EXPECT_EQ(testhost::EnvelopeMismatches(sent, testhost::Envelope()
                                                   .to("Applet", "FilesPanel_BL", "1.0", "")
                                                   .from("TessalyPanel_BL", "1.0", "inst-1")
                                                   .named("GetFileSyncPref")
                                                   .async(false)
                                                   .logged(true)
                                                   .onMainThread(false)
                                                   .external(false)),
            "");
  EXPECT_EQ(sent.xmlData, "<q/>");
  // An id that was not set still goes out as a non-null empty text, hence two checks.
  EXPECT_TRUE(sent.hasRequestID);
  EXPECT_EQ(sent.requestID, "");
  EXPECT_EQ(host.repliesFreed(), host.repliesHanded());
}

// The exception ends inside processMessage, and the host sees the same result as for an unknown
// message: empty text and a null slot.
TEST_F(EntryPointsTest, ThrowingHandlerDoesNotUnwindIntoTheHost) {
  initialize(kArguments, host.table());
  bind("Throw", &Handlers::throwing);
  bool owned = true;
  EXPECT_EQ(deliver(incoming("Throw"), &owned), "");
  EXPECT_FALSE(owned);
}

TEST_F(EntryPointsTest, OddButValidRecordsAreHandled) {
  initialize(kArguments, host.table());
  bind("Echo", &Handlers::echo);
  // The payload reaches the handler as it is; nothing on the way requires it to be XML.
  HostMessage versionOne = incoming("Echo", "not xml <<<");
  versionOne.version = 1;
  EXPECT_EQ(deliver(versionOne), "echo:not xml <<<");
  const std::string huge(1 << 20, 'x');
  // The 5 is the length of "echo:", so 1048576 characters in give 1048581 out.
  EXPECT_EQ(deliver(incoming("Echo", huge)).size(), huge.size() + 5);
  HostMessage noRequest = incoming("Echo", "");
  noRequest.hasRequestID = false;
  EXPECT_EQ(deliver(noRequest), "echo:");
  EXPECT_EQ(deliver(incoming(std::string(100000, 'n'))), "");
}

TEST_F(EntryPointsTest, ThousandsOfMessagesLeaveNothingBehind) {
  initialize(kArguments, host.table());
  bind("Echo", &Handlers::echo);
  bind("Ask", &Handlers::askHost);
  host.answer("FilesPanel_BL", "GetFileSyncPref", "<filePrefs/>");
  for (int i = 0; i < 3000; ++i) {
    // Even values of i send Ask and odd ones Echo, so 3000 rounds make 1500 of each. Only Ask
    // fetches a reply from the host, which gives the 1500 handed out and freed below.
    ASSERT_EQ(deliver(incoming(i % 2 ? "Echo" : "Ask", "<n/>")),
              i % 2 ? "echo:<n/>" : "<filePrefs/>");
  }
  EXPECT_EQ(host.repliesHanded(), 1500);
  EXPECT_EQ(host.repliesFreed(), 1500);
  EXPECT_EQ(host.badFrees(), 0);
}

// Null is refused before the log call, so the single line found later belongs to "bye".
TEST_F(EntryPointsTest, FinalizeRefusesNullAndLogsItsText) {
  initialize(kArguments, host.table());
  host.clearLogLines();
  EXPECT_EQ(finalize(nullptr), 0);
  EXPECT_TRUE(host.logLines().empty());
  finalize("bye");
  ASSERT_EQ(host.logLines().size(), 1u);
  EXPECT_EQ(host.logLines()[0].level, 30);
  EXPECT_EQ(host.logLines()[0].message, "Finalize called: bye");
}

}  // namespace
