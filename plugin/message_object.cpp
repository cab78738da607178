#include "plugin/message_object.h"

#include <exception>

#include "utils/xml_parser.h"

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

std::string textOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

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
  isAsync = TessalyFlagIsSet(&record.isAsync);
  enableLog = TessalyFlagIsSet(&record.enableLog);
  mainThread = TessalyFlagIsSet(&record.mainThread);
  isMsgExternal = TessalyFlagIsSet(&record.isMsgExternal);
  if (record.version >= 2 && record.requestID != nullptr) requestID = record.requestID;
}

MessageObject::MessageObject(const MessageObject& other) : MessageObject() {
  copyFieldsFrom(other);
}

MessageObject& MessageObject::operator=(const MessageObject& other) {
  if (this != &other) copyFieldsFrom(other);
  return *this;
}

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
  BriselUtils::XMLParser document;
  if (!document.initWithXMLString("<command/>")) return "<undefined/>";
  try {
    void* root = nullptr;
    document.getRootNode(root);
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
    // The wrapper refuses texts that XML cannot hold; a field left out that
    // way must not pass for a complete message.
    bool complete = true;
    for (const auto& [name, value] : texts) {
      complete = document.addChildToNode(name, *value, root) && complete;
    }
    complete = document.addChildToNode("isAsync", boolText(isAsync), root) && complete;
    complete = document.addChildToNode("enableLog", boolText(enableLog), root) && complete;
    complete = document.addChildToNode("mainThread", boolText(mainThread), root) && complete;
    complete = document.addChildToNode("isMsgExternal", boolText(isMsgExternal), root) && complete;
    void* payloadElement = nullptr;
    complete = document.addChildToNode("xmlData", "", root, payloadElement) && complete;

    if (complete && !xmlData.empty()) {
      BriselUtils::XMLParser payload;
      void* payloadRoot = nullptr;
      if (payload.initWithXMLString(xmlData) && payload.getRootNode(payloadRoot) &&
          payloadRoot != nullptr) {
        complete =
            document.addChildToNode(payloadRoot, document.getNodeForXQuery("//command/xmlData"));
      } else {
        complete = document.setValueForXQuery("//command/xmlData", xmlData);
      }
    }
    std::string out;
    if (!complete || !document.getXMLString(out)) return "<undefined/>";
    return out;
  } catch (const std::exception&) {
    return "<undefined/>";
  }
}

void MessageObject::readCommandXml(const std::string& commandXml) {
  if (commandXml.empty()) return;
  BriselUtils::XMLParser document;
  if (!document.initWithXMLString(commandXml)) return;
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
    if (document.getNodeFirstChildString(payloadElement, firstChild)) xmlData = firstChild;
  }

  std::string flag;
  if (document.stringValueForXQuery("//command/isAsync", flag)) isAsync = flag == "true";
  flag.clear();
  if (document.stringValueForXQuery("//command/enableLog", flag)) enableLog = flag != "false";
  flag.clear();
  if (document.stringValueForXQuery("//command/mainThread", flag)) mainThread = flag == "true";
}
