/*
 * Implements the Base64, GUID, URL and version helpers that lie outside the header's templates.
 * The public functions are thin: they run their work inside noThrow, mostly by handing it to a
 * helper in the unnamed namespace. Results that replace a caller's text are built in a local and
 * moved over at the end, so a failure on the way leaves the argument as it was. Both decoding
 * forms share one routine, and both URL directions check UTF-8 before they change anything. The
 * decode table is the only state kept between calls.
 */
#include "utils/string_encodings.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "utils/logging.h"
#include "utils/no_throw.h"
#include "utils/string_utils.h"

namespace StringUtils {

namespace {

constexpr const char* kComponent = "StringUtils";

struct DecodeTable {
  signed char values[256];

  // The order of the two loops matters: the first marks what is taken and gives it 0, the second
  // overwrites the 64 alphabet characters with their values. So "-" stays -1, ":" stays 0 and "B"
  // becomes 1.
  DecodeTable() {
    for (int c = 0; c < 256; ++c) {
      // The decoder takes the whole run "0".."z" and "+" and "/"; the taken
      // characters outside the alphabet, "=" among them, read as 0.
      values[c] = ((c >= '0' && c <= 'z') || c == '+' || c == '/') ? 0 : -1;
    }
    for (int i = 0; i < 64; ++i) {
      values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
    }
  }
};

bool isUnreservedURLByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its string, so without the first test a zero byte
  // would count as unreserved and go out unescaped.
  return c != '\0' && std::strchr("-_.!~*'()", c) != nullptr;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Shared by both decoding forms: the argument checks, the decoding and its
// log lines. Fills `bytes` only on success.
template <typename Container>
bool decodeInto(const char* data, int length, Container& bytes, void* logger) {
  if (data == nullptr || length <= 0) {
    BriselUtils::LogLine(logger, 40, kComponent, "Invalid arguments to utilDecodeBase64Data.");
    return false;
  }
  Container decoded;
  bool success = false;
  // The end comes from strlen, not from `length`, so `data` must be zero-terminated. Decoding goes
  // to a local container because Base64Decode may have written bytes before it meets a bad group:
  // "Zg==Zg=" gives "f" and then fails.
  Base64Decode(data, data + std::strlen(data), std::back_inserter(decoded), success);
  if (!success) {
    BriselUtils::LogLine(logger, 40, kComponent, "Failed to decode from base 64.");
    return false;
  }
  bytes = std::move(decoded);
  return true;
}

}  // namespace

bool IsValidUTF8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = 0;
  while (offset < text.size()) {
    uint32_t codePoint = 0;
    size_t invalid = 1;
    // A zero length means an ill-formed sequence, and the first one settles the answer. An empty
    // text never enters the loop and is valid.
    const size_t length = DecodeUTF8(bytes + offset, text.size() - offset, codePoint, invalid);
    if (length == 0) return false;
    offset += length;
  }
  return true;
}

const signed char* Base64DecodeTable() {
  // A function-local static is built by the first caller, and since C++11 other threads wait until
  // it is complete.
  static const DecodeTable table;
  return table.values;
}

namespace {
bool guidToBase64(std::string& guid, void* logger);
bool urlEncoded(std::string& text);
bool urlDecoded(std::string& text);
bool packageVersion(const std::string& text, PackageVersion& version);
}  // namespace

bool EncodeDataInBase64(const char* data, int length, std::string& out, void* logger) {
  if (data == nullptr || length <= 0) {
    BriselUtils::LogLine(logger, 40, kComponent, "Invalid arguments to utilEncodeDataInBase64.");
    return false;
  }
  return BriselUtils::noThrow(false, [&] {
    // Room first: the appending below then cannot fail half-way.
    out.reserve(out.size() + 4 * ((static_cast<size_t>(length) + 2) / 3));
    Base64Encode(data, data + length, std::back_inserter(out));
    return true;
  });
}

bool DecodeBase64Data(const char* data, int length, std::string& out, void* logger) {
  return BriselUtils::noThrow(false, [&] { return decodeInto(data, length, out, logger); });
}

bool DecodeBase64Data(const char* data, int length, unsigned char** outBytes, int& outLength,
                      void* logger) {
  return BriselUtils::noThrow(false, [&] {
    std::vector<unsigned char> bytes;
    if (!decodeInto(data, length, bytes, logger)) return false;
    // The array is allocated before either out parameter is written, so a throwing new leaves both
    // as they were. With an empty result `*outBytes` keeps its old value and only `outLength` is
    // set, to 0.
    unsigned char* copy = nullptr;
    if (outBytes != nullptr && !bytes.empty()) {
      copy = new unsigned char[bytes.size()];
      std::memcpy(copy, bytes.data(), bytes.size());
    }
    outLength = static_cast<int>(bytes.size());
    if (copy != nullptr) *outBytes = copy;
    return true;
  });
}

