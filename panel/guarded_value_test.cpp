#include "panel/guarded_value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using TessalyUtils::GuardedValue;

TEST(GuardedValueTest, ReadsWhatWasLastWritten) {
  GuardedValue<std::string> value;
  EXPECT_EQ(value.load(), "");
  value = "true";
  EXPECT_EQ(value.load(), "true");
  EXPECT_TRUE(value == "true");
  EXPECT_FALSE(value == "false");
  const std::string copy = value;
  EXPECT_EQ(copy, "true");

  GuardedValue<bool> flag(true);
  EXPECT_TRUE(flag.load());
  flag = false;
  EXPECT_FALSE(static_cast<bool>(flag));
}

// Run under the thread sanitizer: every read sees one whole written value,
// never a text torn between two writes.
TEST(GuardedValueTest, ReadersOnOtherThreadsSeeWholeValues) {
  const std::string a(1000, 'a');
  const std::string b(1000, 'b');
  GuardedValue<std::string> value(a);
  std::atomic<bool> torn{false};
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const std::string seen = value.load();
        if (seen != a && seen != b) torn = true;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) value = (i % 2 == 0) ? b : a;
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(torn.load());
}

}  // namespace
