// Test support: a file's bytes read and written whole, for tests that set up
// or look at files themselves rather than through the library.
#ifndef TESSALY_TESTING_FILE_CONTENTS_H_
#define TESSALY_TESTING_FILE_CONTENTS_H_

#include <fstream>
#include <iterator>
#include <string>

namespace testhost {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file at `path` by `content`.
inline void WriteFileBytes(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace testhost

#endif  // TESSALY_TESTING_FILE_CONTENTS_H_
