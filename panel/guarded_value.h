// A member that handlers on different threads share. The host delivers the
// message types the panel registers without main-thread delivery on threads
// of its own, while UI messages stay on the main thread.
#ifndef TESSALY_PANEL_GUARDED_VALUE_H_
#define TESSALY_PANEL_GUARDED_VALUE_H_

#include <mutex>
#include <utility>

namespace TessalyUtils {

// Every read is a copy taken under a small lock of its own, every write a
// replacement under it. The lock is held for the copy alone, never while the
// caller sends anything.
template <typename T>
class GuardedValue {
 public:
  GuardedValue() = default;
  explicit GuardedValue(T initial) : value(std::move(initial)) {}
  GuardedValue(const GuardedValue&) = delete;
  GuardedValue& operator=(const GuardedValue&) = delete;

  GuardedValue& operator=(T replacement) {
    std::lock_guard<std::mutex> hold(lock);
    value = std::move(replacement);
    return *this;
  }
  T load() const {
    std::lock_guard<std::mutex> hold(lock);
    return value;
  }
  operator T() const { return load(); }

 private:
  mutable std::mutex lock;
  T value{};
};

template <typename T, typename U>
bool operator==(const GuardedValue<T>& guarded, const U& other) {
  return guarded.load() == other;
}

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_GUARDED_VALUE_H_
