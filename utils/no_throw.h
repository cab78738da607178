// For the functions whose contract is a result and never an exception: a
// standard exception raised inside (an allocation that fails, above all)
// becomes the function's failure result.
#ifndef TESSALY_UTILS_NO_THROW_H_
#define TESSALY_UTILS_NO_THROW_H_

#include <exception>
#include <utility>

namespace BriselUtils {

// body(), or `failure` when body throws an exception derived from
// std::exception (std::bad_alloc above all). Any other exception inside it
// ends the process (std::terminate): the function is noexcept, so nothing
// ever leaves it.
template <typename Result, typename Body>
Result noThrow(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception&) {
    return failure;
  }
}

}  // namespace BriselUtils

#endif  // TESSALY_UTILS_NO_THROW_H_