bool GUIDToBase64(std::string& guid, void* logger) {
  return BriselUtils::noThrow(false, [&] { return guidToBase64(guid, logger); });
}

bool GetURLEncodedString(std::string& text) {
  return BriselUtils::noThrow(false, [&] { return urlEncoded(text); });
}

bool GetURLDecodedString(std::string& text) {
  return BriselUtils::noThrow(false, [&] { return urlDecoded(text); });
}

bool GetPackageVersionFromPackageVersionString(const std::string& text, PackageVersion& version) {
  return BriselUtils::noThrow(false, [&] { return packageVersion(text, version); });
}

namespace {

bool guidToBase64(std::string& guid, void* logger) {
  std::string digits = guid;
  Replace(digits, "}", "");
  Replace(digits, "{", "");
  Replace(digits, "-", "");
  std::string bytes;
  // Bytes follow the order of the text, with no swapping of the GUID's leading fields. strtol
  // gives 0 for a pair that does not start with a hexadecimal digit, so "zz" becomes one zero
  // byte.
  for (size_t i = 0; i < digits.size(); i += 2) {
    const std::string pair = digits.substr(i, 2);
    bytes.push_back(static_cast<char>(std::strtol(pair.c_str(), nullptr, 16) & 0xFF));
  }
  if (bytes.empty()) {
    // The encoder's complaint goes to the process-wide log only; the caller's
    // logger hears about the GUID.
    BriselUtils::LogLine(nullptr, 40, kComponent, "Invalid arguments to utilEncodeDataInBase64.");
    BriselUtils::LogLine(logger, 40, kComponent, "Failed to convert GUID to Base64");
    return false;
  }
  std::string encoded;
  Base64Encode(bytes.begin(), bytes.end(), std::back_inserter(encoded));
  Replace(encoded, "/", "_");
  Replace(encoded, "+", "-");
  // The 16 bytes of a GUID encode to 24 characters, the last two being "=" padding; cutting them
  // leaves 22.
  encoded.resize(encoded.size() - 2);
  guid = std::move(encoded);
  return true;
}

bool urlEncoded(std::string& text) {
  if (!IsValidUTF8(text)) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // Three characters per byte is the worst case, when each byte is escaped.
  escaped.reserve(text.size() * 3);
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (isUnreservedURLByte(c)) {
      escaped.push_back(ch);
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 0x0F]);
    }
  }
  text = std::move(escaped);
  return true;
}

bool urlDecoded(std::string& text) {
  if (!IsValidUTF8(text)) return false;
  // Plus signs are replaced before the escapes are read; the other way round, the "+" that "%2B"
  // stands for would turn into a space.
  const std::string spaced = StringFindAndReplace<char>(text, "+", " ");
  std::string decoded;
  decoded.reserve(spaced.size());
  for (size_t i = 0; i < spaced.size(); ++i) {
    // A "%" without two hexadecimal digits after it is copied alone and reading goes on at the
    // next character, so "%%41" gives "%A". Decoded bytes are not read again: "%2541" gives "%41".
    if (spaced[i] == '%' && i + 2 < spaced.size() && hexDigitValue(spaced[i + 1]) >= 0 &&
        hexDigitValue(spaced[i + 2]) >= 0) {
      decoded.push_back(
          static_cast<char>(hexDigitValue(spaced[i + 1]) * 16 + hexDigitValue(spaced[i + 2])));
      i += 2;
    } else {
      decoded.push_back(spaced[i]);
    }
  }
  // Escapes can spell bytes that are not UTF-8 even when the escaped text was plain ASCII, as
  // "%FF" does, hence the second check.
  if (!IsValidUTF8(decoded)) return false;
  text = std::move(decoded);
  return true;
}

// Only the pieces that name a field are taken out: a text of many dots costs
// no more than one read of its first four pieces.
bool packageVersion(const std::string& text, PackageVersion& version) {
  if (text.empty()) return true;
  int* const fields[] = {&version.major, &version.minor, &version.patch, &version.build};
  size_t start = 0;
  for (int* field : fields) {
    const size_t end = text.find('.', start);
    *field = NativeStringToInt(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Stops at the last piece, leaving later fields alone. After a final dot, as in "1.2.",
    // `start` equals the text's size, where substr still gives an empty piece.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

int ComparePackageVersion(const PackageVersion& a, const PackageVersion& b) {
  const int left[] = {a.major, a.minor, a.patch, a.build};
  const int right[] = {b.major, b.minor, b.patch, b.build};
  for (int i = 0; i < 4; ++i) {
    if (left[i] < right[i]) return -1;
    if (left[i] > right[i]) return 1;
  }
  return 0;
}

}  // namespace StringUtils
