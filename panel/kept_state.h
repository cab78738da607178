// State a handler keeps across a send. The host may deliver the next message
// while a synchronous send of the panel waits, and that message must find the
// panel's members as they stand then: a handler takes what it carries on out
// of the member before its first send, sets what it decided before sending
// it, and reads members again after a send instead of keeping copies.
#ifndef TESSALY_PANEL_KEPT_STATE_H_
#define TESSALY_PANEL_KEPT_STATE_H_

#include <utility>

namespace TessalyUtils {

// Empties `member` and returns what it held.
template <typename T>
T TakeKept(T& member) {
  return std::exchange(member, T());
}

// Sends the question `ask` puts to the host and hands its answer to `apply`,
// unless the state `observe` reads changed while the send waited: a message
// delivered then decided it later than the question was asked, and an answer
// to the older question must not undo that. True when the answer was applied.
template <typename Observe, typename Ask, typename Apply>
bool ApplyAnswerUnlessChanged(Observe observe, Ask ask, Apply apply) {
  const auto before = observe();
  auto answer = ask();
  if (observe() != before) return false;
  apply(std::move(answer));
  return true;
}

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_KEPT_STATE_H_
