// A private folder for the targets whose input surface is a file; it is
// made on first use and removed when the process ends.
#ifndef TESSALY_FUZZ_SCRATCH_FILES_H_
#define TESSALY_FUZZ_SCRATCH_FILES_H_

#include <string>

namespace fuzzing {

const std::string& scratchFolder();
// Replaces the file `name` (a relative path, folders made as needed) in the
// scratch folder by `content` and returns its full path.
std::string writeScratchFile(const std::string& name, const std::string& content);

}  // namespace fuzzing

#endif  // TESSALY_FUZZ_SCRATCH_FILES_H_
