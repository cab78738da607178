/*
 * Feeds XMLParser through its two entry points and compares results and log lines:
 * initWithXMLString parses UTF-8 text strictly, while initWithXMLPath reads a file, decodes it as
 * declared and recovers from some broken markup. Tables of labelled cases give each case a fresh
 * parser, because a parser that already holds a document refuses another. Several tests write an
 * accepted document back with getXMLString and parse it again strictly, so that leniency towards
 * files never yields a tree that is not XML. Refusals are read from a RecordingLogger: one line
 * for a text, two for a file, the second of them holding the reason.
 */
#include "utils/xml_parser.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "utils/file_reading.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

TEST_F(XMLParserTest, InitialisingTwiceKeepsTheFirstDocument) {
  ASSERT_TRUE(load("<first><v>1</v></first>"));
  EXPECT_FALSE(load("<second/>"));
  TempDir dir;
  WriteFileBytes(dir.file("f.xml"), "<third/>");
  EXPECT_FALSE(parser.initWithXMLPath(dir.file("f.xml")));
  // The text call logs the first line and the path call the second. Their wording differs, so one
  // expected string can't serve for both.
  EXPECT_EQ(
      lines(),
      (Lines{{40, "Error Description : XML is already initialized, tring to initilize again."},
             {40,
              "Error Description : XML is already initialized, trying to initilize "
              "again."}}));
  // The query runs after both refusals, which shows that they left the tree of the first document
  // in place and usable.
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/first/v", value));
  EXPECT_EQ(value, "1");
}

TEST_F(XMLParserTest, MalformedTextsLeaveTheParserEmpty) {
  // Entries with a NUL give their length, since a std::string built from a bare literal would end
  // at the NUL. The 8 counts three bytes of <a>, the NUL and four of </a>. The entries with
  // escaped bytes are ill-formed UTF-8: overlong forms, a surrogate and a lone Latin-1 byte.
  const std::vector<std::string> inputs = {
      "",
      "not xml",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "<p:a/>",
      "<a x='1' x='2'/>",
      std::string("<a>\0</a>", 8),
      // A NUL ends the text for the XML library, which would take the part
      // before it for the whole document.
      std::string("<r/>\0<r/>", 9),
      std::string("<r/>\0", 5),
      "<a>\xC0\xAF</a>",
      "<a k=\"\xE0\x80\xAF\"/>",
      "<a>\xED\xA0\x80</a>",
      "<a>caf\xE9</a>",
  };
  for (const std::string& input : inputs) {
    RecordingLogger rec;
    XMLParser p(rec.asArg());
    EXPECT_FALSE(p.initWithXMLString(input)) << input;
    EXPECT_FALSE(p.isInitialized()) << input;
    // An ASSERT, because the checks below index the first line and would read past an empty list.
    ASSERT_EQ(rec.lines().size(), 1u) << input;
    EXPECT_EQ(rec.lines()[0].level, 20) << input;
    const std::string prefix = "Error in initWithXMLString, error description - ";
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with the prefix".
    EXPECT_EQ(rec.lines()[0].message.rfind(prefix, 0), 0u) << input;
    // Some reason must follow the prefix; its wording comes from the failing step and is left open
    // here.
    EXPECT_GT(rec.lines()[0].message.size(), prefix.size()) << input;
    // A failed call does not use the parser up: the same object must still accept a good document.
    EXPECT_TRUE(p.initWithXMLString("<ok/>")) << input;
  }
}

