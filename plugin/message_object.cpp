/*
 * Moves a message between the object's own strings, the C record and the <command/> XML text.
 * Incoming records are copied, while outgoing ones are a view whose pointers lead into the
 * object's strings, so a changed string needs a new conversion. Writing XML gives either a
 * complete document or a fixed undefined text. Reading is lenient and keeps the default of
 * whatever it does not find.
 */
#include "plugin/message_object.h"

#include <exception>

#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

// A std::string must not be built from a null pointer, so null becomes the empty text.
std::string textOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// The other constructors delegate to this one, so structView is set before they fill any field.
// The new record is zeroed, and its texts stay null until the first conversion.
MessageObject::MessageObject() : structView(new MessageStruct()) {}

MessageObject::MessageObject(const std::string& commandXml) : MessageObject() {
  readCommandXml(commandXml);
}

MessageObject::MessageObject(const MessageStruct& record) : MessageObject() {
  targetType = textOf(record.targetType);
  targetID = textOf(record.targetID);
  targetVersion = textOf(record.targetVersion);
  targetInstanceID = textOf(record.targetInstanceID);
  sourceID = textOf(record.sourceID);
  sourceVersion = textOf(record.sourceVersion);
  sourceInstanceID = textOf(record.sourceInstanceID);
  message = textOf(record.message);
  xmlData = textOf(record.xmlData);
  // The flags are read through their address because a C host may store a byte other than 0 or 1,
  // which must not be loaded as a C++ bool.
  isAsync = TessalyFlagIsSet(&record.isAsync);
  enableLog = TessalyFlagIsSet(&record.enableLog);
  mainThread = TessalyFlagIsSet(&record.mainThread);
  isMsgExternal = TessalyFlagIsSet(&record.isMsgExternal);
  // The version is tested first, so a version 1 record never has its requestID read.
  if (record.version >= 2 && record.requestID != nullptr) requestID = record.requestID;
}

MessageObject::MessageObject(const MessageObject& other) : MessageObject() {
  copyFieldsFrom(other);
}

MessageObject& MessageObject::operator=(const MessageObject& other) {
  if (this != &other) copyFieldsFrom(other);
  return *this;
}

// structView is left out, so both objects keep their own record. A new field has to be added here
// as well, or copies lose it without an error.
void MessageObject::copyFieldsFrom(const MessageObject& other) {
  targetType = other.targetType;
  targetID = other.targetID;
  targetVersion = other.targetVersion;
  targetInstanceID = other.targetInstanceID;
  sourceID = other.sourceID;
  sourceVersion = other.sourceVersion;
  sourceInstanceID = other.sourceInstanceID;
  requestID = other.requestID;
  message = other.message;
  xmlData = other.xmlData;
  isAsync = other.isAsync;
  enableLog = other.enableLog;
  mainThread = other.mainThread;
  isMsgExternal = other.isMsgExternal;
}

// Can be const because constness does not extend through structView. The object keeps ownership of
// the record it returns.
MessageStruct* MessageObject::convertToMessageStruct() const {
  MessageStruct* view = structView.get();
  view->version = 2;
  view->targetType = targetType.c_str();
  view->targetID = targetID.c_str();
  view->targetVersion = targetVersion.c_str();
  view->targetInstanceID = targetInstanceID.c_str();
  view->sourceID = sourceID.c_str();
  view->sourceVersion = sourceVersion.c_str();
  view->sourceInstanceID = sourceInstanceID.c_str();
  view->message = message.c_str();
  view->xmlData = xmlData.c_str();
  view->isAsync = isAsync;
  view->enableLog = enableLog;
  view->mainThread = mainThread;
  // An id that was not set goes out as an empty text, not as null.
  view->requestID = requestID.c_str();
  view->isMsgExternal = isMsgExternal;
  return view;
}

