#include "utils/string_utils.h"

#include <unicode/errorcode.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "utils/logging.h"

namespace StringUtils {

namespace {

constexpr const char* kComponent = "StringUtils";

std::string copyOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

bool startsWithHexPrefix(const std::string& text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// The C library's atoi is undefined for values outside int; strtol clamps to
// long, and the narrowing below clamps once more to int.
int atoiClamped(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Strict UTF-8 to UTF-16: ill-formed input (overlongs, surrogates, truncated
// sequences) is reported instead of being replaced by U+FFFD.
bool strictFromUTF8(const std::string& text, icu::UnicodeString& out) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
  const int32_t length = static_cast<int32_t>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  u_strFromUTF8(nullptr, 0, &needed, text.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  status = U_ZERO_ERROR;
  UChar* buffer = out.getBuffer(needed);
  if (buffer == nullptr) return false;
  u_strFromUTF8(buffer, needed, nullptr, text.data(), length, &status);
  out.releaseBuffer(U_SUCCESS(status) ? needed : 0);
  return U_SUCCESS(status);
}

}  // namespace

bool NativeToUTF8(const char* text, std::string& out, void*) {
  out = copyOrEmpty(text);
  return true;
}

bool NativeToUTF8(const std::string& text, std::string& out, void*) {
  out = text;
  return true;
}

std::string NativeToUTF8(const std::string& text, void*) { return text; }

bool UTF8ToNative(const char* text, std::string& out, void*) {
  out = copyOrEmpty(text);
  return true;
}

bool UTF8ToNative(const std::string& text, std::string& out, void*) {
  out = text;
  return true;
}

std::string UTF8ToNative(const std::string& text, void*) { return text; }

bool UTF8ToNFCNative(const char* text, std::string& out, void* logger) {
  if (text == nullptr) {
    out.clear();
    return true;
  }
  return UTF8ToNFCNative(std::string(text), out, logger);
}

bool UTF8ToNFCNative(const std::string& text, std::string& out, void*) {
  icu::UnicodeString source;
  if (!strictFromUTF8(text, source)) return false;
  icu::ErrorCode status;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (status.isFailure() || nfc == nullptr) return false;
  icu::UnicodeString composed = nfc->normalize(source, status);
  if (status.isFailure()) return false;
  std::string result;
  composed.toUTF8String(result);
  out = std::move(result);
  return true;
}

int UTF8ToInt(const std::string& text, void*) { return atoiClamped(text); }

int NativeStringToInt(const std::string& text, void*) { return atoiClamped(text); }

long long UTF8ToLong(const std::string& text, void*) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

long long NativeStringToLong(const std::string& text, void*) {
  if (text.empty()) return 0;
  // strtoll with base 16 accepts the "0x" prefix itself; it is only honoured
  // at the very first character, so " 0x1F" stays a decimal text.
  return std::strtoll(text.c_str(), nullptr, startsWithHexPrefix(text) ? 16 : 10);
}

void* NativeStrToPtr(const std::string& text, void*) {
  if (text.empty()) return nullptr;
  uintptr_t value = 0;
  if (startsWithHexPrefix(text)) {
    value = static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 16));
  } else {
    value = static_cast<uintptr_t>(std::strtoll(text.c_str(), nullptr, 10));
  }
  return reinterpret_cast<void*>(value);
}

bool IntToNativeString(int value, std::string& out, void*) {
  out = std::to_string(value);
  return true;
}

std::string IntToNativeString(int value) { return StdStringFromStringWithFormat("%d", value); }

std::string IntToUTF8(int value) { return StdStringFromStringWithFormat("%d", value); }

std::string LongToUTF8(long value) { return StdStringFromStringWithFormat("%ld", value); }

bool LongToNativeString(long long value, std::string& out) {
  out = StdStringFromStringWithFormat("%lld", value);
  return true;
}

bool DoubleToNativeString(double value, std::string& out) {
  out = StdStringFromStringWithFormat("%f", value);
  return true;
}

bool PtrToNativeStr(const void* value, std::string& out, void*) {
  char buffer[128];
  int written = std::snprintf(buffer, sizeof buffer, "%p", value);
  out = written < 0 ? std::string() : std::string(buffer);
  return true;
}

bool GUIDString(std::string& out) {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  out.assign(text, 36);
  return true;
}

std::string GetLastErrorString(int errorNumber) {
  if (errorNumber == -1) errorNumber = errno;
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling buffer.
  const char* description = strerror_r(errorNumber, buffer, sizeof buffer);
  return "Error " + std::to_string(errorNumber) + " " + (description ? description : "");
}

std::string StdStringFromStringWithFormat(const char* format, ...) {
  if (format == nullptr) return std::string();
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) return std::string();
  return std::string(buffer);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  text = StringFindAndReplace<char>(std::move(text), from, to);
}

std::string Trim(const std::string& text, const std::string& characters) {
  const size_t first = text.find_first_not_of(characters);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

int SplitStrings(std::vector<std::string>& out, const std::string& text,
                 const std::string& delimiter) {
  out.clear();
  if (text.empty()) return 0;
  size_t start = 0;
  if (!delimiter.empty()) {
    for (size_t pos = text.find(delimiter); pos != std::string::npos;
         pos = text.find(delimiter, start)) {
      out.push_back(text.substr(start, pos - start));
      start = pos + delimiter.size();
    }
  }
  out.push_back(text.substr(start));
  return static_cast<int>(out.size());
}

int SplitStrings(std::vector<std::string>& out, const std::string& text,
                 const std::vector<std::string>& delimiters) {
  const size_t sizeBefore = out.size();
  // The remaining text is always the tail of `text` from `start`, so it is
  // walked by position instead of copied for each piece. Each delimiter's
  // first occurrence in it is searched for again only once the tail has
  // moved past it, so the whole split reads the text once per delimiter.
  std::vector<size_t> next(delimiters.size(), 0);
  std::vector<bool> searched(delimiters.size(), false);
  size_t start = 0;
  for (;;) {
    size_t end = std::string::npos;
    bool restart = false;
    for (size_t k = 0; k < delimiters.size() && !restart; ++k) {
      const std::string& delimiter = delimiters[k];
      if (delimiter.empty()) continue;
      if (!searched[k] || next[k] < start) {
        next[k] = text.find(delimiter, start);
        searched[k] = true;
      }
      if (next[k] == std::string::npos) continue;
      // The piece ends at this delimiter; when nothing follows it, a later
      // delimiter of the list may still end the piece earlier.
      end = next[k];
      restart = end + delimiter.size() < text.size();
      if (restart) {
        out.push_back(text.substr(start, end - start));
        start = end + delimiter.size();
      }
    }
    if (!restart) {
      out.push_back(end == std::string::npos ? text.substr(start)
                                             : text.substr(start, end - start));
      break;
    }
  }
  return static_cast<int>(out.size() - sizeBefore);
}

std::string CombineStrings(const std::vector<std::string>& texts, const std::string& separator) {
  std::string result;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) result += separator;
    result += texts[i];
  }
  return result;
}

