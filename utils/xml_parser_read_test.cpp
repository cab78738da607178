// Reading documents with the XML wrapper's parse (xml_parser_internal.cpp),
// which hands libxml2 a document a slice at a time: whatever falls where a
// slice ends, the text, file and property-list parses read every document
// as a parse of the whole would.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "utils/property_list.h"
#include "utils/property_list_test_support.h"
#include "utils/string_encodings.h"
#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

using BriselUtils::PropertyList::testsupport::repeat;
using BriselUtils::PropertyList::testsupport::textOf;

// `utf8` in UTF-16, little-endian, after a byte-order mark.
std::string utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (uint16_t unit : StringUtils::UTF16Units(utf8)) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// Characters of two, three and four bytes in UTF-8, each a name character.
const std::vector<std::string> kWideCharacters = {"\xC3\xA9", "\xE4\xB8\x80", "\xF0\x90\x80\x80"};

// The document `xml` as the text, file and UTF-16 file parses read it, in
// the wrapper's writing; "<refused>" for a parse that refuses it.
std::vector<std::string> readEachWay(const std::string& xml, const TempDir& dir) {
  std::vector<std::string> out;
  const auto written = [&out](XMLParser& parser, bool parsed) {
    std::string text = "<refused>";
    if (parsed) parser.getXMLString(text);
    out.push_back(text);
  };
  XMLParser text;
  written(text, text.initWithXMLString(xml));
  WriteFileBytes(dir.file("utf8.xml"), xml);
  XMLParser file;
  written(file, file.initWithXMLPath(dir.file("utf8.xml")));
  WriteFileBytes(dir.file("utf16.xml"), utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml));
  XMLParser wide;
  written(wide, wide.initWithXMLPath(dir.file("utf16.xml")));
  return out;
}

// Long names and texts of wide characters, at many offsets from where a
// slice ends: libxml2 took the first byte of a wide character that began a
// slice, in a name, for a character of its own.
TEST(XMLParserRead, NamesAndTextsOfWideCharactersWhereverSlicesEnd) {
  TempDir dir;
  for (const std::string& character : kWideCharacters) {
    // Long enough to run across several slices.
    const std::string name = repeat(character, 12000 / character.size());
    // Each root holds text, so that it is written as it stands.
    const std::vector<std::string> forms = {
        "<r>x<" + name + "/></r>",         "<r " + name + "=\"v\">x</r>",
        "<r a=\"" + name + "\">x</r>",     "<r>" + name + "</r>",
        "<r>x<!--" + name + "--></r>",     "<r>x<?" + name + " " + name + "?></r>",
        "<r><![CDATA[" + name + "]]></r>", "<r xmlns:" + name + "=\"urn:x\">x<" + name + ":e/></r>",
    };
    for (const std::string& form : forms) {
      for (size_t offset = 0; offset < 40; ++offset) {
        const std::string comment = "<!--" + std::string(offset, 'c') + "-->";
        const std::string expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + comment + "\n" + form + "\n";
        const std::string label = form.substr(0, 10) + "... at offset " + std::to_string(offset);
        for (const std::string& read : readEachWay(comment + form, dir)) {
          EXPECT_TRUE(read == expected) << label << ": " << read.substr(0, 60);
        }
      }
    }
  }
}

// Blanks that ended just before a slice's end hid the keyword after them,
// and a "?>" split after a long target or blanks was not seen. libxml2 asks
// for 4000 bytes at first: each document puts what it tests across that
// byte at some of the offsets.
TEST(XMLParserRead, BlanksAndMarkupWhereverSlicesEnd) {
  TempDir dir;
  for (size_t offset = 0; offset < 48; ++offset) {
    const std::string run(3970 + offset, ' ');
    const std::vector<std::string> documents = {
        "<?xml" + run + "version=\"1.0\"?><r/>",
        "<r><?" + std::string(3970 + offset, 't') + "?></r>",
        "<r><?t" + run + "?></r>",
    };
    for (const std::string& xml : documents) {
      const std::string label = xml.substr(0, 6) + " at offset " + std::to_string(offset);
      XMLParser text;
      EXPECT_TRUE(text.initWithXMLString(xml)) << label;
      WriteFileBytes(dir.file("blanks.xml"), xml);
      XMLParser file;
      EXPECT_TRUE(file.initWithXMLPath(dir.file("blanks.xml"))) << label;
    }
  }
}

