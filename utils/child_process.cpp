#include "utils/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "utils/no_throw.h"

extern char** environ;

namespace BriselUtils {
namespace ChildProcess {
namespace {

// The status a waiter reports when it lost its program.
constexpr int kLostStatus = 255;

// Everything the program's process needs, made before the fork: after it only
// async-signal-safe calls are allowed, since the host may have other threads.
struct Launch {
  const char* path = nullptr;
  std::vector<char*> argv;
  char** envp = nullptr;
  int output = -1;  // the pipe's write end, or -1 for /dev/null
  int unused = -1;  // the pipe's read end, closed in the children
};

// A copy of this process, as fork makes, that tells its parent about its end
// with `exitSignal` (0: with no signal). A child that reports with no signal
// is not reaped by the kernel when the host ignores SIGCHLD, and the host's
// own waitpid(-1) does not see it; it never runs exec, which would make it an
// ordinary child again. No fork handlers run: the copy calls no library code
// that could need them.
pid_t forkWithExitSignal(int exitSignal) {
  return static_cast<pid_t>(syscall(SYS_clone, static_cast<unsigned long>(exitSignal), nullptr,
                                    nullptr, nullptr, nullptr));
}

// Closes the descriptors from `first` to `last`, both included.
void closeDescriptors(unsigned first, unsigned last) {
  if (first > last) return;
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, last, 0u) == 0) return;
#endif
  struct rlimit limit;
  rlim_t end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? limit.rlim_cur
                   : 65536;
  if (static_cast<rlim_t>(last) < end) end = static_cast<rlim_t>(last) + 1;
  for (rlim_t fd = first; fd < end; ++fd) close(static_cast<int>(fd));
}

void closeDescriptorsFrom(int first) { closeDescriptors(static_cast<unsigned>(first), ~0u); }

// Every descriptor above the standard three but `kept` (-1: none kept).
void closeDescriptorsBut(int kept) {
  if (kept < 3) {
    closeDescriptorsFrom(3);
    return;
  }
  closeDescriptors(3, static_cast<unsigned>(kept) - 1);
  closeDescriptorsFrom(kept + 1);
}

// Blocks every signal of the calling thread for the life of the object. A
// copy made meanwhile starts with them blocked, so that no handler of the
// host runs in it: a copy of the host's state would act a second time (flush
// its buffers, remove its files, answer its peers). The program unblocks
// them once its dispositions are back to the defaults.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &mSaved);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &mSaved, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t mSaved;
};

// An argument vector cannot carry a NUL: the program would read a shorter
// text, which may name another file.
bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool anyHoldsNul(const std::string& program, const std::vector<std::string>& arguments) {
  if (holdsNul(program)) return true;
  for (const std::string& argument : arguments) {
    if (holdsNul(argument)) return true;
  }
  return false;
}

// A descriptor of at least 3, so that setting up 0 to 2 cannot overwrite it.
int aboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  return fcntl(fd, F_DUPFD, 3);
}

[[noreturn]] void execProgram(const Launch& launch) {
  int null = aboveStandard(open("/dev/null", O_RDWR));
  int output = launch.output >= 0 ? aboveStandard(launch.output) : null;
  if (null < 0 || output < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
      dup2(null, STDERR_FILENO) < 0) {
    _exit(127);
  }
  closeDescriptorsFrom(3);
  // A disposition of SIG_IGN survives exec; the program gets the defaults.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(launch.path, launch.argv.data(), launch.envp);
  _exit(127);
}

// The waiting process between the caller and the program: it has its own
// copy of the dispositions, so that SIGCHLD at its default keeps the
// program's status until it is read; it ends with that status.
// It keeps no descriptor of the host but the program's output, so that a
// file, pipe or socket the host closes is not held open by it: its standard
// descriptors are /dev/null too (a host that closed its own may have had a
// socket put on one of those numbers since). It takes no signal while it
// waits (they stay blocked, see AllSignalsBlocked).
[[noreturn]] void waitForProgram(Launch& launch) {
  if (launch.unused >= 0) close(launch.unused);
  const bool piped = launch.output >= 0;
  launch.output = aboveStandard(launch.output);
  const int null = open("/dev/null", O_RDWR);
  if (piped && launch.output < 0) _exit(kLostStatus);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (null < 0 || (fd != null && dup2(null, fd) < 0)) _exit(kLostStatus);
  }
  closeDescriptorsBut(launch.output);
  signal(SIGCHLD, SIG_DFL);
  const pid_t program = forkWithExitSignal(SIGCHLD);
  if (program == 0) execProgram(launch);
  if (launch.output >= 0) close(launch.output);
  if (program < 0) _exit(kLostStatus);
  int status = 0;
  while (waitpid(program, &status, 0) < 0) {
    if (errno != EINTR) _exit(kLostStatus);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : kLostStatus);
}

bool waitForWaiter(pid_t waiter, int& status) {
  while (waitpid(waiter, &status, __WALL) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void prepare(Launch& launch, const std::string& path, const std::vector<std::string>& arguments,
             std::vector<std::string>& storage) {
  storage.reserve(arguments.size() + 1);
  storage.push_back(path);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  for (std::string& text : storage) launch.argv.push_back(text.data());
  launch.argv.push_back(nullptr);
  launch.path = storage[0].c_str();
  launch.envp = environ;
}

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool isExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The program file for `name`: the name itself when it holds a "/", else the
// first executable file of that name in a folder of PATH.
bool findProgram(const std::string& name, std::string& path) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    path = name;
    return isExecutableFile(path);
  }
  const char* searchPath = getenv("PATH");
  const std::string folders =
      searchPath != nullptr && searchPath[0] != '\0' ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (isExecutableFile(candidate)) {
      path = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

// A descriptor that becomes readable once `waiter` (a child not yet
// reaped) has ended; -1 where the system has none.
int endOfProcess(pid_t waiter) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, waiter, 0u));
#else
  (void)waiter;
  return -1;