// One parser serves all the steps, which works only because each failed read leaves it
// uninitialised. The file that parses therefore has to come last, and the log is cleared after
// each step so that line counts start from zero.
TEST_F(XMLParserTest, ReadingFiles) {
  TempDir dir;
  const std::string missing = dir.file("missing.xml");
  EXPECT_FALSE(parser.initWithXMLPath(missing));
  EXPECT_EQ(lines(),
            (Lines{{40, "ERROR invalid xml file path. Could not read data from path " + missing},
                   {40, "Error Description No such file or directory"}}));
  log.clear();

  // The part before a NUL names another file, which must not be read instead.
  WriteFileBytes(dir.file("real.xml"), "<real/>");
  // The name is built by length, so it really holds "real.xml", a NUL and "x". Any call taking a C
  // string would stop at the NUL and open the existing real.xml.
  EXPECT_FALSE(parser.initWithXMLPath(dir.file("real.xml") + std::string(1, '\0') + "x"));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].message, "Error Description the path holds a NUL byte");
  log.clear();

  // An empty name gives the folder's own path with a trailing slash, so the path exists but is a
  // directory.
  EXPECT_FALSE(parser.initWithXMLPath(dir.file("")));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].message, "Error Description not a regular file");
  log.clear();

  // A file past the limit of whole-file reads is refused unread.
  const std::string big = dir.file("big.xml");
  WriteFileBytes(big, "<big/>");
  // truncate stretches the six-byte file to one byte past the limit without writing the bytes
  // between, so the test needs no large buffer.
  ASSERT_EQ(
      truncate(big.c_str(), static_cast<off_t>(BriselUtils::FileUtils::kMaxFileReadBytes) + 1), 0);
  EXPECT_FALSE(parser.initWithXMLPath(big));
  EXPECT_EQ(lines(),
            (Lines{{40, "ERROR invalid xml file path. Could not read data from path " + big},
                   {40, "Error Description the file is too large to be read whole"}}));
  log.clear();

  // Compressed files are not inflated: the bytes are parsed as they are.
  const std::string gz = dir.file("zipped.xml");
  // The length 33 is given because the data holds NUL bytes, at which the literal would otherwise
  // be cut.
  WriteFileBytes(gz,
                 std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x49\xb4\xab\xca\x2c\x28"
                             "\x48\x4d\xb1\xd1\x4f\xb4\x03\x00\xd3\x7f\x2f\x0a\x0d\x00\x00\x00",
                             33));
  EXPECT_FALSE(parser.initWithXMLPath(gz));
  ASSERT_EQ(log.lines().size(), 2u);
  // The read itself succeeded here, so the first line is the one for a failed parse and not the
  // "Could not read data" line of the steps above.
  EXPECT_EQ(log.lines()[0].message, "Error in initWithXMLPath " + gz);
  EXPECT_EQ(log.lines()[1].level, 40);
  log.clear();

  const std::string sloppy = dir.file("sloppy.xml");
  // Q7Config is never closed. The recovering parse closes it at the end of the input, so the query
  // below finds the value, whereas a strict parse refuses an unclosed element such as "<a>".
  WriteFileBytes(sloppy, "<Q7Config><config><v>1</v></config>");
  EXPECT_TRUE(parser.initWithXMLPath(sloppy));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("//Q7Config/config/v", value));
  EXPECT_EQ(value, "1");
}

// `text`, whose bytes are taken as code points, in code units of `unit`
// bytes, without a byte-order mark.
std::string wide(const std::string& text, size_t unit, bool bigEndian) {
  std::string out;
  // The loop goes by the string's length, so a NUL in the text becomes a code unit of its own
  // instead of ending the output.
  for (char c : text) {
    std::string code(unit, '\0');
    // The byte goes last in its unit for big-endian and first for little-endian: with two-byte
    // units \xE9 becomes 00 E9 or E9 00, which is U+00E9 either way.
    code[bigEndian ? unit - 1 : 0] = c;
    out += code;
  }
  return out;
}

