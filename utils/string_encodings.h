// Base64, the short URL-safe form of GUIDs, percent-escaping for URLs and
// dotted package versions.
#ifndef TESSALY_UTILS_STRING_ENCODINGS_H_
#define TESSALY_UTILS_STRING_ENCODINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StringUtils {

// A dotted version number. The parser fills only the fields the text names.
struct PackageVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  int build = 0;
};

// The standard Base64 alphabet (RFC 4648), values 0 to 63 in order.
inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character-to-value table of the decoder, built once on first use: -1 for a
// character the decoder skips, 0 to 63 for the others ("=" and the taken
// characters outside the alphabet are 0).
const signed char* Base64DecodeTable();

// Appends the Base64 form (with "=" padding, no line breaks) of the bytes in
// [first, last) to `out`; returns the output position after them.
template <typename InputIt, typename OutputIt>
OutputIt Base64Encode(InputIt first, InputIt last, OutputIt out) {
  unsigned char group[3];
  int count = 0;
  auto emit = [&out](int index) { *out++ = kBase64Alphabet[index]; };
  for (; first != last; ++first) {
    group[count++] = static_cast<unsigned char>(*first);
    if (count == 3) {
      emit(group[0] >> 2);
      emit(((group[0] & 0x03) << 4) | (group[1] >> 4));
      emit(((group[1] & 0x0F) << 2) | (group[2] >> 6));
      emit(group[2] & 0x3F);
      count = 0;
    }
  }
  if (count == 1) {
    emit(group[0] >> 2);
    emit((group[0] & 0x03) << 4);
    *out++ = '=';
    *out++ = '=';
  } else if (count == 2) {
    emit(group[0] >> 2);
    emit(((group[0] & 0x03) << 4) | (group[1] >> 4));
    emit((group[1] & 0x0F) << 2);
    *out++ = '=';
  }
  return out;
}

// One step of a strict UTF-8 decoder (RFC 3629) over the `left` bytes at
// `bytes` (at least one). Returns the length of the well-formed sequence
// there with its code point in `codePoint`, or 0 with `invalid` set to the
// length of the maximal ill-formed prefix (at least 1).
inline size_t DecodeUTF8(const unsigned char* bytes, size_t left, uint32_t& codePoint,
                         size_t& invalid) {
  const unsigned char lead = bytes[0];
  invalid = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    // E0 would start an overlong form below A0, ED a surrogate from A0 on.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    // F0 would start an overlong form below 90, F4 pass U+10FFFF from 90 on.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= left || bytes[i] < low || bytes[i] > high) {
      invalid = i;
      return 0;
    }
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// True when `text` is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no truncated sequences.
bool IsValidUTF8(const std::string& text);

// Appends the UTF-8 form of the code point `cp` (at most 0x10FFFF; the
// caller has refused surrogates) to `out`.
inline void AppendUTF8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The UTF-16 code units of the UTF-8 `text`, each ill-formed sequence taken
// as U+FFFD.
inline std::vector<uint16_t> UTF16Units(const std::string& text) {
  std::vector<uint16_t> units;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();) {
    uint32_t cp = 0;
    size_t invalid = 0;
    const size_t length = DecodeUTF8(bytes + at, text.size() - at, cp, invalid);
    at += length != 0 ? length : invalid;
    if (length == 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
  }
  return units;
}

// Decodes the Base64 characters in [first, last) to `out`, skipping the
// characters the table marks. `success` becomes false, and decoding stops, on
// a group padded in its first two places, a third "=" without a fourth, or an
// incomplete last group; whatever was written by then is to be discarded.
template <typename InputIt, typename OutputIt>
OutputIt Base64Decode(InputIt first, InputIt last, OutputIt out, bool& success) {
  success = true;
  const signed char* table = Base64DecodeTable();
  unsigned char chars[4];
  int values[4];
  int count = 0;
  for (; first != last; ++first) {
    const unsigned char c = static_cast<unsigned char>(*first);
    if (table[c] < 0) continue;
    chars[count] = c;
    values[count] = table[c];
    if (++count < 4) continue;
    count = 0;
    if (chars[0] == '=' || chars[1] == '=' || (chars[2] == '=' && chars[3] != '=')) {
      success = false;
      return out;
    }
    *out++ = static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4));
    if (chars[2] == '=') continue;
    *out++ = static_cast<unsigned char>(((values[1] & 0x0F) << 4) | (values[2] >> 2));
    if (chars[3] == '=') continue;
    *out++ = static_cast<unsigned char>(((values[2] & 0x03) << 6) | values[3]);
  }
  if (count != 0) success = false;
  return out;
}

// Appends the Base64 form of the `length` bytes at `data` to `out` (not
// cleared) and returns true. A null `data` or a length that is not positive
// logs, returns false and leaves `out` unchanged.
bool EncodeDataInBase64(const char* data, int length, std::string& out, void* logger = nullptr);

// Decodes the zero-terminated Base64 text `data` into `out`; `length` is only
// checked to be positive. On a null `data`, a length that is not positive or
// text that does not decode: logs, returns false, `out` unchanged.
bool DecodeBase64Data(const char* data, int length, std::string& out, void* logger = nullptr);
// As above into bytes: sets `outLength` to the decoded size and, when
// `outBytes` is not null and the size is above 0, stores a new[] array of the
// bytes through it, which the caller frees with delete[]. On failure neither
// out parameter is touched.
bool DecodeBase64Data(const char* data, int length, unsigned char** outBytes, int& outLength,
                      void* logger = nullptr);

// Replaces `guid` (hexadecimal digits, braces and dashes allowed) by the
// 22-character URL-safe Base64 form of its 16 bytes. A text that gives no
// bytes logs, returns false and is left unchanged.
bool GUIDToBase64(std::string& guid, void* logger = nullptr);

// Replaces the UTF-8 `text` by its percent-escaped form: only ASCII letters,
// digits and -_.!~*'() stay as they are. Invalid UTF-8: false, unchanged.
bool GetURLEncodedString(std::string& text);
// Replaces the UTF-8 `text` by its unescaped form: "+" becomes a space, then
// every "%" with two hexadecimal digits the byte they give; a "%" without them
// stays. Invalid UTF-8 before or after: false, text unchanged.
bool GetURLDecodedString(std::string& text);

// Fills major, minor, patch and build from the first four dot-separated
// numbers of `text` (atoi of each piece); fields without a piece keep their
// value. Always true.
bool GetPackageVersionFromPackageVersionString(const std::string& text, PackageVersion& version);

// -1 when `a` is lower than `b`, 1 when higher, 0 when equal, comparing
// major, minor, patch and build in that order.
int ComparePackageVersion(const PackageVersion& a, const PackageVersion& b);

}  // namespace StringUtils

#endif  // TESSALY_UTILS_STRING_ENCODINGS_H_
