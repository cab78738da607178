// Text and number conversions, GUIDs and everyday text editing shared by the
// whole library. Every function is stateless and reentrant; the native text
// encoding is UTF-8, so the native/UTF-8 conversions are copies that mark
// where a text crosses from one side to the other.
#ifndef TESSALY_UTILS_STRING_UTILS_H_
#define TESSALY_UTILS_STRING_UTILS_H_

#include <string>
#include <type_traits>
#include <vector>

namespace StringUtils {

// Copies `text` into `out`; a null `text` gives the empty text. Always true.
bool NativeToUTF8(const char* text, std::string& out, void* logger = nullptr);
bool NativeToUTF8(const std::string& text, std::string& out, void* logger = nullptr);
// Returns `text` unchanged.
std::string NativeToUTF8(const std::string& text, void* logger = nullptr);

// Copies `text` into `out`; a null `text` gives the empty text. Always true.
bool UTF8ToNative(const char* text, std::string& out, void* logger = nullptr);
bool UTF8ToNative(const std::string& text, std::string& out, void* logger = nullptr);
// Returns `text` unchanged.
std::string UTF8ToNative(const std::string& text, void* logger = nullptr);

// Sets `out` to `text` in Unicode normalization form C and returns true; a
// null `text` gives the empty text. Text that is not valid UTF-8 returns false
// and leaves `out` unchanged.
bool UTF8ToNFCNative(const char* text, std::string& out, void* logger = nullptr);
bool UTF8ToNFCNative(const std::string& text, std::string& out, void* logger = nullptr);

// `atoi` of the text: leading white space, optional sign, decimal digits up to
// the first other character; 0 when there are none. Values beyond the range
// of int are clamped to it.
int UTF8ToInt(const std::string& text, void* logger = nullptr);
int NativeStringToInt(const std::string& text, void* logger = nullptr);
// `atoll` of the text; values beyond the 64-bit range are clamped.
long long UTF8ToLong(const std::string& text, void* logger = nullptr);
// A text starting with "0x"/"0X" (at its very first character) is read as
// hexadecimal, any other as decimal after optional white space and sign;
// 0 when no digit can be read. Values beyond the 64-bit range are clamped.
long long NativeStringToLong(const std::string& text, void* logger = nullptr);
// Reads back a pointer written by PtrToNativeStr: "0x"/"0X" texts as
// hexadecimal, others through `atoll`; the empty text gives null.
void* NativeStrToPtr(const std::string& text, void* logger = nullptr);

// Decimal ("%d") form of `value` into `out`. Always true.
bool IntToNativeString(int value, std::string& out, void* logger = nullptr);
// Decimal ("%d") form of `value`.
std::string IntToNativeString(int value);
std::string IntToUTF8(int value);
// Decimal ("%ld") form of `value`.
std::string LongToUTF8(long value);
// Decimal ("%lld") form of `value` into `out`. Always true.
bool LongToNativeString(long long value, std::string& out);
// "%f" form (six decimals) of `value` into `out`. Always true.
bool DoubleToNativeString(double value, std::string& out);
// "%p" form of `value` (at most 127 characters) into `out`. Always true.
bool PtrToNativeStr(const void* value, std::string& out, void* logger = nullptr);

// A new random (version 4) UUID into `out`: 36 upper-case hexadecimal digits
// in groups of 8-4-4-4-12 joined by "-", without braces. Always true.
bool GUIDString(std::string& out);

// "Error <number> <strerror text>"; -1 stands for the current errno.
std::string GetLastErrorString(int errorNumber = -1);

// The printf-style formatted text, cut to at most 4095 bytes; the empty text
// when formatting fails.
std::string StdStringFromStringWithFormat(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Replaces, left to right and without overlap, every occurrence of `from` in
// `text` by `to`; inserted text is never searched again. An empty `from`
// leaves the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to);

// A copy of `text` with the replacements of Replace.
template <typename CharT>
std::basic_string<CharT> StringFindAndReplace(
    std::basic_string<CharT> text, const std::common_type_t<std::basic_string<CharT>>& from,
    const std::common_type_t<std::basic_string<CharT>>& to) {
  using String = std::basic_string<CharT>;
  if (from.empty()) return text;
  typename String::size_type pos = text.find(from);
  if (pos == String::npos) return text;
  // Built afresh rather than replaced in place: each replacement in place
  // moves the whole tail, which makes many occurrences cost quadratic time.
  String out;
  typename String::size_type start = 0;
  for (; pos != String::npos; pos = text.find(from, start)) {
    out.append(text, start, pos - start);
    out.append(to);
    start = pos + from.size();
  }
  out.append(text, start, String::npos);
  return out;
}

// A copy of `text` without its leading and trailing characters that are in
// `characters`; the empty text when all of them are.
std::string Trim(const std::string& text, const std::string& characters);

// Clears `out` and fills it with the pieces of `text` between occurrences of
// `delimiter` (empty pieces included, also a trailing one); the empty text
// gives no piece. Returns the number of pieces. An empty `delimiter` never
// occurs, so a non-empty text is then one piece.
int SplitStrings(std::vector<std::string>& out, const std::string& text,
                 const std::string& delimiter);
// Appends the pieces of `text` split at the first delimiter of `delimiters`
// that occurs in the remaining text, without a trailing empty piece; the empty
// text gives one empty piece. Returns the number of elements appended. Empty
// delimiters are ignored.
int SplitStrings(std::vector<std::string>& out, const std::string& text,
                 const std::vector<std::string>& delimiters);

// The texts joined with `separator` between neighbours; empty for no texts.
std::string CombineStrings(const std::vector<std::string>& texts, const std::string& separator);

// True when `text` holds white space, a control character or an invisible
// format character (such as U+200B or U+FEFF), or bytes that are not UTF-8:
// text that cannot be a plain name. False for the empty text.
bool HoldsSpaceOrControl(const std::string& text);

// Copies with only the ASCII letters mapped; all other bytes unchanged.
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);

// True when some unit of `text` is 256 or above.
bool IsMultiByte(const std::wstring& text);

// Appends `text` in apostrophes, its apostrophes doubled, to `out`, with a
// "," before it when `out` was not empty. Returns `out`.
std::string& AppendQuotedString(std::string& out, const std::string& text);

// Bounded copy of the zero-terminated `source` into `destination` (at most
// destinationSize - 1 bytes, always terminated). True when all of it fit;
// false, with a log line, when it was cut, when a pointer is null, or when
// destinationSize is not positive or sourceLength is 0 (destination untouched).
bool StringCopy(char* destination, int destinationSize, const char* source, int sourceLength,
                void* logger = nullptr);

}  // namespace StringUtils

#endif  // TESSALY_UTILS_STRING_UTILS_H_