// libxml2 refuses a start tag once it and the little it holds before it pass
// 10,000,000 bytes. What it held before a tag grew with what it had read of
// long attribute values: it refused long documents of them, however short
// each tag, and after them tags shorter than the building operations make.
TEST(XMLParserRead, StartTagsUpToTheirBoundWhereverTheyLie) {
  using BriselUtils::kMaxXmlStartTagBytes;
  // "<b a=\"" + value + "\"/>" is the whole tag.
  const auto tag = [](size_t bytes) { return "<b a=\"" + std::string(bytes - 9, 'v') + "\"/>"; };
  const std::string attribute = " x=\"" + std::string(9000, 'x') + "\"";
  struct Around {
    std::string open;
    std::string close;
  };
  const std::vector<Around> places = {
      {"<r>", "</r>"},
      {"<r>" + repeat("<a" + attribute + "/>", 20), "</r>"},
      {"<r>" + std::string(100000, 't'), "</r>"},
      {"<r><!--" + std::string(100000, 'c') + "-->", "</r>"},
      {"<r><a" + attribute + ">", "</a></r>"},
  };
  for (const Around& place : places) {
    const std::string label =
        place.open.substr(0, 10) + "... of " + std::to_string(place.open.size());
    XMLParser atBound;
    EXPECT_TRUE(atBound.initWithXMLString(place.open + tag(kMaxXmlStartTagBytes) + place.close))
        << label;
    // Past 10,000,000 by more than libxml2 holds ahead of its position.
    XMLParser past;
    EXPECT_FALSE(past.initWithXMLString(place.open + tag(10000000 + 4096) + place.close)) << label;
  }
  XMLParser longDocument;
  EXPECT_TRUE(longDocument.initWithXMLString(
      "<r>" + repeat("<a x=\"" + std::string(100000, 'x') + "\"/>", 120) + "</r>"));
}

// Property lists as tools write them, in UTF-8 and UTF-16, with keys, texts
// and a processing instruction's target of wide characters.
TEST(XMLParserRead, PropertyListsOfWideCharactersWhereverSlicesEnd) {
  for (const std::string& character : kWideCharacters) {
    const std::string text = repeat(character, 12000 / character.size());
    for (size_t offset = 0; offset < 40; ++offset) {
      const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--" +
                               std::string(offset, 'c') + "-->\n<?" + text + "?>\n" +
                               "<plist version=\"1.0\"><dict><key>" + text + "</key><string>" +
                               text + "</string></dict></plist>\n";
      std::string wide = utf8;
      wide.replace(wide.find("UTF-8"), 5, "UTF-16");
      for (const std::string& bytes : {utf8, utf16(wide)}) {
        EXPECT_TRUE(textOf(bytes, text.c_str()) == text)
            << character.size() << "-byte characters at offset " << offset;
      }
    }
  }
}

// libxml2 misread a declaration that it decodes itself when the blanks
// before a keyword end near the end of what it decodes first ("<?xml" and 35
// blanks before "version" in UTF-16); such a document is read as its
// decoded text.
TEST(XMLParserRead, EncodedDocumentsWhateverTheirDeclarationsBlanks) {
  TempDir dir;
  for (size_t blanks = 1; blanks <= 64; ++blanks) {
    const std::string run(blanks, ' ');
    const std::string declaration =
        "<?xml" + run + "version=\"1.0\"" + run + "encoding=\"UTF-16\" standalone=\"yes\"?>";
    const std::string list = utf16(declaration +
                                   "<plist version=\"1.0\"><dict><key>k</key><string>v</string>"
                                   "</dict></plist>");
    EXPECT_EQ(textOf(list, "k"), "v") << blanks << " blanks";
    WriteFileBytes(dir.file("declared.xml"), utf16(declaration + "<r/>"));
    XMLParser file;
    std::string written;
    EXPECT_TRUE(file.initWithXMLPath(dir.file("declared.xml")) && file.getXMLString(written))
        << blanks << " blanks";
    EXPECT_EQ(written, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r/>\n")
        << blanks << " blanks";
  }
}

}  // namespace
