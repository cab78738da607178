// The one way the host simulator takes in the files it is given (sessions,
// preferences, dictionaries): the library's bounded whole-file read.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_INPUT_FILE_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_INPUT_FILE_H_

#include <string>

namespace hostsim {

// bytes = the whole regular file at `path`, at most the library's bound on
// whole-file reads. False with error = "<path>: cannot read the <what>:
// <reason>" otherwise (a FIFO, a device or a folder is refused without
// blocking).
bool ReadInputFile(const std::string& path, const char* what, std::string& bytes,
                   std::string& error);

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_INPUT_FILE_H_
