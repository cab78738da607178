// The one way the library starts other programs. A program runs from its
// path with an argument vector (no shell), its standard input and error on
// /dev/null, its standard output on /dev/null or on a pipe the caller reads,
// no other descriptor of the process, the default disposition of every
// signal and no signal blocked. No handler of the host runs in any process
// made on the way, and the process that waits for the program holds none of
// the host's descriptors (its standard ones are /dev/null too). Its exit
// status reaches the caller whatever the host does with SIGCHLD: ignoring it, or reaping every
// child from its own handler. A program path or argument that holds a NUL byte (the program would
// read a shorter text) is refused: nothing runs. Nothing here throws.
#ifndef TESSALY_UTILS_CHILD_PROCESS_H_
#define TESSALY_UTILS_CHILD_PROCESS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace BriselUtils {
namespace ChildProcess {

// A run keeps at most this many bytes of the program's standard output; a
// program that writes more fails the run (its output is no answer to read).
constexpr size_t kMaxChildOutputBytes = 16u << 20;

// Runs the program at `program` (a path; not searched for) with `arguments`
// and waits for it. With `output`, its standard output is appended there:
// read until the program has ended and the pipe holds nothing more, so that
// no other holder of the pipe (a process that another thread of the host
// forked meanwhile, or one the program left running) keeps the run going.
// True when it ran and exited with status 0 (and, with `output`, wrote at
// most kMaxChildOutputBytes, all of which was read).
bool runProgram(const std::string& program, const std::vector<std::string>& arguments,
                std::string* output);

// Starts `program` (searched on PATH when the name holds no "/") with
// `arguments` and returns without waiting for it; the program is not the
// caller's child, so it leaves no zombie behind. True when it was started
// (its own result is not known).
bool launchDetached(const std::string& program, const std::vector<std::string>& arguments);

// `operand` as a program must receive it to read it as an operand and not as
// an option: a relative path beginning with "-" gets "./" in front; anything
// else is returned as it is.
std::string safeOperand(const std::string& operand);

}  // namespace ChildProcess
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_CHILD_PROCESS_H_
