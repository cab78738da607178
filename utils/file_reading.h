// Whole-file reads: the one bounded way the library takes a file's bytes in.
#ifndef TESSALY_UTILS_FILE_READING_H_
#define TESSALY_UTILS_FILE_READING_H_

#include <cstddef>
#include <string>

namespace BriselUtils {
namespace FileUtils {

// The most bytes any read of a whole file takes in. The files the library
// reads whole (configuration and property lists, the texts of its loaders)
// are far smaller; a larger one is refused, never read in part or let grow
// memory without end.
constexpr size_t kMaxFileReadBytes = 64u << 20;

// out = the bytes of the regular file at `path`, all of them, when it holds
// at most `maxBytes` (and at most kMaxFileReadBytes). The file is opened
// without blocking and anything but a regular file (a FIFO, a device, a
// folder, a socket) is refused. False, out unchanged, for that, a missing or
// unreadable file, a larger one, a path that holds a NUL byte (it would name
// another file), or memory that cannot be had.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& out);

// readWholeFile that also says why it failed: on false, error = a short
// description (the system's text for a failed open or read, "not a regular
// file", ...); error is left alone on success.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// readWholeFile of the entry `name` of the folder open as `folder`, that
// entry itself: a symbolic link there is refused, never followed, so that
// whoever may write the folder cannot have another file read in its place.
bool readWholeFileAt(int folder, const std::string& name, size_t maxBytes, std::string& out);

// out = the first min(size, count) bytes of the regular file at `path`, with
// zero bytes where the file turns out shorter than its size said. False, out
// unchanged, for what readWholeFile refuses, and when that many bytes are
// more than kMaxFileReadBytes.
bool readFilePrefix(const std::string& path, size_t count, std::string& out);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_READING_H_
