/*
 * Checks the two helpers for state kept across a send without any host. TakeKept runs on several
 * kinds of member, and ApplyAnswerUnlessChanged gets lambdas in place of a handler's state, send
 * and answer step. A message arriving during the wait is played by the ask step, which changes the
 * observed state before it returns.
 */
#include "panel/kept_state.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TessalyUtils::ApplyAnswerUnlessChanged;
using TessalyUtils::TakeKept;

TEST(TakeKeptTest, ReturnsWhatTheMemberHeldAndLeavesItEmpty) {
  std::string text = "kept request";
  EXPECT_EQ(TakeKept(text), "kept request");
  EXPECT_EQ(text, "");

  std::map<std::string, std::string> request = {{"assetID", "A1"}};
  EXPECT_EQ(TakeKept(request), (std::map<std::string, std::string>{{"assetID", "A1"}}));
  EXPECT_TRUE(request.empty());

  // The emptied value is T(), which for an optional means no value rather than a zero int.
  std::optional<int> pending = 7;
  EXPECT_EQ(TakeKept(pending), 7);
  EXPECT_FALSE(pending.has_value());

  // Taken again, nothing is left to carry on.
  EXPECT_EQ(TakeKept(text), "");
}

TEST(TakeKeptTest, MovesTheHeldValueOut) {
  auto owned = std::make_unique<int>(3);
  // Noted before the take, so the test can tell that the same int changed hands.
  int* held = owned.get();
  std::unique_ptr<int> taken = TakeKept(owned);
  EXPECT_EQ(taken.get(), held);
  EXPECT_EQ(owned, nullptr);
}

struct Exchange {
  std::string state = "before";
  std::vector<std::string> applied;
  int asked = 0;

  // An empty argument means no message arrives. With "decided later" the helper observes "before",
  // then "decided later", so it returns false and applied stays empty.
  bool run(const std::string& deliveredWhileWaiting) {
    return ApplyAnswerUnlessChanged(
        [this] { return state; },
        [&] {
          ++asked;
          // What the host delivers while the send waits.
          if (!deliveredWhileWaiting.empty()) state = deliveredWhileWaiting;
          return std::string("answer");
        },
        [this](std::string answer) { applied.push_back(std::move(answer)); });
  }
};

TEST(ApplyAnswerUnlessChangedTest, AppliesTheAnswerWhenNothingChangedWhileItWaited) {
  Exchange exchange;
  EXPECT_TRUE(exchange.run(""));
  EXPECT_EQ(exchange.asked, 1);
  EXPECT_EQ(exchange.applied, std::vector<std::string>{"answer"});
}

TEST(ApplyAnswerUnlessChangedTest, DropsTheAnswerWhenAMessageChangedTheStateWhileItWaited) {
  Exchange exchange;
  EXPECT_FALSE(exchange.run("decided later"));
  EXPECT_EQ(exchange.asked, 1);
  EXPECT_TRUE(exchange.applied.empty());
  EXPECT_EQ(exchange.state, "decided later");
}

TEST(ApplyAnswerUnlessChangedTest, AppliesWhenTheStateWasSetToWhatItAlreadyWas) {
  // Only a change counts; a message that set the same value decided nothing new.
  Exchange exchange;
  EXPECT_TRUE(exchange.run("before"));
  EXPECT_EQ(exchange.applied, std::vector<std::string>{"answer"});
}

TEST(ApplyAnswerUnlessChangedTest, HandsTheAnswerOverByMove) {
  std::unique_ptr<int> received;
  // The observed state is constantly 0, so the answer is applied. A unique_ptr cannot be copied,
  // so this compiles only while the helper moves the answer into apply.
  const bool applied =
      ApplyAnswerUnlessChanged([] { return 0; }, [] { return std::make_unique<int>(5); },
                               [&](std::unique_ptr<int> answer) { received = std::move(answer); });
  EXPECT_TRUE(applied);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(*received, 5);
}

}  // namespace
