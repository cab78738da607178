// Test support: the built shared object loaded with dlopen, as a host loads
// it, with its three entry points resolved.
#ifndef TESSALY_TESTING_LOADED_LIBRARY_H_
#define TESSALY_TESTING_LOADED_LIBRARY_H_

#include <string>

#include "include/tessaly_app_bl.h"

namespace testhost {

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

}  // namespace testhost

#endif  // TESSALY_TESTING_LOADED_LIBRARY_H_
