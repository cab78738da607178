#include "utils/xml_text.h"

#include <cstddef>
#include <cstdint>

#include "utils/string_encodings.h"
#include "utils/xml_parser.h"

namespace BriselUtils {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

bool isXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The name characters of XML 1.0, fifth edition, without the colon: those
// the XML parser reads. libxml2's xmlValidateNCName still knows only the
// letters of the first editions, and refused names such as "înștiințare"
// that every parse of the library takes.
bool isNameStartChar(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(uint32_t c) {
  return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Stands for an ill-formed sequence where decodeEach hands a character.
constexpr uint32_t kIllFormed = 0xFFFFFFFF;

// Decodes `text` one character at a time, calling `visit(offset, length,
// codePoint)` for each, with kIllFormed and the length of the sequence
// skipped for what is not well-formed UTF-8; stops early when `visit`
// returns false.
template <typename Visit>
void decodeEach(const std::string& text, Visit visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = 0;
  while (offset < text.size()) {
    uint32_t codePoint = 0;
    size_t invalid = 1;
    const size_t length =
        StringUtils::DecodeUTF8(bytes + offset, text.size() - offset, codePoint, invalid);
    const size_t taken = length == 0 ? invalid : length;
    if (!visit(offset, taken, length == 0 ? kIllFormed : codePoint)) return;
    offset += taken;
  }
}

// An NCName of the fifth edition; false for text that is not UTF-8.
bool isNCName(const std::string& name) {
  bool ok = !name.empty();
  decodeEach(name, [&ok](size_t offset, size_t, uint32_t codePoint) {
    ok = codePoint != kIllFormed &&
         (offset == 0 ? isNameStartChar(codePoint) : isNameChar(codePoint));
    return ok;
  });
  return ok;
}

// Walks `text`, calling `good(offset, length)` for each character XML can
// hold and `bad(offset, length)` for each ill-formed or refused sequence;
// stops early when a callback returns false.
template <typename Good, typename Bad>
void walkXmlText(const std::string& text, Good good, Bad bad) {
  decodeEach(text, [&](size_t offset, size_t length, uint32_t codePoint) {
    return codePoint != kIllFormed && isXmlChar(codePoint) ? good(offset, length)
                                                           : bad(offset, length);
  });
}

}  // namespace

bool IsXmlText(const std::string& text) {
  bool ok = true;
  walkXmlText(
      text, [](size_t, size_t) { return true; },
      [&ok](size_t, size_t) {
        ok = false;
        return false;
      });
  return ok;
}

bool IsXmlName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxXmlNameBytes && name != "xmlns" && isNCName(name);
}

std::string ToXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  walkXmlText(
      text,
      [&](size_t offset, size_t length) {
        out.append(text, offset, length);
        return true;
      },
      [&](size_t, size_t) {
        out.append(kReplacementCharacter);
        return true;
      });
  return out;
}

}  // namespace BriselUtils
