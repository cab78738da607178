/*
 * Checks how MessageObject exchanges messages as C records and as <command/> XML. The first group
 * feeds records in and reads them back through the object's view, covering versions, null texts,
 * flag bytes and copying. The second group writes XML and reads it with the library's parser or
 * with another MessageObject, to see what survives and what falls back to a default. Several tests
 * start from fullRecord, whose flags are the opposite of the defaults, so a flag that gets lost is
 * noticed.
 */
#include "plugin/message_object.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/fake_host.h"
#include "utils/xml_parser.h"

namespace {

// A record with every field set to a distinct value; its texts live in a
// static message so the record stays valid.
MessageStruct fullRecord(int version) {
  // Built once, on the first call. Each caller gets its own record by value and may change its
  // pointers and flags without affecting the next caller, but the texts themselves are shared.
  static hosting::HostMessage source = [] {
    hosting::HostMessage m = testhost::UiToPanelMessage("Init", "<xmldata/>", "ui-1", "inst");
    m.sourceVersion = "2.0";
    m.requestID = "req-7";
    // All four flags differ from the defaults of a new MessageObject, enableLog by being false.
    m.isAsync = true;
    m.enableLog = false;
    m.mainThread = true;
    m.isMsgExternal = true;
    return m;
  }();
  MessageStruct record = source.toStruct();
  // Only the number changes. A version 1 record still carries "req-7", so a test can tell an id
  // that was ignored from one that was absent.
  record.version = version;
  return record;
}

TEST(MessageObjectTest, DefaultsAndTheirCView) {
  MessageObject message;
  EXPECT_EQ(message.targetType, "Invalid");
  EXPECT_TRUE(message.enableLog);
  EXPECT_FALSE(message.isAsync);
  EXPECT_FALSE(message.mainThread);
  EXPECT_FALSE(message.isMsgExternal);
  EXPECT_EQ(message.targetID, "");
  EXPECT_EQ(message.requestID, "");

  const MessageStruct* view = message.convertToMessageStruct();
  EXPECT_EQ(view->version, 2);
  const char* texts[] = {view->targetType,       view->targetID, view->targetVersion,
                         view->targetInstanceID, view->sourceID, view->sourceVersion,
                         view->sourceInstanceID, view->message,  view->xmlData,
                         view->requestID};
  // The fields that were never set must come out as empty texts, requestID included.
  for (const char* text : texts) EXPECT_NE(text, nullptr);
  EXPECT_STREQ(view->targetType, "Invalid");
  EXPECT_TRUE(view->enableLog);
}

TEST(MessageObjectTest, RequestIDIsReadOnlyFromVersionTwoOn) {
  struct Case {
    int version;
    const char* expected;
  } cases[] = {{1, ""}, {2, "req-7"}, {3, "req-7"}};
  for (const Case& c : cases) {
    MessageObject message(fullRecord(c.version));
    EXPECT_EQ(message.requestID, c.expected) << c.version;
    // Unlike requestID, this flag is taken from records of every version, 1 included.
    EXPECT_TRUE(message.isMsgExternal) << c.version;
  }
  // A null id is allowed even in version 2: the record counts as valid and the id reads as empty.
  MessageStruct noRequest = fullRecord(2);
  noRequest.requestID = nullptr;
  EXPECT_TRUE(MessageObject::IsValidMessageStruct(&noRequest));
  EXPECT_EQ(MessageObject(noRequest).requestID, "");
}

TEST(MessageObjectTest, RecordRoundTripsThroughTheCView) {
  MessageObject message(fullRecord(2));
  const MessageStruct* view = message.convertToMessageStruct();
  EXPECT_STREQ(view->targetType, "Applet");
  EXPECT_STREQ(view->targetID, "TessalyPanel_BL");
  EXPECT_STREQ(view->targetVersion, "1.0");
  EXPECT_STREQ(view->targetInstanceID, "inst");
  EXPECT_STREQ(view->sourceID, "TessalyPanel_UI");
  EXPECT_STREQ(view->sourceVersion, "2.0");
  EXPECT_STREQ(view->sourceInstanceID, "ui-1");
  EXPECT_STREQ(view->message, "Init");
  EXPECT_STREQ(view->xmlData, "<xmldata/>");
  EXPECT_STREQ(view->requestID, "req-7");
  EXPECT_TRUE(view->isAsync);
  EXPECT_FALSE(view->enableLog);
  EXPECT_TRUE(view->mainThread);
  EXPECT_TRUE(view->isMsgExternal);
}

// A host whose boolean is a byte may store any non-zero value for true.
TEST(MessageObjectTest, AnyNonZeroFlagByteReadsAsTrue) {
  // Pairs each flag's place in the record with its place in the object and its element name, so
  // one loop can follow it through all three forms.
  struct Flag {
    bool MessageStruct::*record;
    bool MessageObject::*field;
    const char* element;
  } flags[] = {{&MessageStruct::isAsync, &MessageObject::isAsync, "isAsync"},
               {&MessageStruct::enableLog, &MessageObject::enableLog, "enableLog"},
               {&MessageStruct::mainThread, &MessageObject::mainThread, "mainThread"},
               {&MessageStruct::isMsgExternal, &MessageObject::isMsgExternal, "isMsgExternal"}};
  // In 0x02 and 0x80 the lowest bit is clear, so a read that looked at that bit alone would
  // wrongly give false.
  const unsigned char bytes[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0xff};
  for (const Flag& flag : flags) {
    for (unsigned char byte : bytes) {
      MessageStruct record = fullRecord(2);
      // Copies the raw byte, because assigning through bool would turn 0x02 into 1 and the case
      // would be lost.
      std::memcpy(&(record.*flag.record), &byte, 1);
      const MessageObject message(record);
      const bool expected = byte != 0;
      EXPECT_EQ(message.*flag.field, expected) << flag.element << " " << int(byte);
      // The <command/> form writes the flag as a word.
      BriselUtils::XMLParser form;
      ASSERT_TRUE(form.initWithXMLString(message.ConvertToXMLString()))
          << flag.element << " " << int(byte);
      std::string word;
      form.stringValueForXQuery(std::string("//command/") + flag.element, word);
      EXPECT_EQ(word, expected ? "true" : "false") << flag.element << " " << int(byte);
    }
  }
}

TEST(MessageObjectTest, ValidityNeedsTheRecordAndItsNineTexts) {
  EXPECT_FALSE(MessageObject::IsValidMessageStruct(nullptr));
  const char* MessageStruct::*fields[] = {
      &MessageStruct::targetType,       &MessageStruct::targetID, &MessageStruct::targetVersion,
      &MessageStruct::targetInstanceID, &MessageStruct::sourceID, &MessageStruct::sourceVersion,
      &MessageStruct::sourceInstanceID, &MessageStruct::message,  &MessageStruct::xmlData};
  // Each round starts from a full record and clears one text, so a failure points to the one check
  // that is missing. The index in the message follows the order of the table above.
  for (size_t i = 0; i < std::size(fields); ++i) {
    MessageStruct record = fullRecord(2);
    record.*fields[i] = nullptr;
    EXPECT_FALSE(MessageObject::IsValidMessageStruct(&record)) << "field " << i;
  }
}

TEST(MessageObjectTest, CopiesAndAssignmentsKeepTheirOwnView) {
  MessageObject source(fullRecord(2));
  MessageObject copy(source);
  // Compares addresses: two objects sharing one record would overwrite each other's view.
  EXPECT_NE(copy.convertToMessageStruct(), source.convertToMessageStruct());
  EXPECT_STREQ(copy.convertToMessageStruct()->message, "Init");

  MessageObject target;
  const MessageStruct* before = target.convertToMessageStruct();
  target = source;
  const MessageStruct* after = target.convertToMessageStruct();
  // Assignment leaves structView alone, so a pointer taken earlier still leads to this object's
  // record, which the second conversion has filled with the new texts.
  EXPECT_EQ(before, after);
  EXPECT_STREQ(after->sourceID, "TessalyPanel_UI");
  // Again an address check: the texts are equal, but the target must point at its own copy and not
  // into the source.
  EXPECT_NE(after->sourceID, source.convertToMessageStruct()->sourceID);
}

// Takes the payload's first child with the same parser calls that readCommandXml uses, which gives
// an expected value independent of MessageObject. The expectation only records a failure, so
// reading goes on even after a bad parse.
std::string payloadChildXml(const std::string& commandXml) {
  BriselUtils::XMLParser parser;
  EXPECT_TRUE(parser.initWithXMLString(commandXml));
  std::string out;
  parser.getNodeFirstChildString(parser.getNodeForXQuery("//command/xmlData"), out);
  return out;
}

TEST(MessageObjectXmlTest, WritesTheFieldsInOrderWithAnXmlPayloadAsChild) {
  MessageObject message(fullRecord(2));
  // A nested payload is used so that the query for xmlData/data/a further down can tell real child
  // elements from escaped text.
  message.xmlData = "<data><a>1</a></data>";
  const std::string xml = message.ConvertToXMLString();

  BriselUtils::XMLParser parser;
  ASSERT_TRUE(parser.initWithXMLString(xml)) << xml;
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  int count = 0;
  void* children = parser.getChildrenNodeList(root, &count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string tag;
    // Nodes for which the parser gives no tag are passed over, so only named children are
    // compared.
    if (parser.getNodeTag(parser.getNodeAtIndexFromNodeList(children, i), tag)) {
      names.push_back(tag);
    }
  }
  // xmlData is last, after the flags, because ConvertToXMLString adds the payload once all other
  // fields are written.
  const std::vector<std::string> expected = {
      "requestID", "targetType",    "targetID",         "targetVersion", "targetInstanceID",
      "sourceID",  "sourceVersion", "sourceInstanceID", "message",       "isAsync",
      "enableLog", "mainThread",    "isMsgExternal",    "xmlData"};
  EXPECT_EQ(names, expected);
  std::string value;
  ASSERT_TRUE(parser.stringValueForXQuery("//command/isAsync", value));
  EXPECT_EQ(value, "true");
  ASSERT_TRUE(parser.stringValueForXQuery("//command/enableLog", value));
  EXPECT_EQ(value, "false");
  EXPECT_TRUE(parser.nodeExistsXQuery("//command/xmlData/data/a"));

  MessageObject read(xml);
  // The first check compares the reader with the parser, the second fixes the exact text, so a
  // mistake shared by both would still show.
  EXPECT_EQ(read.xmlData, payloadChildXml(xml));
  EXPECT_EQ(read.xmlData, "<data><a>1</a></data>");
}

TEST(MessageObjectXmlTest, RoundTripKeepsFieldsButNotIsMsgExternal) {
  MessageObject message(fullRecord(2));
  MessageObject read(message.ConvertToXMLString());
  EXPECT_EQ(read.requestID, "req-7");
  EXPECT_EQ(read.targetType, "Applet");
  EXPECT_EQ(read.targetID, "TessalyPanel_BL");
  EXPECT_EQ(read.targetVersion, "1.0");
  EXPECT_EQ(read.targetInstanceID, "inst");
  EXPECT_EQ(read.sourceID, "TessalyPanel_UI");
  EXPECT_EQ(read.sourceVersion, "2.0");
  EXPECT_EQ(read.sourceInstanceID, "ui-1");
  EXPECT_EQ(read.message, "Init");
  EXPECT_EQ(read.xmlData, "<xmldata/>");
  EXPECT_TRUE(read.isAsync);
  EXPECT_FALSE(read.enableLog);
  EXPECT_TRUE(read.mainThread);
  // The flag was true in the source and is written to the XML, but the reader has no query for it,
  // so the default false remains.
  EXPECT_FALSE(read.isMsgExternal);
}

TEST(MessageObjectXmlTest, PlainTextPayloadIsWrittenEscapedAndReadBackEscaped) {
  MessageObject message;
  message.xmlData = "a < b";
  const std::string xml = message.ConvertToXMLString();
  // The text does not parse as XML, so it is written as character data, where the < has to be
  // escaped.
  EXPECT_NE(xml.find("a &lt; b"), std::string::npos) << xml;
  BriselUtils::XMLParser parser;
  ASSERT_TRUE(parser.initWithXMLString(xml));
  std::string value;
  ASSERT_TRUE(parser.stringValueForXQuery("//command/xmlData", value));
  EXPECT_EQ(value, "a < b");
  // The string value above is decoded, but MessageObject takes the first child as markup and
  // therefore keeps the &lt; form.
  EXPECT_EQ(MessageObject(xml).xmlData, "a &lt; b");
}

TEST(MessageObjectXmlTest, FieldThatXmlCannotHoldGivesUndefinedNotAPartialDocument) {
  struct Case {
    const char* label;
    std::string MessageObject::*field;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"control character in message", &MessageObject::message,
       "a\x01"
       "b"},
      {"invalid UTF-8 in sourceID", &MessageObject::sourceID, "\xff\xfe"},
      {"control character in a text payload", &MessageObject::xmlData, "bad \x02 text"},
  };
  for (const Case& c : cases) {
    MessageObject message;
    message.message = "Ping";
    // Comes after "Ping" is set, so the first case replaces that name and the others sit beside a
    // valid one. One refused field is enough to lose the whole document.
    message.*c.field = c.value;
    EXPECT_EQ(message.ConvertToXMLString(), "<undefined/>") << c.label;
  }
}

