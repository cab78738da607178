/*
 * Routes messages between the host and the applet. initialize registers the host's table and reads
 * the identity that sendMessage later puts into empty source fields. Incoming messages are looked
 * up by name in two static handler maps, while outgoing ones pass through sendMessage to the
 * gateway. Further managers live in a static registry, which owns them until removeInstance or
 * deleteInstances deletes them.
 */
#include "plugin/process_message_manager.h"

#include "plugin/plugin_log.h"
#include "utils/file_utils.h"
#include "utils/logging.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

std::map<std::string, ProcessMessageManager::TextHandlerMapper::ClassData>
    ProcessMessageManager::mFunctionMapper;
std::map<std::string, ProcessMessageManager::MessageHandlerMapper::ClassData>
    ProcessMessageManager::mFunctionMessageObjectMapper;
// Holds owning raw pointers: whoever takes an entry out must delete the manager as well.
std::map<std::string, ProcessMessageManager*> ProcessMessageManager::mInstances;

int ProcessMessageManager::initialize(const char* startupArguments,
                                      const InitializationStructure* table) {
  gateway.registerHost(table);
  // A null table also clears the logger, so the utility library does not keep a function from an
  // earlier host.
  BriselUtils::SetLogger(table != nullptr ? reinterpret_cast<void*>(table->logMessage) : nullptr,
                         nullptr);

  BriselUtils::XMLParser arguments;
  arguments.initWithXMLString(startupArguments != nullptr ? startupArguments : "");
  arguments.stringValueForXQuery("//CommandLineArguments/appletID", appletID);
  arguments.stringValueForXQuery("//CommandLineArguments/appletVersion", appletVersion);
  arguments.stringValueForXQuery("//CommandLineArguments/appletInstanceID", appletInstanceID);
  arguments.stringValueForXQuery("//CommandLineArguments/appletDIR", appletDIR);
  std::string highDPI;
  arguments.stringValueForXQuery("//CommandLineArguments/isHighDPI", highDPI);
  // Only the exact text 1 turns this on. Unlike the identity fields it is set on every call, so
  // arguments without the element switch it off again.
  isHighDPI = highDPI == "1";
  return 1;
}

// Leaves the handler maps, the identity and the gateway as they are, so messages can still be
// dispatched afterwards. A repeated call finds an empty registry and gives 0 again.
int ProcessMessageManager::finalize(const char*) {
  deleteInstances();
  return 0;
}

void ProcessMessageManager::deleteInstances() {
  for (auto& [instanceID, manager] : mInstances) {
    ProcessMessageManager* owned = manager;
    // The entry is nulled before the delete, so a destructor that looks up this identifier gets
    // null and not a pointer to a half-destroyed manager.
    manager = nullptr;
    delete owned;
  }
  mInstances.clear();
}

bool ProcessMessageManager::processMessage(const std::string& name, const std::string& xmlData,
                                           ProcessMessageOutput& out,
                                           const MessageObject& message) {
  auto textHandler = mFunctionMapper.find(name);
  if (textHandler != mFunctionMapper.end() && textHandler->second.function != nullptr) {
    // An entry bound to an object runs on that object, an unbound one on the manager that got the
    // message. An entry without a function counts as absent, and the search goes on in the second
    // map.
    ProcessMessageManager* target =
        textHandler->second.object != nullptr ? textHandler->second.object : this;
    out = (target->*(textHandler->second.function))(xmlData);
    return true;
  }
  auto messageHandler = mFunctionMessageObjectMapper.find(name);
  // Unlike the text map, this one accepts only unbound entries. An entry that names an object is
  // passed over and ends in the warning below.
  if (messageHandler != mFunctionMessageObjectMapper.end() &&
      messageHandler->second.function != nullptr && messageHandler->second.object == nullptr) {
    out = (this->*(messageHandler->second.function))(message);
    return true;
  }
  PluginLog(20, "ProcessMessageManager", "WARN: %s message is not defined", name.c_str());
  return false;
}

ExternalGatewayBase* ProcessMessageManager::getExternalGateway() { return &gateway; }

// Writes into the caller's object, which is why the parameter is not const. Each field is judged
// alone: a message with its own sourceID but no sourceVersion keeps the first and gets the
// applet's version.
std::string ProcessMessageManager::sendMessage(MessageObject& message) {
  if (message.sourceID.empty()) message.sourceID = appletID;
  if (message.sourceVersion.empty()) message.sourceVersion = appletVersion;
  if (message.sourceInstanceID.empty()) message.sourceInstanceID = appletInstanceID;
  return gateway.sendMessageToHost(message);
}

// Leaves the source fields unset so that sendMessage fills them in. isAsync is only recorded in
// the message; the return value is whatever sendMessage gives in both cases.
std::string ProcessMessageManager::sendToTarget(const char* targetType, const std::string& targetID,
                                                const std::string& targetVersion,
                                                const std::string& name, const std::string& xmlData,
                                                bool isAsync) {
  MessageObject message;
  message.targetType = targetType;
  message.targetID = targetID;
  message.targetVersion = targetVersion;
  message.message = name;
  message.xmlData = xmlData;
  message.isAsync = isAsync;
  return sendMessage(message);
}

std::string ProcessMessageManager::sendSyncMessageToCore(const std::string& name,
                                                         const std::string& xmlData) {
  return sendToTarget("Core", "", "", name, xmlData, false);
}

