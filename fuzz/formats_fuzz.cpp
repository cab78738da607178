// Binary and text formats the library decodes: gzip members, property lists
// (XML and binary, read from a bundle's Info.plist), 32-bit Mach-O images
// with an embedded property list, Base64, URL escaping, version strings and
// number texts. Where an encoder and a decoder meet, what one accepts the
// other must give back unchanged.
//
// Input: the first byte picks the format, the rest is the data.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "utils/regex_gzip.h"
#include "utils/string_encodings.h"
#include "utils/string_utils.h"
#include "utils/system_tools.h"

namespace {

using fuzzing::fail;

void gunzip(const std::string& data) {
  std::string out;
  StringUtils::GunzipString(data, out);
}

// A list that cannot be read fails the call and leaves the answer alone; one
// that is read gives a path inside the bundle, or none.
void bundle(const std::string& data) {
  const std::string info = fuzzing::writeScratchFile("Fuzz.bundle/Contents/Info.plist", data);
  const std::string path = info.substr(0, info.size() - std::strlen("/Contents/Info.plist"));
  const std::string untouched = "untouched";
  std::string executable = untouched;
  if (!BriselUtils::FileUtils::GetBundleExecutablePath(path, executable)) {
    if (executable != untouched) fail("a failed bundle lookup changed its answer");
    return;
  }
  if (!executable.empty() && executable.rfind(path + "/Contents/MacOS/", 0) != 0) {
    fail("a bundle's executable lies outside its Contents/MacOS folder");
  }
}

void machImage(const std::string& data) {
  const std::string path = fuzzing::writeScratchFile("image.dylib", data);
  StringUtils::PackageVersion version;
  BriselUtils::FileUtils::GetDynamicLibraryVersion(path, version, nullptr);
}

void base64(const std::string& data) {
  const std::string text(data.c_str());  // the decoder reads a terminated text
  std::string decoded;
  const int length = static_cast<int>(text.size()) + 1;
  if (StringUtils::DecodeBase64Data(text.c_str(), length, decoded)) {
    unsigned char* bytes = nullptr;
    int byteCount = -1;
    if (!StringUtils::DecodeBase64Data(text.c_str(), length, &bytes, byteCount)) {
      fail("Base64 decodes to text but not to bytes");
    }
    if (byteCount != static_cast<int>(decoded.size()) ||
        (byteCount > 0 && std::memcmp(bytes, decoded.data(), decoded.size()) != 0)) {
      fail("Base64 decodes to different text and bytes");
    }
    delete[] bytes;
  }
  std::string encoded;
  if (!data.empty()) {
    if (!StringUtils::EncodeDataInBase64(data.data(), static_cast<int>(data.size()), encoded)) {
      fail("Base64 refused to encode bytes");
    }
    std::string back;
    if (!StringUtils::DecodeBase64Data(encoded.c_str(), static_cast<int>(encoded.size()), back) ||
        back != data) {
      fail("Base64 does not give back what it encoded");
    }
  }
  std::string guid = text;
  StringUtils::GUIDToBase64(guid);
}

void url(const std::string& data) {
  std::string decoded = data;
  StringUtils::GetURLDecodedString(decoded);
  std::string encoded = data;
  if (StringUtils::GetURLEncodedString(encoded)) {
    std::string back = encoded;
    if (!StringUtils::GetURLDecodedString(back) || back != data) {
      fail("URL escaping does not give back what it escaped");
    }
  }
}

void versions(const std::string& data) {
  const size_t at = data.find(fuzzing::kFieldSeparator);
  StringUtils::PackageVersion a;
  StringUtils::PackageVersion b;
  StringUtils::GetPackageVersionFromPackageVersionString(data.substr(0, at), a);
  StringUtils::GetPackageVersionFromPackageVersionString(
      at == std::string::npos ? std::string() : data.substr(at + 1), b);
  if (StringUtils::ComparePackageVersion(a, b) != -StringUtils::ComparePackageVersion(b, a)) {
    fail("version comparison is not antisymmetric");
  }
  if (StringUtils::ComparePackageVersion(a, a) != 0) fail("a version differs from itself");
}

void numbers(const std::string& data) {
  StringUtils::UTF8ToInt(data);
  StringUtils::UTF8ToLong(data);
  StringUtils::NativeStringToLong(data);
  StringUtils::NativeStrToPtr(data);
  std::string normalised;
  StringUtils::UTF8ToNFCNative(data, normalised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 7) {
    case 0:
      gunzip(rest);
      break;
    case 1:
      bundle(rest);
      break;
    case 2:
      machImage(rest);
      break;
    case 3:
      base64(rest);
      break;
    case 4:
      url(rest);
      break;
    case 5:
      versions(rest);
      break;
    default:
      numbers(rest);
      break;
  }
  return 0;
}
