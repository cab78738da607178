#include "tools/host_simulator/input_file.h"

#include "utils/file_reading.h"

namespace hostsim {

bool ReadInputFile(const std::string& path, const char* what, std::string& bytes,
                   std::string& error) {
  std::string readError;
  if (BriselUtils::FileUtils::readWholeFile(path, BriselUtils::FileUtils::kMaxFileReadBytes, bytes,
                                            readError)) {
    return true;
  }
  error = path + ": cannot read the " + what + ": " + readError;
  return false;
}

}  // namespace hostsim
