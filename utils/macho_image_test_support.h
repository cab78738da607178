// Test support: 32-bit Mach-O images built in memory, for the readers of
// the property list a library embeds.
#ifndef TESSALY_UTILS_MACHO_IMAGE_TEST_SUPPORT_H_
#define TESSALY_UTILS_MACHO_IMAGE_TEST_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace BriselUtils {
namespace FileUtils {
namespace testsupport {

// Builds 32-bit Mach-O images: a header, a command the walk skips, then one
// "__TEXT" segment per property list, each with a "__text" section and an
// "__info_plist" section whose bytes follow the commands.
class MachOImage {
 public:
  explicit MachOImage(const std::vector<std::string>& plists, uint32_t magic = 0xFEEDFACE) {
    const uint32_t segmentSize = 56 + 2 * 68;
    put(magic);
    put(7);  // i386
    put(3);
    put(6);  // a dynamic library
    put(static_cast<uint32_t>(1 + plists.size()));
    put(static_cast<uint32_t>(24 + plists.size() * segmentSize));
    put(0);
    mFirstCommand = mBytes.size();
    put(0xD);  // an identification command, not a segment
    put(24);
    mBytes.append(16, 'x');
    uint32_t data = static_cast<uint32_t>(mBytes.size() + plists.size() * segmentSize);
    for (const std::string& plist : plists) {
      mSegments.push_back(mBytes.size());
      put(1);
      put(segmentSize);
      name("__TEXT");
      for (int i = 0; i < 8; ++i) put(i == 6 ? 2 : 0);  // section count at word 6
      section("__text", data, 4);
      mPlistSections.push_back(mBytes.size());
      section("__info_plist", data + 4, static_cast<uint32_t>(plist.size()));
      data += 4 + static_cast<uint32_t>(plist.size());
    }
    for (const std::string& plist : plists) mBytes += "\x90\x90\x90\xC3" + plist;
  }

  void set(size_t offset, uint32_t value) { std::memcpy(&mBytes[offset], &value, 4); }
  std::string& bytes() { return mBytes; }
  size_t firstCommand() const { return mFirstCommand; }
  size_t segment(size_t i) const { return mSegments[i]; }
  size_t plistSection(size_t i) const { return mPlistSections[i]; }

 private:
  void put(uint32_t value) { mBytes.append(reinterpret_cast<const char*>(&value), 4); }
  void name(const char* text) {
    char field[16] = {};
    std::strncpy(field, text, sizeof field);
    mBytes.append(field, sizeof field);
  }
  void section(const char* sectionName, uint32_t offset, uint32_t size) {
    name(sectionName);
    name("__TEXT");
    put(0x1000);
    put(size);
    put(offset);
    for (int i = 0; i < 6; ++i) put(0);
  }

  std::string mBytes;
  size_t mFirstCommand = 0;
  std::vector<size_t> mSegments;
  std::vector<size_t> mPlistSections;
};

}  // namespace testsupport
}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_MACHO_IMAGE_TEST_SUPPORT_H_