TEST(MessageObjectXmlTest, EmptyPayloadStaysEmpty) {
  MessageObject message;
  message.message = "Ping";
  const std::string xml = message.ConvertToXMLString();
  MessageObject read(xml);
  // The xmlData element is written without content, so the reader finds no first child and leaves
  // the field empty.
  EXPECT_EQ(read.xmlData, "");
  EXPECT_EQ(read.message, "Ping");
}

TEST(MessageObjectXmlTest, UnreadableTextsGiveADefaultMessage) {
  // The last text leaves its message element unclosed. The whole parse fails, so not even the
  // readable "x" is taken over.
  for (const std::string text : {"", "not xml", "<command><message>x</command>"}) {
    MessageObject read(text);
    EXPECT_EQ(read.targetType, "Invalid") << text;
    EXPECT_EQ(read.message, "") << text;
    EXPECT_TRUE(read.enableLog) << text;
  }
}

// "False" and "0" leave logging on because the comparison is case-sensitive and knows one word
// only; a missing element keeps the default true.
TEST(MessageObjectXmlTest, EnableLogIsFalseOnlyForTheExactWord) {
  struct Case {
    const char* xml;
    bool enableLog;
  } cases[] = {
      {"<command><message>m</message></command>", true},
      {"<command><enableLog>false</enableLog></command>", false},
      {"<command><enableLog>False</enableLog></command>", true},
      {"<command><enableLog>0</enableLog></command>", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageObject(std::string(c.xml)).enableLog, c.enableLog) << c.xml;
}

// The queries look for command at any depth, so an enclosing element does not hide it.
TEST(MessageObjectXmlTest, CommandNeedNotBeTheRoot) {
  MessageObject read(
      std::string("<envelope><command><message>Deep</message></command></envelope>"));
  EXPECT_EQ(read.message, "Deep");
}

}  // namespace
