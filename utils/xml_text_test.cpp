#include "utils/xml_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "utils/string_encodings.h"
#include "utils/xml_parser.h"

namespace {

using BriselUtils::IsXmlName;
using BriselUtils::IsXmlText;
using BriselUtils::ToXmlText;

const std::string kFFFD = "\xEF\xBF\xBD";

std::string hex(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

TEST(XmlText, AcceptsWellFormedUtf8OfXmlCharacters) {
  const std::vector<std::string> accepted = {
      "",
      "plain ascii <&>\"'",
      "tab\tline\ncarriage\r",
      "\x7F",
      "caf\xC3\xA9",
      "\xE2\x82\xAC",
      "\xED\x9F\xBF",  // U+D7FF, the last before the surrogates
      "\xEE\x80\x80",  // U+E000, the first after them
      "\xEF\xBF\xBD",  // U+FFFD
      "\xF0\x90\x80\x80",
      "\xF0\x9F\x98\x80",
      "\xF4\x8F\xBF\xBF",  // U+10FFFF
  };
  for (const std::string& text : accepted) {
    EXPECT_TRUE(IsXmlText(text)) << hex(text);
    EXPECT_EQ(ToXmlText(text), text) << hex(text);
  }
}

TEST(XmlText, RefusesWhatXmlCannotHoldAndReplacesEachIllFormedPart) {
  struct Case {
    std::string text;
    std::string replaced;
  };
  const std::vector<Case> cases = {
      {"\xC0\xAF", kFFFD + kFFFD},                          // overlong "/"
      {"\xC1\xBF", kFFFD + kFFFD},                          // overlong DEL
      {"\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},              // overlong "/", three bytes
      {"\xE0\x9F\xBF", kFFFD + kFFFD + kFFFD},              // overlong U+07FF
      {"\xF0\x80\x80\xAF", kFFFD + kFFFD + kFFFD + kFFFD},  // overlong "/", four bytes
      {"\xF0\x8F\xBF\xBF", kFFFD + kFFFD + kFFFD + kFFFD},  // overlong U+FFFF
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},              // high surrogate
      {"\xED\xBF\xBF", kFFFD + kFFFD + kFFFD},              // low surrogate
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // past U+10FFFF
      {"\xF5\x80\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"\xF8\x88\x80\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
      {"\xFF\xFE", kFFFD + kFFFD},
      {"caf\xE9", "caf" + kFFFD},    // Latin-1
      {"cut \xC3", "cut " + kFFFD},  // truncated at the end
      {"\xE2\x82x", kFFFD + "x"},    // truncated in the middle
      {"\xF0\x9F\x98", kFFFD},
      {"\x80"
       "a",
       kFFFD + "a"},  // lone continuation byte
      {std::string("nul\0in", 6), "nul" + kFFFD + "in"},
      {"a\x01"
       "b",
       "a" + kFFFD + "b"},
      {"\x1F", kFFFD},
      {"\x0B\x0C", kFFFD + kFFFD},
      {"\xEF\xBF\xBE", kFFFD},  // U+FFFE
      {"\xEF\xBF\xBF", kFFFD},  // U+FFFF
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsXmlText(c.text)) << hex(c.text);
    EXPECT_EQ(ToXmlText(c.text), c.replaced) << hex(c.text);
  }
}

TEST(XmlText, ReplacementAlwaysGivesXmlText) {
  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 12);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
    const std::string replaced = ToXmlText(text);
    EXPECT_TRUE(IsXmlText(replaced)) << hex(text);
    EXPECT_EQ(IsXmlText(text), replaced == text) << hex(text);
  }
}

TEST(XmlText, NamesAreNamespaceWellFormed) {
  const std::vector<std::string> accepted = {
      "a",
      "_x",
      "feature-response",
      "user_action",
      "a1",
      "a.b",
      "caf\xC3\xA9",
      "\xE5\x90\x8D",
      "xml-ish",
      "xmlnsx",
      // Letters that came after the first editions of XML: Romanian s and t
      // with comma below, Amharic, Sinhala, a CJK extension ideograph.
      "\xC3\xAEn\xC8\x99tiin\xC8\x9B"
      "are",
      "\xE1\x88\xB5\xE1\x88\x9D",
      "\xE0\xB6\xB1\xE0\xB6\xB8",
      "\xE3\x90\x80",
  };
  for (const std::string& name : accepted) EXPECT_TRUE(IsXmlName(name)) << name;
  const std::vector<std::string> refused = {
      "",         "1a",    "-a",           ".a",      "p:e",
      ":a",       "a:",    "xmlns",        "xmlns:p", "a b",
      "a\tb",     "a<b",   "a&b",          "a\"b",    std::string("a\0b", 3),
      "\xC0\xAF", "a\xE9", "\xED\xA0\x80",
  };
  for (const std::string& name : refused) EXPECT_FALSE(IsXmlName(name)) << hex(name);
}

// A name is good to build with exactly when the parser reads an element of
// that name back: every character of the Basic Multilingual Plane, and a
// sample of the others, first in a name and after a first letter.
TEST(XmlText, NamesAreThoseTheParserReads) {
  auto parsesAsElement = [](const std::string& name) {
    BriselUtils::XMLParser parser;
    void* root = nullptr;
    std::string tag;
    return parser.initWithXMLString("<" + name + "/>") && parser.getRootNode(root) &&
           root != nullptr && parser.getNodeTag(root, tag) && tag == name;
  };
  std::vector<uint32_t> codePoints;
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (c != ':' && (c < 0xD800 || c > 0xDFFF)) codePoints.push_back(c);
  }
  for (uint32_t c = 0x10000; c <= 0x10FFFF; c += 4093) codePoints.push_back(c);
  for (uint32_t c : {0xEFFFFu, 0xF0000u, 0x10FFFFu}) codePoints.push_back(c);
  for (uint32_t c : codePoints) {
    std::string alone;
    StringUtils::AppendUTF8(c, alone);
    const std::string after = "a" + alone;
    EXPECT_EQ(IsXmlName(alone), parsesAsElement(alone)) << std::hex << c;
    EXPECT_EQ(IsXmlName(after), parsesAsElement(after)) << std::hex << c;
  }
}

}  // namespace
