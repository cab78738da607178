/*
 * Checks which target LogLine picks and what that target receives, with recording objects standing
 * in for the host. The targets are process-wide variables, so the fixture clears both after each
 * test and the next one starts with none.
 */
#include "utils/logging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "testing/recording_logger.h"

namespace {

using testhost::GlobalLogCapture;
using testhost::RecordingLogger;

class LoggingTest : public ::testing::Test {
 protected:
  void TearDown() override { BriselUtils::SetLogger(nullptr, nullptr); }
};

TEST_F(LoggingTest, LogIsTheSeventhVirtualOperation) {
  // Itanium C++ ABI: a pointer to a virtual member holds 1 + its vtable offset.
  struct {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  auto member = &BriselUtils::ILogger::log;
  static_assert(sizeof(member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof(raw));
  // Six slots come before log, so with 8-byte pointers the value is 1 + 6 * 8 = 49. Another
  // virtual placed ahead of it, a virtual destructor included, would move the slot that host
  // objects fill.
  EXPECT_EQ(raw.ptr, 1 + 6 * sizeof(void*));
}

TEST_F(LoggingTest, WithoutTargetsALineIsDropped) {
  EXPECT_EQ(briselUtilsLogMessageFnPtr, nullptr);
  EXPECT_EQ(briselUtilsLogger, nullptr);
  BriselUtils::LogLine(nullptr, 40, "StringUtils", "dropped %s", "x");
  EXPECT_TRUE(BriselUtils::SetLogger(nullptr, nullptr));
  BriselUtils::LogLine(nullptr, 40, "StringUtils", "dropped");
}

TEST_F(LoggingTest, PerCallLoggerTakesTheLineEvenWithGlobalsSet) {
  GlobalLogCapture global;
  RecordingLogger globalObject;
  // Assigned directly because SetLogger would overwrite the global function as well, and both
  // globals must be set here.
  briselUtilsLogger = globalObject.asArg();
  RecordingLogger perCall;
  BriselUtils::LogLine(perCall.asArg(), 20, "XMLParser", "Error in %s - %d", "query", 3);
  ASSERT_EQ(perCall.lines().size(), 1u);
  EXPECT_EQ(perCall.lines()[0].level, 20);
  EXPECT_EQ(perCall.lines()[0].component, "XMLParser");
  EXPECT_EQ(perCall.lines()[0].text, "");
  EXPECT_EQ(perCall.lines()[0].message, "Error in query - 3");
  EXPECT_TRUE(global.lines().empty());
  EXPECT_TRUE(globalObject.lines().empty());
}

TEST_F(LoggingTest, GlobalFunctionWinsOverGlobalObjectAndGetsTheModule) {
  GlobalLogCapture global;
  RecordingLogger globalObject;
  briselUtilsLogger = globalObject.asArg();
  BriselUtils::LogLine(nullptr, 50, "FileUtils", "fixed text");
  ASSERT_EQ(global.lines().size(), 1u);
  EXPECT_EQ(global.lines()[0].module, "BriselUtils");
  EXPECT_EQ(global.lines()[0].component, "FileUtils");
  EXPECT_EQ(global.lines()[0].text, "");  // both further fields empty
  EXPECT_EQ(global.lines()[0].message, "fixed text");
  EXPECT_TRUE(globalObject.lines().empty());
}

TEST_F(LoggingTest, SetLoggerWithOnlyAnObjectRoutesToTheObject) {
  RecordingLogger object;
  EXPECT_TRUE(BriselUtils::SetLogger(nullptr, object.asArg()));
  EXPECT_EQ(briselUtilsLogger, object.asArg());
  BriselUtils::LogLine(nullptr, 30, "FileUtils", "%s", "ok");
  ASSERT_EQ(object.lines().size(), 1u);
  EXPECT_EQ(object.lines()[0].text, "");
  EXPECT_EQ(object.lines()[0].module, "");
  EXPECT_EQ(object.lines()[0].message, "ok");
}

TEST_F(LoggingTest, OutsideTextIsNeverTakenAsAFormat) {
  RecordingLogger object;
  // The outside text is the argument of %s, so its own %s, %n and %d come out as plain characters.
  // Used as the format, they would make the formatter look for arguments that were not passed.
  BriselUtils::LogLine(object.asArg(), 40, "StringUtils", "value %s", "%s%n%d");
  EXPECT_EQ(object.messages(), std::vector<std::string>{"value %s%n%d"});
}

}  // namespace
