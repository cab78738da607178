#include "utils/xml_text.h"

#include <libxml/tree.h>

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

// Walks `text`, calling `good(offset, length)` for each character XML can
// hold and `bad(offset, length)` for each ill-formed or refused sequence;
// stops early when a callback returns false.
template <typename Good, typename Bad>
void walkXmlText(const std::string& text, Good good, Bad bad) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = 0;
  while (offset < text.size()) {
    uint32_t codePoint = 0;
    size_t invalid = 1;
    const size_t length =
        StringUtils::DecodeUTF8(bytes + offset, text.size() - offset, codePoint, invalid);
    bool more = true;
    if (length == 0) {
      more = bad(offset, invalid);
      offset += invalid;
    } else {
      more = isXmlChar(codePoint) ? good(offset, length) : bad(offset, length);
      offset += length;
    }
    if (!more) return;
  }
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
  return !name.empty() && name.size() <= kMaxXmlNameBytes && name != "xmlns" && IsXmlText(name) &&
         xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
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
