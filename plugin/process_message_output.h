// A message handler's answer and the way it is handed to the host.
#ifndef TESSALY_PLUGIN_PROCESS_MESSAGE_OUTPUT_H_
#define TESSALY_PLUGIN_PROCESS_MESSAGE_OUTPUT_H_

#include <string>

#include "include/tessaly_app_bl.h"

// Either a constant text (a literal that outlives every use) or a built text.
// A non-null constant takes precedence over the built text. Copies share the
// constant pointer.
class ProcessMessageOutput {
 public:
  ProcessMessageOutput() = default;
  // A constant answer such as "Success"; the pointer is kept, not the text.
  ProcessMessageOutput(const char* constantText) : staticOutput(constantText) {}
  // A built answer; the text is copied.
  ProcessMessageOutput(const std::string& builtText) : output(builtText) {}

  // The answer as the host receives it. Sets *slot to null, then: the
  // constant text (even when empty), or the constant empty text when nothing
  // was built, or a heap copy of the built text with FreeOutput stored in
  // *slot. A failed allocation gives the constant empty text.
  const char* GetOutput(FreeOutputFn* slot) const;

  // True when the constant text is set and not empty, or else when the built
  // text is not empty.
  bool HasOutputData() const;
  // The constant text when it is set and not empty, else the built text.
  std::string GetOutputStr() const;

  // Frees a buffer made by GetOutput; null is ignored. Always true.
  static bool FreeOutput(const void* buffer);

 private:
  std::string output;
  const char* staticOutput = nullptr;
};

#endif  // TESSALY_PLUGIN_PROCESS_MESSAGE_OUTPUT_H_