bool MessageObject::IsValidMessageStruct(const MessageStruct* record) {
  return record != nullptr && record->targetType != nullptr && record->targetID != nullptr &&
         record->targetVersion != nullptr && record->targetInstanceID != nullptr &&
         record->sourceID != nullptr && record->sourceVersion != nullptr &&
         record->sourceInstanceID != nullptr && record->message != nullptr &&
         record->xmlData != nullptr;
}

std::string MessageObject::ConvertToXMLString() const {
  try {
    // A field the wrapper refuses (a text XML cannot hold) must not leave a
    // message that passes for complete.
    BriselUtils::XmlBuilder document("<command/>");
    // The order of this table is the order of the elements in the document.
    const std::pair<const char*, const std::string*> texts[] = {
        {"requestID", &requestID},
        {"targetType", &targetType},
        {"targetID", &targetID},
        {"targetVersion", &targetVersion},
        {"targetInstanceID", &targetInstanceID},
        {"sourceID", &sourceID},
        {"sourceVersion", &sourceVersion},
        {"sourceInstanceID", &sourceInstanceID},
        {"message", &message},
    };
    for (const auto& [name, value] : texts) document.add(name, *value);
    document.add("isAsync", boolText(isAsync));
    document.add("enableLog", boolText(enableLog));
    document.add("mainThread", boolText(mainThread));
    document.add("isMsgExternal", boolText(isMsgExternal));

    // A payload that is a document goes in as its root element, anything else
    // as text.
    BriselUtils::XMLParser payload;
    void* payloadRoot = nullptr;
    // For example, <a>1</a> parses and becomes a child element, while "a < b" does not parse and
    // is written as escaped text. An empty payload skips the parser.
    if (document.ok() && !xmlData.empty() && payload.initWithXMLString(xmlData) &&
        payload.getRootNode(payloadRoot) && payloadRoot != nullptr) {
      // The inner call adds an empty xmlData element, which then becomes the parent of the
      // payload's root.
      document.attach(payloadRoot, document.add("xmlData", ""));
    } else {
      document.add("xmlData", xmlData);
    }
    std::string out;
    if (!document.text(out)) return "<undefined/>";
    return out;
  } catch (const std::exception&) {
    return "<undefined/>";
  }
}

void MessageObject::readCommandXml(const std::string& commandXml) {
  if (commandXml.empty()) return;
  BriselUtils::XMLParser document;
  if (!document.initWithXMLString(commandXml)) return;
  // The leading // finds command at any depth, so it may sit inside another root element.
  std::pair<const char*, std::string*> texts[] = {
      {"//command/requestID", &requestID},
      {"//command/targetType", &targetType},
      {"//command/targetID", &targetID},
      {"//command/targetVersion", &targetVersion},
      {"//command/targetInstanceID", &targetInstanceID},
      {"//command/sourceID", &sourceID},
      {"//command/sourceVersion", &sourceVersion},
      {"//command/sourceInstanceID", &sourceInstanceID},
      {"//command/message", &message},
  };
  for (auto& [query, field] : texts) document.stringValueForXQuery(query, *field);

  void* payloadElement = document.getNodeForXQuery("//command/xmlData");
  if (payloadElement != nullptr) {
    std::string firstChild;
    // The child is taken as markup: <xmlData><a>1</a></xmlData> gives <a>1</a>, and escaped text
    // stays escaped. An empty element has no child, so xmlData stays empty.
    if (document.getNodeFirstChildString(payloadElement, firstChild)) xmlData = firstChild;
  }

  std::string flag;
  // The flags treat unknown words differently: isAsync and mainThread need exactly "true", whereas
  // enableLog is switched off only by exactly "false". The word "0" therefore gives false for the
  // first two and true for enableLog.
  if (document.stringValueForXQuery("//command/isAsync", flag)) isAsync = flag == "true";
  flag.clear();
  if (document.stringValueForXQuery("//command/enableLog", flag)) enableLog = flag != "false";
  flag.clear();
  if (document.stringValueForXQuery("//command/mainThread", flag)) mainThread = flag == "true";
}
