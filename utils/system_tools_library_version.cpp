// Library versions of system_tools.h: the "CFBundleVersion" of the property
// list a 32-bit Mach-O image embeds, read through the image's descriptor with
// every offset and size checked against the file.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "utils/file_reading.h"
#include "utils/logging.h"
#include "utils/no_throw.h"
#include "utils/property_list.h"
#include "utils/system_tools.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

constexpr const char* kComponent = "FileUtils";

using PropertyList::dictString;
using PropertyList::PlistHolder;
using PropertyList::readPropertyList;

// An image read through its descriptor, never mapped: a file that shrinks
// while it is read (a library rewritten in place by an update) makes a read
// come back short, which fails the read, where touching a mapped page past
// the file's new end would stop the whole process with SIGBUS.
class ImageReader {
 public:
  ImageReader(int fd, uint64_t size) : mFd(fd), mSize(size) {}

  uint64_t size() const { return mSize; }

  // The `count` bytes at `offset` (count at most kWindow), valid until the
  // next call; null when they lie outside the file or cannot all be read.
  // The load commands are read in order, so a window of the file serves many.
  const unsigned char* at(uint64_t offset, size_t count) {
    if (count > kWindow || offset > mSize || count > mSize - offset) return nullptr;
    if (offset < mStart || offset + count > mStart + mWindow.size()) {
      mWindow.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, mSize - offset)));
      mStart = offset;
      if (!readExactly(offset, mWindow)) {
        mWindow.clear();
        return nullptr;
      }
    }
    return reinterpret_cast<const unsigned char*>(mWindow.data()) + (offset - mStart);
  }

  bool word(uint64_t offset, uint32_t& out) {
    const unsigned char* bytes = at(offset, sizeof out);
    if (bytes != nullptr) std::memcpy(&out, bytes, sizeof out);
    return bytes != nullptr;
  }

  bool named(uint64_t offset, const char* name) {
    const unsigned char* bytes = at(offset, 16);
    return bytes != nullptr && std::strncmp(reinterpret_cast<const char*>(bytes), name, 16) == 0;
  }

  // out = the `count` bytes at `offset`, read for themselves.
  bool bytes(uint64_t offset, uint64_t count, std::string& out) {
    if (offset > mSize || count > mSize - offset) return false;
    out.resize(static_cast<size_t>(count));
    return readExactly(offset, out);
  }

 private:
  static constexpr size_t kWindow = 65536;

  bool readExactly(uint64_t offset, std::string& out) {
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          pread(mFd, &out[done], out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  int mFd;
  uint64_t mSize;
  std::string mWindow;
  uint64_t mStart = 0;
};

constexpr uint32_t kMachMagic32 = 0xFEEDFACE;
constexpr uint64_t kMachHeaderSize = 28;
constexpr uint64_t kLoadCommandHeaderSize = 8;
constexpr uint32_t kSegmentCommand32 = 1;
constexpr uint64_t kSegmentCommandSize = 56;
constexpr uint64_t kSegmentSectionCountOffset = 48;
constexpr uint64_t kSectionSize = 68;
constexpr uint64_t kSectionDataSizeOffset = 36;
constexpr uint64_t kSectionDataOffsetOffset = 40;

// The version from an embedded property list, or false. Every offset and size
// is taken from the file and checked against its size (in 64 bits, so no sum
// wraps) before anything is read through it. The work stays linear in the
// file: a segment's sections lie inside its command, so no record is read for
// more than one command, and the lists read add up to at most the file's
// size, so that sections naming the same bytes again are not read again and
// again.
bool versionFromImage(ImageReader& image, StringUtils::PackageVersion& version) {
  const uint64_t size = image.size();
  uint32_t magic = 0;
  uint32_t commandCount = 0;
  if (size < kMachHeaderSize || !image.word(0, magic) || magic != kMachMagic32 ||
      !image.word(16, commandCount)) {
    return false;
  }
  uint64_t listBytesLeft = size;
  uint64_t command = kMachHeaderSize;
  for (uint32_t i = 0; i < commandCount; ++i) {
    if (command + kLoadCommandHeaderSize > size) return false;
    uint32_t type = 0;
    uint32_t commandSize = 0;
    if (!image.word(command, type) || !image.word(command + 4, commandSize)) return false;
    if (commandSize == 0) return false;
    if (command + commandSize > size) return false;
    if (type == kSegmentCommand32 && commandSize >= kSegmentCommandSize &&
        image.named(command + 8, "__TEXT")) {
      uint32_t sectionCount = 0;
      if (!image.word(command + kSegmentSectionCountOffset, sectionCount)) return false;
      const uint64_t sections = command + kSegmentCommandSize;
      if (kSegmentCommandSize + sectionCount * kSectionSize > commandSize) return false;
      for (uint64_t s = 0; s < sectionCount; ++s) {
        const uint64_t section = sections + s * kSectionSize;
        if (!image.named(section, "__info_plist")) continue;
        uint32_t dataSize = 0;
        uint32_t dataOffset = 0;
        if (!image.word(section + kSectionDataSizeOffset, dataSize) ||
            !image.word(section + kSectionDataOffsetOffset, dataOffset)) {
          return false;
        }
        if (uint64_t{dataOffset} + dataSize > size || dataSize > listBytesLeft) return false;
        listBytesLeft -= dataSize;
        // A list past the bound of whole reads yields no version.
        if (dataSize > kMaxFileReadBytes) break;
        std::string list;
        if (!image.bytes(dataOffset, dataSize, list)) return false;
        PlistHolder root = readPropertyList(list.data(), list.size());
        std::string text;
        if (dictString(root.get(), "CFBundleVersion", text)) {
          return StringUtils::GetPackageVersionFromPackageVersionString(text, version);
        }
        break;
      }
    }
    command += commandSize;
  }
  return false;
}

}  // namespace

bool GetDynamicLibraryVersion(const std::string& path, StringUtils::PackageVersion& version,
                              void* logger) {
  return noThrow(false, [&]() -> bool {
    // Non-blocking, so that a FIFO at the path cannot stall the open, and
    // never as the controlling terminal of a host that has none.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      LogLine(logger, 50, kComponent, "Error Failed open the dylib %s while getting its version",
              path.c_str());
      return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
      LogLine(logger, 50, kComponent, "Error Failed to fstat file '%s' while getting its version",
              path.c_str());
      close(fd);
      return false;
    }
    // Only a regular file has bytes to read; an empty one fails here like a
    // FIFO, a device or a folder.
    if (!S_ISREG(status.st_mode) || status.st_size <= 0) {
      LogLine(logger, 50, kComponent, "Error Failed map the dylib %s while getting its version",
              path.c_str());
      close(fd);
      return false;
    }

    // Whatever happens inside, the file is closed below.
    ImageReader image(fd, static_cast<uint64_t>(status.st_size));
    const bool found = noThrow(false, [&] { return versionFromImage(image, version); });
    close(fd);

    if (found) {
      LogLine(logger, 30, kComponent, "Version for the dylib %s successfully obtained",
              path.c_str());
      return true;
    }
    LogLine(logger, 50, kComponent, "Error Failed to get the dylib %s  version", path.c_str());
    return false;
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
