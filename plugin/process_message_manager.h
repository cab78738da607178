// The base of every message receiver: the applet's identity from the start-up
// arguments, the gateway to the host, dispatch by message name through two
// process-wide handler maps, the send operations, the parent cache and the
// registry of further manager instances.
#ifndef TESSALY_PLUGIN_PROCESS_MESSAGE_MANAGER_H_
#define TESSALY_PLUGIN_PROCESS_MESSAGE_MANAGER_H_

#include <map>
#include <string>

#include "include/tessaly_app_bl.h"
#include "plugin/class_function_mapper.h"
#include "plugin/external_gateway.h"
#include "plugin/message_object.h"
#include "plugin/process_message_output.h"

class ProcessMessageManager {
 public:
  using TextHandlerMapper =
      BriselUtils::ClassFunctionMapper<ProcessMessageOutput, const std::string&,
                                       ProcessMessageManager>;
  using MessageHandlerMapper =
      BriselUtils::ClassFunctionMapper<ProcessMessageOutput, const MessageObject&,
                                       ProcessMessageManager>;

  ProcessMessageManager() = default;
  ProcessMessageManager(const ProcessMessageManager&) = delete;
  ProcessMessageManager& operator=(const ProcessMessageManager&) = delete;
  // Neither deletes the registered instances nor sends anything.
  virtual ~ProcessMessageManager() = default;

  // Registers the host's table with the gateway, hands its log function to
  // the utility library, and reads the identity from the CommandLineArguments
  // XML (missing elements leave their fields unchanged). Returns 1.
  virtual int initialize(const char* startupArguments, const InitializationStructure* table);
  // Deletes every registered instance and empties the registry. Returns 0.
  virtual int finalize(const char* text);
  // Runs the handler registered for `name` (text map first, then the message
  // map) and copies its answer into `out`: true. No handler: `out` unchanged,
  // a level-20 warning, false.
  virtual bool processMessage(const std::string& name, const std::string& xmlData,
                              ProcessMessageOutput& out, const MessageObject& message);
  virtual ExternalGatewayBase* getExternalGateway();
  // Fills an empty source identity with the applet's own, then sends.
  virtual std::string sendMessage(MessageObject& message);
  virtual std::string sendSyncMessageToCore(const std::string& name, const std::string& xmlData);
  virtual std::string sendAsyncMessageToCore(const std::string& name, const std::string& xmlData);
  virtual std::string sendSyncMessageToContainer(const std::string& name,
                                                 const std::string& xmlData);
  virtual std::string sendAsyncMessageToContainer(const std::string& name,
                                                  const std::string& xmlData);
  virtual std::string sendSyncMessageToApplet(const std::string& targetID,
                                              const std::string& targetVersion,
                                              const std::string& name, const std::string& xmlData);
  virtual std::string sendAsyncMessageToApplet(const std::string& targetID,
                                               const std::string& targetVersion,
                                               const std::string& name, const std::string& xmlData);
  // Sends a copy of the message to the applet's parent, asking the core for
  // the relation first while it is not known.
  virtual std::string sendMessageToParent(const MessageObject& message);
  virtual std::string sendMessageToParent(const std::string& name, const std::string& xmlData,
                                          bool isAsync);
  // A new manager for the instance registry; the base gives none.
  virtual ProcessMessageManager* createInstance();

  // The registered manager for the identifier; with `create`, a new one from
  // GetMessageManager()->createInstance() registered under the identifier (a
  // new GUID when empty). Null when there is none.
  static ProcessMessageManager* getInstance(const std::string& instanceID, bool create);
  // Deletes and unregisters a manager; false when it is not registered.
  static bool removeInstance(const std::string& instanceID);
  static bool removeInstance(ProcessMessageManager* manager);
  // For tests only, and not exported: deletes every registered instance and
  // empties the registry and both handler maps, as a new process has them.
  static void ResetSharedStateForTesting();

  // The applet's resource folder: the bundle resources below appletDIR when
  // they exist, else appletDIR + "/resource"; empty without appletDIR.
  std::string getResourceDir() const;

  // The identity read from the start-up arguments; empty until initialize.
  const std::string& getAppletID() const { return appletID; }
  const std::string& getAppletVersion() const { return appletVersion; }
  const std::string& getAppletInstanceID() const { return appletInstanceID; }
  const std::string& getAppletDIR() const { return appletDIR; }

  // Handler maps shared by every manager of the process, keyed by message name.
  static std::map<std::string, TextHandlerMapper::ClassData> mFunctionMapper;
  static std::map<std::string, MessageHandlerMapper::ClassData> mFunctionMessageObjectMapper;
  static std::map<std::string, ProcessMessageManager*> mInstances;

 protected:
  bool isHighDPI = false;
  std::string appletID;
  std::string appletVersion;
  std::string appletInstanceID;
  std::string appletDIR;
  ExternalGatewayBase gateway;
  std::string parentName;
  std::string parentVersion;

 private:
  // Deletes every registered instance and empties the registry.
  static void deleteInstances();
  std::string sendToTarget(const char* targetType, const std::string& targetID,
                           const std::string& targetVersion, const std::string& name,
                           const std::string& xmlData, bool isAsync);
};

// The process-wide manager that receives every message without a registered
// instance; created on first use.
ProcessMessageManager* GetMessageManager();

#endif  // TESSALY_PLUGIN_PROCESS_MESSAGE_MANAGER_H_