std::string ProcessMessageManager::sendAsyncMessageToCore(const std::string& name,
                                                          const std::string& xmlData) {
  return sendToTarget("Core", "", "", name, xmlData, true);
}

std::string ProcessMessageManager::sendSyncMessageToContainer(const std::string& name,
                                                              const std::string& xmlData) {
  return sendToTarget("Container", "", "", name, xmlData, false);
}

std::string ProcessMessageManager::sendAsyncMessageToContainer(const std::string& name,
                                                               const std::string& xmlData) {
  return sendToTarget("Container", "", "", name, xmlData, true);
}

std::string ProcessMessageManager::sendSyncMessageToApplet(const std::string& targetID,
                                                           const std::string& targetVersion,
                                                           const std::string& name,
                                                           const std::string& xmlData) {
  return sendToTarget("Applet", targetID, targetVersion, name, xmlData, false);
}

std::string ProcessMessageManager::sendAsyncMessageToApplet(const std::string& targetID,
                                                            const std::string& targetVersion,
                                                            const std::string& name,
                                                            const std::string& xmlData) {
  return sendToTarget("Applet", targetID, targetVersion, name, xmlData, true);
}

std::string ProcessMessageManager::sendMessageToParent(const MessageObject& message) {
  // An empty name means the parent is not known yet. After a successful lookup later calls skip
  // the request; after a failed one the message still goes out with an empty target, and the next
  // call asks again.
  if (parentName.empty()) {
    const std::string relation = sendSyncMessageToCore("GetAppletRelation", "");
    // Both fields come from this reply alone, also when it is no relation.
    parentName.clear();
    parentVersion.clear();
    BriselUtils::XMLParser reply;
    void* root = nullptr;
    if (reply.initWithXMLString(relation) && reply.getRootNode(root) && root != nullptr) {
      const std::map<std::string, std::string> fields = reply.getMapFromNode(root);
      auto name = fields.find("relative_name");
      auto version = fields.find("relative_version");
      if (name != fields.end()) parentName = name->second;
      if (version != fields.end()) parentVersion = version->second;
    }
  }
  // The copy leaves the caller's message untouched, since the target is replaced here, even one
  // the caller had set, and sendMessage may fill in the source.
  MessageObject copy(message);
  copy.targetID = parentName;
  copy.targetVersion = parentVersion;
  return sendMessage(copy);
}

std::string ProcessMessageManager::sendMessageToParent(const std::string& name,
                                                       const std::string& xmlData, bool isAsync) {
  MessageObject message;
  message.targetType = "Applet";
  message.message = name;
  message.xmlData = xmlData;
  message.isAsync = isAsync;
  return sendMessageToParent(message);
}

// With this version getInstance gives null for an unknown identifier even when asked to create; a
// derived class has to override it.
ProcessMessageManager* ProcessMessageManager::createInstance() { return nullptr; }

ProcessMessageManager* ProcessMessageManager::getInstance(const std::string& instanceID,
                                                          bool create) {
  auto found = mInstances.find(instanceID);
  if (found != mInstances.end()) return found->second;
  if (!create) return nullptr;
  // The process-wide manager makes the object, so its override of createInstance decides the type.
  ProcessMessageManager* created = GetMessageManager()->createInstance();
  if (created == nullptr) return nullptr;
  std::string key = instanceID;
  // An empty identifier is replaced by a GUID, and if that leaves the key empty, by the registry's
  // size as text, such as 3 with three managers registered. The caller can read the chosen key
  // from getAppletInstanceID.
  if (key.empty()) StringUtils::GUIDString(key);
  if (key.empty()) StringUtils::IntToNativeString(static_cast<int>(mInstances.size()), key);
  mInstances[key] = created;
  // Must equal the registry key, because removeInstance finds a manager passed by pointer through
  // this field.
  created->appletInstanceID = key;
  return created;
}

bool ProcessMessageManager::removeInstance(const std::string& instanceID) {
  auto found = mInstances.find(instanceID);
  if (found == mInstances.end()) return false;
  // Ends the life of the pointer getInstance gave out; callers must drop theirs. The delete comes
  // first because erase invalidates the iterator.
  delete found->second;
  mInstances.erase(found);
  return true;
}

bool ProcessMessageManager::removeInstance(ProcessMessageManager* manager) {
  if (manager == nullptr) return false;
  return removeInstance(manager->appletInstanceID);
}

void ProcessMessageManager::ResetSharedStateForTesting() {
  deleteInstances();
  mFunctionMapper.clear();
  mFunctionMessageObjectMapper.clear();
}

std::string ProcessMessageManager::getResourceDir() const {
  std::string component;
  BriselUtils::FileUtils::GetFileNameFromPath(appletDIR, component, nullptr);
  // Stray separators would otherwise end up inside the bundle name. For a component TessalyPanel
  // the first folder tried is TessalyPanelUI.bundle/Contents/Resources below appletDIR.
  component = StringUtils::Trim(component, "/\\");
  std::string candidate = appletDIR;
  if (BriselUtils::FileUtils::AppendPath(candidate, component + "UI.bundle/Contents/Resources",
                                         nullptr) &&
      BriselUtils::FileUtils::PathExists(candidate, nullptr)) {
    return candidate;
  }
  // Starts again from appletDIR, since the attempt above may already have extended candidate. This
  // path is returned without a test that it exists.
  std::string fallback = appletDIR;
  if (!BriselUtils::FileUtils::AppendPath(fallback, "resource", nullptr)) return "";
  return fallback;
}
