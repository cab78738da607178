#include "utils/xml_text.h"

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>

namespace BriselUtils {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// One step of a strict UTF-8 decoder. Returns the length of the well-formed
// sequence at `bytes` with its code point in `codePoint`, or 0 with `invalid`
// set to the length of the maximal ill-formed prefix (at least 1).
size_t decodeUtf8(const unsigned char* bytes, size_t left, uint32_t& codePoint, size_t& invalid) {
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
    const size_t length = decodeUtf8(bytes + offset, text.size() - offset, codePoint, invalid);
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
  return !name.empty() && name != "xmlns" && IsXmlText(name) &&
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