// A file may be repaired in its markup but not in its characters: bytes that are not valid in the
// file's encoding, and NULs in any encoding, refuse the whole file.
TEST_F(XMLParserTest, LenientFileParseHandsOutOnlyUtf8) {
  TempDir dir;
  struct Case {
    const char* label;
    std::string content;
    bool parses;
    const char* value;  // of /a when it parses
  };
  // Explicit lengths count bytes, not characters: the first UTF-16 row has a two-byte mark and
  // nine characters of two bytes, 20 in all. In "repaired markup" the open <b> is closed when </a>
  // arrives, and the value of /a joins the texts below it, x and y, to "xy". The last row gives
  // "xy" too, because references to undeclared entities add no text.
  const std::vector<Case> cases = {
      {"Latin-1 without a declaration", "<a>caf\xE9</a>", false, ""},
      {"Latin-1 in an attribute", "<a k=\"\xE9\">x</a>", false, ""},
      {"Latin-1 in a name", "<a><b\xE9>x</b\xE9></a>", false, ""},
      {"Latin-1 in a comment", "<a><!--\xE9--></a>", false, ""},
      {"overlong form", "<a>\xC0\xAF</a>", false, ""},
      {"NUL before the end", std::string("<a>1</a>\0<b/>", 14), false, ""},
      {"declared Latin-1 is converted",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", true, "caf\xC3\xA9"},
      {"UTF-8", "<a>caf\xC3\xA9</a>", true, "caf\xC3\xA9"},
      {"repaired markup", "<a>x<b>y</a>", true, "xy"},
      {"Latin-1 in a document type's identifier", "<!DOCTYPE a SYSTEM \"caf\xE9\"><a>x</a>", false,
       ""},
      {"UTF-16 with a byte-order mark", std::string("\xFF\xFE<\0a\0>\0x\0\xE9\0<\0/\0a\0>\0", 20),
       true, "x\xC3\xA9"},
      {"UTF-16 big-endian with a byte-order mark",
       std::string("\xFE\xFF\0<\0a\0>\0x\0<\0/\0a\0>", 18), true, "x"},
      {"a NUL character in UTF-16", std::string("\xFF\xFE<\0a\0>\0x\0\0\0y\0<\0/\0a\0>\0", 22),
       false, ""},
      // The declaration names the encoding that "<?" in it shows.
      {"UTF-16 declared, without a byte-order mark",
       wide("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>x\xE9</a>", 2, false), true,
       "x\xC3\xA9"},
      {"UTF-16 big-endian declared, without a byte-order mark",
       wide("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><a>x\xE9</a>", 2, true), true,
       "x\xC3\xA9"},
      {"UCS-4 declared", wide("<?xml version=\"1.0\" encoding=\"UCS-4\"?><a>x\xE9</a>", 4, true),
       true, "x\xC3\xA9"},
      {"a NUL character in UTF-16 without a byte-order mark",
       wide(std::string("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>x\0y</a>", 51), 2, false),
       false, ""},
      {"a NUL character in UCS-4",
       wide(std::string("<?xml version=\"1.0\" encoding=\"UCS-4\"?><a>x\0y</a>", 48), 4, true),
       false, ""},
      {"a namespace name that is not a URI", "<a xmlns:p=\"u)n:p\">x<b></a>", false, ""},
      {"an identifier that is not a name", "<a xml:id=\"1 2\">x</a>", false, ""},
      {"undeclared entities beside an external DTD",
       "<!DOCTYPE a SYSTEM \"a.dtd\"><a k=\"1&e;2\">x&e;y<b>&f;</b></a>", true, "xy"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so a case must be done with it before the next begins.
    const std::string path = dir.file("case.xml");
    WriteFileBytes(path, c.content);
    RecordingLogger rec;
    XMLParser p(rec.asArg());
    EXPECT_EQ(p.initWithXMLPath(path), c.parses) << c.label;
    if (!c.parses) {
      ASSERT_EQ(rec.lines().size(), 2u) << c.label;
      EXPECT_EQ(rec.lines()[0].message, "Error in initWithXMLPath " + path) << c.label;
      EXPECT_FALSE(p.isInitialized()) << c.label;
      continue;
    }
    std::string value;
    EXPECT_TRUE(p.stringValueForXQuery("/a", value)) << c.label;
    EXPECT_EQ(value, c.value) << c.label;
    // What the parser writes parses again, strictly, with the same texts.
    std::string written;
    ASSERT_TRUE(p.getXMLString(written)) << c.label;
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(written)) << c.label << ": " << written;
    // The value of /a alone would miss a lost child or attribute. The map of the root and the
    // attributes of /a are compared as well, which matters for rows such as the one with an entity
    // reference inside k.
    EXPECT_EQ(again.getMapFromNode(again.getNodeForXQuery("/")),
              p.getMapFromNode(p.getNodeForXQuery("/")))
        << c.label;
    EXPECT_EQ(again.getAttrsMapOfNode(again.getNodeForXQuery("/a")),
              p.getAttrsMapOfNode(p.getNodeForXQuery("/a")))
        << c.label;
  }
}

// What the recovering parse keeps must still make a document: a tree that no
// strict parse would take back once written is refused.
TEST_F(XMLParserTest, LenientFileParseRefusesWhatDoesNotParseAgain) {
  TempDir dir;
  struct Case {
    const char* label;
    const char* content;
    bool parses;
  };
  // The rows come in contrasts. An undeclared prefix p is refused on an element, a root or an
  // attribute, yet the same prefix passes once xmlns:p declares it. Likewise an instruction named
  // xml in any case is refused, while xml-stylesheet, which merely begins that way, is kept.
  const Case cases[] = {
      {"element", "<a><p:b/></a>", false},
      {"root element", "<p:a/>", false},
      {"attribute", "<a p:k=\"1\"/>", false},
      {"declared prefix", "<a xmlns:p=\"urn:p\"><p:b p:k=\"1\"/></a>", true},
      {"XML declaration inside an unclosed tag", "<t<?xml?>", false},
      {"XML declaration after the root", "<r/><?xml version=\"1.0\"?>", false},
      {"instruction named xml in another case", "<r><?XmL a?></r>", false},
      {"colon in an instruction target", "<r><?x:l a?></r>", false},
      {"second colon in a declared name", "<a xmlns:p=\"urn:p\"><p:b:c/></a>", false},
      {"second colon in a declared attribute", "<a xmlns:p=\"urn:p\" p:k:l=\"1\"/>", false},
      {"document type without a name", "<!DOCTYPE,<r/>", false},
      {"instruction whose name only begins with xml", "<r><?xml-stylesheet a?></r>", true},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("case.xml");
    WriteFileBytes(path, c.content);
    XMLParser p;
    EXPECT_EQ(p.initWithXMLPath(path), c.parses) << c.label;
    if (!c.parses) continue;
    std::string text;
    ASSERT_TRUE(p.getXMLString(text)) << c.label;
    // A second parser is needed, as p still holds its document and would refuse the text for that
    // reason alone.
    XMLParser again;
    EXPECT_TRUE(again.initWithXMLString(text)) << c.label;
  }
}

// Documents that would make the library expand entities without bound, or
// read local files, must fail to parse.
std::vector<std::string> hostileDocuments(const std::string& secretPath) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  // Each level refers ten times to the one below. lol is 3 bytes, lol1 expands to 30 and lol9 to 3
  // * 10^9, all from a document of about a kilobyte.
  for (int i = 2; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><lolz>&lol9;</lolz>";
  // No nesting here, so a limit on entity depth would not catch it: 50,000 references to a
  // 50,000-byte entity expand to 2.5 * 10^9 bytes from about 200 KB of input.
  std::string quadratic = "<!DOCTYPE q [<!ENTITY a \"" + std::string(50000, 'a') + "\">]><q>";
  for (int i = 0; i < 50000; ++i) quadratic += "&a;";
  quadratic += "</q>";
  // The last two declare no entity, and one has an empty subset. They must fail as well, because
  // the rule is the presence of the brackets and not what stands between them.
  return {
      laughs,
      quadratic,
      "<!DOCTYPE a [<!ENTITY xxe SYSTEM \"file://" + secretPath + "\">]><a>&xxe;</a>",
      "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
      "<!DOCTYPE a SYSTEM \"x.dtd\" [ ]><a/>",
  };
}

TEST_F(XMLParserTest, InternalDTDSubsetsAreRefused) {
  TempDir dir;
  const std::string secret = dir.file("secret.txt");
  // The file really exists, so the refusal can't be due to a missing target of the entity.
  WriteFileBytes(secret, "TOP-SECRET");
  for (const std::string& doc : hostileDocuments(secret)) {
    // Some documents run to hundreds of kilobytes; failure messages show just the first 60
    // characters.
    const std::string label = doc.substr(0, 60);
    RecordingLogger rec;
    XMLParser strict(rec.asArg());
    EXPECT_FALSE(strict.initWithXMLString(doc)) << label;
    ASSERT_EQ(rec.lines().size(), 1u) << label;
    // The exact reason is compared, not just the failure, so that a document refused by some later
    // step, such as an expansion limit, does not pass for one refused because of its subset.
    EXPECT_EQ(rec.lines()[0].message,
              "Error in initWithXMLString, error description - documents with an internal DTD "
              "subset (<!DOCTYPE ... [ ... ]>) are not accepted")
        << label;

    const std::string path = dir.file("hostile.xml");
    WriteFileBytes(path, doc);
    RecordingLogger fileRec;
    XMLParser lenient(fileRec.asArg());
    EXPECT_FALSE(lenient.initWithXMLPath(path)) << label;
    ASSERT_EQ(fileRec.lines().size(), 2u) << label;
    EXPECT_EQ(fileRec.lines()[1].message,
              "Error Description documents with an internal DTD subset (<!DOCTYPE ... [ ... ]>) "
              "are not accepted")
        << label;
  }
}

// <name prefix0="u0" prefix1="u1" ...>inside</name>
std::string element(const std::string& name, const std::string& prefix, int count,
                    const std::string& inside = "") {
  // The prefix decides what is made: "a" gives plain attributes a0, a1 and so on, while "xmlns:p"
  // gives namespace declarations for p0, p1 and so on.
  std::string text = "<" + name;
  for (int i = 0; i < count; ++i) {
    text += " " + prefix + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
  }
  return text + ">" + inside + "</" + name + ">";
}

std::string utf16LittleEndian(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  // The braces make a string of the two listed characters; parentheses would take c as a repeat
  // count. Adding a zero byte is correct UTF-16 for ASCII input only.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Start tags of many attributes, and prefixes looked up among many
// namespaces, cost the XML library time that grows with the square of their
// number: past the bounds a document is refused before it is read on.
TEST_F(XMLParserTest, AttributesAndNamespacesPastTheirBoundsAreRefused) {
  // Namespaces count by scope, not by element: 129 on the outer and 128 on the inner element make
  // 257 and are refused, though neither passes 256 alone. The two siblings declare 400 together,
  // but the first 200 go out of scope when <e> closes, so they parse.
  const struct {
    const char* label;
    std::string document;
    bool parses;
  } cases[] = {
      {"256 attributes", element("e", "a", 256), true},
      {"257 attributes", element("e", "a", 257), false},
      {"a hundred thousand attributes", element("e", "a", 100000), false},
      {"256 namespaces on one element", element("e", "xmlns:p", 256, "<p0:b/>"), true},
      {"257 namespaces on one element", element("e", "xmlns:p", 257, "<p0:b/>"), false},
      {"257 namespaces in scope over two levels",
       element("e", "xmlns:q", 129, element("f", "xmlns:p", 128, "<p0:b/>")), false},
      {"two siblings of 200 namespaces each",
       "<r>" + element("e", "xmlns:p", 200) + element("f", "xmlns:p", 200) + "</r>", true},
  };
  TempDir dir;
  const std::string refusal =
      "an element holds more than 256 attributes or lies in the scope of more than 256 "
      "namespace declarations";
  for (const auto& c : cases) {
    RecordingLogger rec;
    XMLParser strict(rec.asArg());
    EXPECT_EQ(strict.initWithXMLString(c.document), c.parses) << c.label;
    if (!c.parses) {
      EXPECT_EQ(
          rec.messages(),
          std::vector<std::string>{"Error in initWithXMLString, error description - " + refusal})
          << c.label;
    }
    // The same document is also stored as UTF-16, so a count that looked for ASCII bytes in the
    // raw file would miss the second round.
    for (const std::string& bytes : {c.document, utf16LittleEndian(c.document)}) {
      const std::string path = dir.file("bounds.xml");
      WriteFileBytes(path, bytes);
      RecordingLogger fileRec;
      XMLParser lenient(fileRec.asArg());
      EXPECT_EQ(lenient.initWithXMLPath(path), c.parses) << c.label;
      if (!c.parses) {
        EXPECT_EQ(fileRec.messages(), (std::vector<std::string>{"Error in initWithXMLPath " + path,
                                                                "Error Description " + refusal}))
            << c.label;
      }
    }
  }
}

// The library's texts are UTF-8 byte strings: a text is read as UTF-8
// whatever its declaration names, and a file as its declaration says.
TEST_F(XMLParserTest, TextsAreReadAsUtf8WhateverTheyDeclare) {
  // Obeying the declaration would change the texts: the bytes C3 A9 are one character in UTF-8 but
  // two in ISO-8859-1. The last row names an encoding that does not exist, which must not matter
  // for a text.
  const struct {
    const char* declared;
    const char* text;
  } cases[] = {
      {"ISO-8859-1", "caf\xC3\xA9"},          {"windows-1252", "\xE2\x82\xAC 5"},
      {"utf-16", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"UTF-8", "caf\xC3\xA9"},
      {"no-such-encoding", "plain"},
  };
  for (const auto& c : cases) {
    const std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?><r>" + c.text + "</r>";
    XMLParser text;
    ASSERT_TRUE(text.initWithXMLString(xml)) << c.declared;
    std::string value;
    EXPECT_TRUE(text.stringValueForXQuery("/r", value));
    EXPECT_EQ(value, c.text) << c.declared;
    std::string written;
    ASSERT_TRUE(text.getXMLString(written));
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(written)) << written;
    // Emptied so that the check below can't pass on the value left by the first parser.
    value.clear();
    EXPECT_TRUE(again.stringValueForXQuery("/r", value));
    EXPECT_EQ(value, c.text) << c.declared;
  }
  // Not UTF-8, whatever it declares.
  EXPECT_FALSE(load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>"));

  TempDir dir;
  // The very bytes just refused as a text are accepted from a file, where the declaration counts:
  // E9 is read as Latin-1 and handed out as C3 A9.
  WriteFileBytes(dir.file("latin.xml"),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>");
  ASSERT_TRUE(parser.initWithXMLPath(dir.file("latin.xml")));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/r", value));
  EXPECT_EQ(value, "caf\xC3\xA9");
}

// Past its depth or the length of one text the recovering parse stops for
// good and keeps what it had read; such a file is refused, not read cut short.
TEST_F(XMLParserTest, LenientFileParseRefusesADocumentItGaveUp) {
  // The outer <r> is a level too, so nested(kMaxXmlDepth - 1) puts the innermost element exactly
  // at the bound and nested(kMaxXmlDepth) one past it. <last/> follows the deep part and would be
  // missing from a tree that was cut short.
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    xml += "deep";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return "<r><first/>" + xml + "<last/></r>";
  };
  const struct {
    const char* label;
    std::string document;
    bool parses;
  } cases[] = {
      {"at the depth bound", nested(BriselUtils::kMaxXmlDepth - 1), true},
      {"past the depth bound", nested(BriselUtils::kMaxXmlDepth), false},
      {"a text at its bound",
       "<r><t>" + std::string(BriselUtils::kMaxXmlTextBytes, 'x') + "</t><last/></r>", true},
      {"a text past its bound",
       "<r><t>" + std::string(BriselUtils::kMaxXmlTextBytes + 1, 'x') + "</t><last/></r>", false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("given-up.xml");
    WriteFileBytes(path, c.document);
    XMLParser lenient;
    EXPECT_EQ(lenient.initWithXMLPath(path), c.parses) << c.label;
    if (c.parses) {
      // Success alone would not show that the whole file was read; finding the element after the
      // long part does.
      EXPECT_TRUE(lenient.nodeExistsXQuery("/r/last")) << c.label;
    }
    // The strict parse must draw the line at the same depth and text length as the lenient one.
    XMLParser strict;
    EXPECT_EQ(strict.initWithXMLString(c.document), c.parses) << c.label;
  }
}

TEST_F(XMLParserTest, ExternalEntitiesAreNeverRead) {
  TempDir dir;
  WriteFileBytes(dir.file("secret.txt"), "TOP-SECRET");
  // The entity is declared in the external DTD, not in the document, so there is no internal
  // subset and the lenient parse accepts the file. Only loading ext.dtd could give xxe a meaning.
  WriteFileBytes(dir.file("ext.dtd"),
                 "<!ENTITY xxe SYSTEM \"file://" + dir.file("secret.txt") + "\">");
  const std::string doc =
      "<!DOCTYPE a SYSTEM \"file://" + dir.file("ext.dtd") + "\"><a><b>&xxe;</b></a>";
  WriteFileBytes(dir.file("doc.xml"), doc);
  RecordingLogger rec;
  XMLParser strict(rec.asArg());
  EXPECT_FALSE(strict.initWithXMLString(doc));
  // The strict parse fails, but its error text must not quote the file either.
  for (const std::string& message : rec.messages()) {
    EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos) << message;
  }
  XMLParser lenient;
  ASSERT_TRUE(lenient.initWithXMLPath(dir.file("doc.xml")));
  // A starting value other than the expected one proves that the query really stored an empty
  // string.
  std::string value = "unset";
  EXPECT_TRUE(lenient.stringValueForXQuery("//a", value));
  EXPECT_EQ(value, "");
  std::string text;
  ASSERT_TRUE(lenient.getXMLString(text));
  EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos) << text;
}

TEST_F(XMLParserTest, LibraryWritesNothingToStderr) {
  StderrCapture capture;
  {
    // The inner block destroys the parser while the capture still runs, so anything written during
    // its clean-up is caught too.
    XMLParser p;
    // Results of the failing calls are ignored, as only their output matters. All three must fail,
    // or the ASSERT on the fourth document would find the parser already initialised.
    p.initWithXMLString("<a><b></a>");
    p.initWithXMLString("<p:a xmlns:q=\"urn\"/>");
    p.initWithXMLString("<a>\xFF\xFE</a>");
    ASSERT_TRUE(p.initWithXMLString("<a><b>1</b></a>"));
    // Three different failures of the query engine: a syntax error, an unknown function and an
    // unbound variable.
    p.nodeExistsXQuery("//[");
    p.nodeExistsXQuery("unknown-function(1)");
    p.nodeExistsXQuery("$undefined");
    void* root = nullptr;
    p.getRootNode(root);
    p.addChildToNode("bad", "\xFF\xFE text", root);
    std::string out;
    p.getXMLString(out);
    p.getXMLStringOfNode(root, out);
  }
  TempDir dir;
  WriteFileBytes(dir.file("bad.xml"), "<a><b>&undefined;</c>");
  XMLParser lenient;
  lenient.initWithXMLPath(dir.file("bad.xml"));
  // Only a file is decoded as it declares; a text is UTF-8 whatever it says.
  WriteFileBytes(dir.file("unknown.xml"), "<?xml version=\"1.0\" encoding=\"NOPE\"?><a/>");
  XMLParser unknownEncoding;
  EXPECT_FALSE(unknownEncoding.initWithXMLPath(dir.file("unknown.xml")));
  // finish puts the real stderr back before the comparison.
  EXPECT_EQ(capture.finish(), "");
}

}  // namespace
