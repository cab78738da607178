#include "tools/hosting/loaded_library.h"

#include <dlfcn.h>

namespace hosting {

bool LoadedLibrary::load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
    return false;
  }
  initialize = reinterpret_cast<int (*)(const char*, const InitializationStructure*)>(
      dlsym(handle, "initialize"));
  processMessage = reinterpret_cast<const char* (*)(const MessageStruct*, FreeOutputFn*)>(
      dlsym(handle, "processMessage"));
  finalize = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "finalize"));
  if (initialize == nullptr || processMessage == nullptr || finalize == nullptr) {
    error = path + " does not export initialize, processMessage and finalize";
    return false;
  }
  return true;
}

}  // namespace hosting
