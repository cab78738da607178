// Reading a fuzz input as a sequence of fields. Fields are separated by the
// byte kFieldSeparator (ASCII record separator, which no text of the system
// may hold); the first byte of a field is often an operation code and the
// rest its argument. Seeds and regression files are therefore plain text
// with one separator byte between steps.
#ifndef TESSALY_FUZZ_FUZZ_INPUT_H_
#define TESSALY_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

inline constexpr char kFieldSeparator = '\x1e';

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : mData(reinterpret_cast<const char*>(data)), mSize(size), mPosition(size == 0 ? 1 : 0) {}

  // True once every field has been read.
  bool done() const { return mPosition > mSize; }

  // The next field (the rest of the input when no separator follows); the
  // empty text once done.
  std::string field() {
    if (mPosition > mSize) return std::string();
    size_t end = mPosition;
    while (end < mSize && mData[end] != kFieldSeparator) ++end;
    std::string out(mData + mPosition, end - mPosition);
    mPosition = end + 1;
    return out;
  }

 private:
  const char* mData;
  size_t mSize;
  size_t mPosition;  // past mSize once done
};

// The field's first byte (its operation code) or 0 for an empty field.
inline char opcode(const std::string& field) { return field.empty() ? '\0' : field[0]; }
// The field without its operation code.
inline std::string argument(const std::string& field) {
  return field.size() > 1 ? field.substr(1) : std::string();
}
// The first byte of `text` as a number, 0 for the empty text.
inline unsigned byteOf(const std::string& text, size_t at = 0) {
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
}

// Stops the process with a message naming the broken promise; libFuzzer and
// the replay driver both report it as a crash with the input that caused it.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzing

#endif  // TESSALY_FUZZ_FUZZ_INPUT_H_