std::string ToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string ToUpper(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool IsMultiByte(const std::wstring& text) {
  for (wchar_t unit : text) {
    if (static_cast<unsigned long>(unit) >= 256) return true;
  }
  return false;
}

bool HoldsSpaceOrControl(const std::string& text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0 || u_isUWhiteSpace(c)) return true;
    const int8_t type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return true;
  }
  return false;
}

std::string& AppendQuotedString(std::string& out, const std::string& text) {
  if (!out.empty()) out += ",";
  out += "'";
  out += StringFindAndReplace<char>(text, "'", "''");
  out += "'";
  return out;
}

bool StringCopy(char* destination, int destinationSize, const char* source, int sourceLength,
                void* logger) {
  if (destination == nullptr || source == nullptr) {
    BriselUtils::LogLine(logger, 40, kComponent, "srcPtr or dstPtr is NULL");
    return false;
  }
  // A negative size would turn into a huge bound for the copy below.
  if (destinationSize <= 0 || sourceLength == 0) {
    BriselUtils::LogLine(logger, 40, kComponent, "destination or source length is zero");
    return false;
  }
  const size_t sourceSize = std::strlen(source);
  const size_t capacity = static_cast<size_t>(destinationSize) - 1;
  const size_t copied = sourceSize < capacity ? sourceSize : capacity;
  std::memmove(destination, source, copied);
  destination[copied] = '\0';
  if (sourceSize > capacity) {
    BriselUtils::LogLine(logger, 40, kComponent,
                         "Failed to Copy SrcStr to DestStr, error: destination buffer is small");
    return false;
  }
  return true;
}

}  // namespace StringUtils
