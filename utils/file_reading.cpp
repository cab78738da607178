#include "utils/file_reading.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"
#include "utils/string_encodings.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

constexpr const char* kNotRegular = "not a regular file";

// A descriptor of the regular file at `path` (relative to `folder`, with
// the further open `flags`) with its size; -1 for anything else, with the
// reason in `error`. Non-blocking, so that a FIFO cannot stall the open
// itself.
int openRegularFile(int folder, const std::string& path, int flags, uint64_t& size,
                    const char*& error) {
  if (path.empty()) {
    error = std::strerror(ENOENT);
    return -1;
  }
  if (path.find('\0') != std::string::npos) {
    error = "the path holds a NUL byte";
    return -1;
  }
  const int fd = openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    error = kNotRegular;
    close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(status.st_size);
  return fd;
}

// Reads up to `count` bytes into `buffer`; the number read, or -1.
ssize_t readUpTo(int fd, char* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

constexpr const char* kTooLarge = "the file is too large to be read whole";
constexpr const char* kNoMemory = "not enough memory to read the file";

// An allocation that fails throws out of these two; their callers' noThrow
// makes it the failure result (kNoMemory), and the descriptor is closed on
// the way.
bool readWhole(int folder, const std::string& path, int flags, size_t maxBytes, std::string& out,
               const char*& error) {
  const size_t limit = std::min(maxBytes, kMaxFileReadBytes);
  uint64_t size = 0;
  const OwnedFd fd(openRegularFile(folder, path, flags, size, error));
  if (!fd.valid()) return false;
  if (size > limit) {
    error = kTooLarge;
    return false;
  }
  // One byte more than the limit tells a file that grew since its size
  // was read from one that did not.
  std::string bytes;
  bytes.resize(static_cast<size_t>(size) + 1);
  const ssize_t n = readUpTo(fd.get(), bytes.data(), bytes.size());
  if (n < 0 || static_cast<size_t>(n) > limit) {
    error = n < 0 ? std::strerror(errno) : kTooLarge;
    return false;
  }
  bytes.resize(static_cast<size_t>(n));
  if (static_cast<size_t>(n) == size + 1) {
    // The file grew: read on, within the limit.
    char chunk[65536];
    for (;;) {
      const ssize_t more = readUpTo(fd.get(), chunk, sizeof chunk);
      if (more < 0) {
        error = std::strerror(errno);
        return false;
      }
      if (more == 0) break;
      if (static_cast<size_t>(more) > limit - bytes.size()) {
        error = kTooLarge;
        return false;
      }
      bytes.append(chunk, static_cast<size_t>(more));
    }
  }
  out.swap(bytes);
  return true;
}

bool readPrefix(const std::string& path, size_t count, std::string& out) {
  uint64_t size = 0;
  const char* error = nullptr;
  const OwnedFd fd(openRegularFile(AT_FDCWD, path, 0, size, error));
  if (!fd.valid()) return false;
  const uint64_t wanted = std::min<uint64_t>(size, count);
  if (wanted > kMaxFileReadBytes) return false;
  std::string bytes(static_cast<size_t>(wanted), '\0');
  if (readUpTo(fd.get(), bytes.data(), bytes.size()) < 0) return false;
  out.swap(bytes);
  return true;
}

// UTF-16 with a byte-order mark to UTF-8; false without a mark, for an odd
// byte count or an unpaired surrogate.
bool utf16WithBomToUtf8(const std::string& bytes, std::string& out) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  bool little;
  if (b[0] == 0xFF && b[1] == 0xFE) {
    little = true;
  } else if (b[0] == 0xFE && b[1] == 0xFF) {
    little = false;
  } else {
    return false;
  }
  auto unitAt = [&](size_t i) -> uint32_t {
    return little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
  };
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 2; i < bytes.size(); i += 2) {
    uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      StringUtils::AppendUTF8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), text);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else {
      StringUtils::AppendUTF8(unit, text);
    }
  }
  out.swap(text);
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, size_t maxBytes, std::string& out) {
  std::string ignored;
  return readWholeFile(path, maxBytes, out, ignored);
}

bool readWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  const char* reason = kNoMemory;
  if (noThrow(false, [&] { return readWhole(AT_FDCWD, path, 0, maxBytes, out, reason); })) {
    return true;
  }
  noThrow(false, [&] {
    error = reason;
    return true;
  });
  return false;
}

bool readWholeFileAt(int folder, const std::string& name, size_t maxBytes, std::string& out) {
  const char* ignored = nullptr;
  return noThrow(false,
                 [&] { return readWhole(folder, name, O_NOFOLLOW, maxBytes, out, ignored); });
}

bool readFilePrefix(const std::string& path, size_t count, std::string& out) {
  return noThrow(false, [&] { return readPrefix(path, count, out); });
}

bool LoadContentOfFileAtPath(const std::string& path, std::string& out, void* logger) {
  return noThrow(false, [&] {
    std::string bytes;
    if (!PathExists(path, logger) || !readWholeFile(path, kMaxFileReadBytes, bytes)) return false;
    if (StringUtils::IsValidUTF8(bytes)) {
      out.swap(bytes);
      return true;
    }
    return utf16WithBomToUtf8(bytes, out);
  });
}

bool LoadContentOfFileAtPath(const std::string& path, unsigned long maxBytes,
                             std::vector<unsigned char>& out, void* /*logger*/) {
  out.clear();
  return noThrow(false, [&] {
    std::string bytes;
    if (!readFilePrefix(path, maxBytes, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
