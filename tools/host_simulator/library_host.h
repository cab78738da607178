// Plays the host for one loaded TessalyAppBL shared object: resolves its
// entry points with dlsym, hands it a table whose send and log functions are
// this host's, answers every request from the peers, and keeps the account of
// every reply buffer handed out and every answer freed.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_LIBRARY_HOST_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_LIBRARY_HOST_H_

#include <map>
#include <string>

#include "include/tessaly_app_bl.h"
#include "tools/host_simulator/exchange.h"
#include "tools/host_simulator/peers.h"
#include "tools/host_simulator/secret_mask.h"
#include "tools/host_simulator/trace.h"
#include "tools/hosting/loaded_library.h"

namespace hostsim {

class LibraryHost {
 public:
  // Becomes the process's one host; all references must outlive it.
  LibraryHost(Peers& peers, Trace& trace, SecretMasker& masker);
  ~LibraryHost();
  LibraryHost(const LibraryHost&) = delete;
  LibraryHost& operator=(const LibraryHost&) = delete;

  // dlopens `path` and resolves initialize, processMessage and finalize.
  // False with `error` when the file cannot be loaded or lacks one of them.
  bool load(const std::string& path, std::string& error);

  // The step that later records belong to (0 initialize, 1..n, n + 1 finalize).
  void setStep(int step) { currentStep = step; }

  int initialize(const std::string& startupArguments);
  // Delivers one message and records the answer, freeing it as the slot says.
  std::string deliver(const HostMessage& message);
  int finalize(const std::string& text);

  // Records every reply buffer the library never freed as a fault; call once
  // after finalize.
  void closeAccount();

  const Exchange& exchange() const { return record; }

 private:
  static const char* HostSend(const MessageStruct* message, FreeOutputFn* freeSlot);
  static void HostLog(int level, const char* module, const char* component, const char* field1,
                      const char* field2, const char* format, ...);
  static bool HostFree(const void* text);

  const char* send(const MessageStruct* message, FreeOutputFn* freeSlot);
  bool release(const void* text);

  static LibraryHost* sCurrent;

  Peers& peers;
  Trace& trace;
  SecretMasker& masker;
  hosting::LoadedLibrary library;
  InitializationStructure table{};
  int currentStep = 0;
  Exchange record;
  // Reply buffers handed out and not yet freed, with what they answered.
  std::map<const void*, std::string> outstanding;
  // Buffers freed once, to tell a second free from a stray pointer.
  std::map<const void*, std::string> released;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_LIBRARY_HOST_H_
