#include "plugin/process_message_output.h"

#include <cstdlib>
#include <cstring>

namespace {
const char kEmptyAnswer[] = "";
}

const char* ProcessMessageOutput::GetOutput(FreeOutputFn* slot) const {
  *slot = nullptr;
  if (staticOutput != nullptr) return staticOutput;
  if (output.empty()) return kEmptyAnswer;
  // The host frees with the function we hand back, so the C allocator is used.
  char* buffer = static_cast<char*>(std::malloc(output.size() + 1));
  if (buffer == nullptr) return kEmptyAnswer;
  std::memcpy(buffer, output.c_str(), output.size() + 1);
  *slot = &ProcessMessageOutput::FreeOutput;
  return buffer;
}

bool ProcessMessageOutput::HasOutputData() const {
  if (staticOutput != nullptr && staticOutput[0] != '\0') return true;
  return !output.empty();
}

std::string ProcessMessageOutput::GetOutputStr() const {
  if (staticOutput != nullptr && staticOutput[0] != '\0') return staticOutput;
  return output;
}

bool ProcessMessageOutput::FreeOutput(const void* buffer) {
  std::free(const_cast<void*>(buffer));
  return true;
}
