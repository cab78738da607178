#include "plugin/process_message_output.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProcessMessageOutputTest, ConstantAnswerComesBackAsTheSamePointerWithNullSlot) {
  static const char kSuccess[] = "Success";
  ProcessMessageOutput output(kSuccess);
  FreeOutputFn slot = &ProcessMessageOutput::FreeOutput;
  EXPECT_EQ(output.GetOutput(&slot), kSuccess);
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(output.HasOutputData());
  EXPECT_EQ(output.GetOutputStr(), "Success");
}

TEST(ProcessMessageOutputTest, EmptyBuiltAnswerIsAConstantEmptyText) {
  for (const ProcessMessageOutput& output :
       {ProcessMessageOutput(), ProcessMessageOutput(std::string())}) {
    FreeOutputFn slot = &ProcessMessageOutput::FreeOutput;
    const char* text = output.GetOutput(&slot);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(output.HasOutputData());
  }
}

TEST(ProcessMessageOutputTest, BuiltAnswerIsAHeapCopyFreedThroughTheSlot) {
  ProcessMessageOutput output(std::string("x"));
  FreeOutputFn slot = nullptr;
  const char* text = output.GetOutput(&slot);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "x");
  EXPECT_EQ(slot, &ProcessMessageOutput::FreeOutput);
  EXPECT_TRUE(slot(text));
  EXPECT_TRUE(ProcessMessageOutput::FreeOutput(nullptr));
}

TEST(ProcessMessageOutputTest, EmptyConstantWinsOverBuiltTextButHasNoData) {
  static const char kEmpty[] = "";
  ProcessMessageOutput output(kEmpty);
  FreeOutputFn slot = nullptr;
  EXPECT_EQ(output.GetOutput(&slot), kEmpty);
  EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(output.HasOutputData());
  EXPECT_EQ(output.GetOutputStr(), "");
}

TEST(ProcessMessageOutputTest, CopiesShareTheConstantPointer) {
  static const char kFailure[] = "Failure";
  ProcessMessageOutput original(kFailure);
  ProcessMessageOutput copy = original;
  FreeOutputFn slot = nullptr;
  EXPECT_EQ(copy.GetOutput(&slot), kFailure);
}

}  // namespace