#endif
}

// Where the system gives no descriptor of the waiter's end, the waiter is
// looked at after the pipe has been quiet this long.
constexpr int kWaiterLookMilliseconds = 20;

// True when `waiter` has ended; it is then reaped, with its status in
// `status` and `reaped` set. An error counts as an end (the caller's wait
// then fails).
bool waiterHasEnded(pid_t waiter, bool& reaped, int& status) {
  for (;;) {
    const pid_t found = waitpid(waiter, &status, WNOHANG | __WALL);
    if (found < 0 && errno == EINTR) continue;
    reaped = found == waiter;
    return found != 0;
  }
}

// Appends what the program writes to `output`; false when it wrote more
// than kMaxChildOutputBytes (or memory ran out, or a read failed). Reading stops once the
// waiter has ended (and so the program) and the pipe holds nothing more, not
// when every holder of the pipe's write end has closed it: a copy of the
// host that another thread forked meanwhile holds it as long as it lives.
// The waiter's end is seen through a descriptor of it, or, where the system
// has none, by looking at the waiter whenever the pipe has been quiet for a
// while; a waiter found ended so is reaped here (`reaped`, `status`).
bool readOutput(int readEnd, pid_t waiter, std::string& output, bool& reaped, int& status) {
  const int ended = endOfProcess(waiter);
  bool programEnded = false;
  bool ok = true;
  char chunk[16384];
  size_t kept = 0;
  for (;;) {
    struct pollfd ready[2] = {{readEnd, POLLIN, 0}, {ended, POLLIN, 0}};
    const bool watched = ended >= 0 && !programEnded;
    // Once the program has ended, only what is in the pipe already.
    const int timeout = programEnded ? 0 : ended >= 0 ? -1 : kWaiterLookMilliseconds;
    const int readyCount = poll(ready, watched ? 2 : 1, timeout);
    if (readyCount < 0 && errno == EINTR) continue;
    if (readyCount < 0) {
      ok = false;
      break;
    }
    if (!programEnded && (watched ? ready[1].revents != 0
                                  : readyCount == 0 && waiterHasEnded(waiter, reaped, status))) {
      programEnded = true;
      continue;
    }
    if (ready[0].revents == 0) {
      if (programEnded) break;
      continue;
    }
    const ssize_t count = ::read(readEnd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    // A read that fails leaves the rest of the output out.
    if (count < 0) ok = false;
    if (count <= 0) break;
    // Closing the pipe early stops a program that goes on writing; the
    // waiter is reaped on every road.
    if (static_cast<size_t>(count) > kMaxChildOutputBytes - kept) {
      ok = false;
      break;
    }
    ok = noThrow(false, [&] {
      output.append(chunk, static_cast<size_t>(count));
      return true;
    });
    if (!ok) break;
    kept += static_cast<size_t>(count);
  }
  if (ended >= 0) close(ended);
  return ok;
}

bool run(const std::string& program, const std::vector<std::string>& arguments,
         std::string* output) {
  if (anyHoldsNul(program, arguments)) return false;
  Launch launch;
  std::vector<std::string> storage;
  prepare(launch, program, arguments, storage);
  if (output != nullptr) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    launch.unused = fds[0];
    launch.output = fds[1];
  }
  int readEnd = launch.unused;
  int writeEnd = launch.output;

  pid_t waiter = -1;
  {
    const AllSignalsBlocked blocked;
    waiter = forkWithExitSignal(0);
    if (waiter == 0) waitForProgram(launch);
  }
  closeIfOpen(writeEnd);
  if (waiter < 0) {
    closeIfOpen(readEnd);
    return false;
  }

  bool reaped = false;
  int status = 0;
  const bool read = output == nullptr || readOutput(readEnd, waiter, *output, reaped, status);
  closeIfOpen(readEnd);

  if (!reaped && !waitForWaiter(waiter, status)) return false;
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool launch(const std::string& program, const std::vector<std::string>& arguments) {
  if (anyHoldsNul(program, arguments)) return false;
  std::string path;
  if (!findProgram(program, path)) return false;
  Launch launch;
  std::vector<std::string> storage;
  prepare(launch, path, arguments, storage);

  // The program is started by a short-lived intermediate and so belongs to
  // whoever adopts orphans, not to the host.
  pid_t intermediate = -1;
  {
    const AllSignalsBlocked blocked;
    intermediate = forkWithExitSignal(0);
    if (intermediate == 0) {
      const pid_t started = forkWithExitSignal(SIGCHLD);
      if (started == 0) execProgram(launch);
      _exit(started < 0 ? 1 : 0);
    }
  }
  if (intermediate < 0) return false;
  int status = 0;
  return waitForWaiter(intermediate, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool runProgram(const std::string& program, const std::vector<std::string>& arguments,
                std::string* output) {
  return noThrow(false, [&] { return run(program, arguments, output); });
}

bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) {
  return noThrow(false, [&] { return launch(program, arguments); });
}

std::string safeOperand(const std::string& operand) {
  if (!operand.empty() && operand[0] == '-') return "./" + operand;
  return operand;
}

}  // namespace ChildProcess
}  // namespace BriselUtils
