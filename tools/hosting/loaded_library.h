// The built shared object loaded with dlopen, as a host loads it, with its
// three entry points resolved. Shared by the test host and the host simulator.
#ifndef TESSALY_TOOLS_HOSTING_LOADED_LIBRARY_H_
#define TESSALY_TOOLS_HOSTING_LOADED_LIBRARY_H_

#include <string>

#include "include/tessaly_app_bl.h"

namespace hosting {

class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  // Leaves the library loaded: its processor lives until the process ends.
  ~LoadedLibrary() = default;
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // Loads `path` and resolves initialize, processMessage and finalize; false
  // with `error` when the file cannot be loaded or lacks one of them.
  bool load(const std::string& path, std::string& error);

  int (*initialize)(const char*, const InitializationStructure*) = nullptr;
  const char* (*processMessage)(const MessageStruct*, FreeOutputFn*) = nullptr;
  int (*finalize)(const char*) = nullptr;
};

}  // namespace hosting

#endif  // TESSALY_TOOLS_HOSTING_LOADED_LIBRARY_H_
