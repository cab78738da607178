// A message inside the library: target, source, name, payload and delivery
// flags, convertible to and from the C record and its <command/> XML form.
#ifndef TESSALY_PLUGIN_MESSAGE_OBJECT_H_
#define TESSALY_PLUGIN_MESSAGE_OBJECT_H_

#include <memory>
#include <string>

#include "include/tessaly_app_bl.h"

class MessageObject {
 public:
  // targetType "Invalid", enableLog true, every other text empty and flag false.
  MessageObject();
  // Reads the <command/> form; fields it lacks, or all of them when the text
  // is empty or not XML, keep their defaults. isMsgExternal is never read.
  explicit MessageObject(const std::string& commandXml);
  // Copies a record the caller has checked with IsValidMessageStruct.
  // requestID is taken only from records of version 2 or more.
  explicit MessageObject(const MessageStruct& record);
  // Copies the texts and flags; the copy has a C view of its own.
  MessageObject(const MessageObject& other);
  // Copies the texts and flags; keeps this object's own C view.
  MessageObject& operator=(const MessageObject& other);
  ~MessageObject() = default;

  // Fills this object's C view (version 2, texts pointing at this object's
  // texts) and returns it. Valid while the object lives and its texts are
  // unchanged; the next conversion rewrites it.
  MessageStruct* convertToMessageStruct() const;

  // True when the record and its nine texts from targetType to xmlData are
  // non-null; requestID is not tested.
  static bool IsValidMessageStruct(const MessageStruct* record);

  // The <command/> form, or "<undefined/>" when it cannot be built.
  std::string ConvertToXMLString() const;

  std::string targetType = "Invalid";
  std::string targetID;
  std::string targetVersion;
  std::string targetInstanceID;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string requestID;
  std::string message;
  std::string xmlData;
  bool isAsync = false;
  bool enableLog = true;
  bool mainThread = false;
  bool isMsgExternal = false;

 private:
  void copyFieldsFrom(const MessageObject& other);
  void readCommandXml(const std::string& commandXml);

  std::unique_ptr<MessageStruct> structView;
};

#endif  // TESSALY_PLUGIN_MESSAGE_OBJECT_H_
