// Inputs that meet faults whose fixes are still on their way are narrowed
// here, so that the bounded runs in CI fail only on new findings meanwhile.
// Each narrowing names its fault; it goes when the fix lands, and the input
// that showed the fault then joins regressions/.
#ifndef TESSALY_FUZZ_OPEN_FAULTS_H_
#define TESSALY_FUZZ_OPEN_FAULTS_H_

#include <string>

#include "fuzz/fuzz_input.h"

namespace fuzzing {

// `text` with every byte outside printable ASCII replaced by '?'; tab, line
// ends, the field separator and the bytes of `alsoKept` are kept.
inline std::string printableAscii(std::string text, const std::string& alsoKept = "") {
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool kept = byte == '\t' || byte == '\n' || byte == '\r' || c == kFieldSeparator ||
                      alsoKept.find(c) != std::string::npos;
    if ((byte < 0x20 && !kept) || byte >= 0x7f) c = '?';
  }
  return text;
}

// `text` with every ':' replaced by '_'.
inline std::string withoutColons(std::string text) {
  for (char& c : text) {
    if (c == ':') c = '_';
  }
  return text;
}

}  // namespace fuzzing

#endif  // TESSALY_FUZZ_OPEN_FAULTS_H_
