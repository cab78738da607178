#include "utils/child_process.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"

namespace {

// Runs once right after the next pipe is made, when a case arms it.
std::function<void()> gAfterPipeMade;

// The read end of the last pipe made, and whether a case has every read of
// it fail (as a read error would end it).
int gLastPipeReadEnd = -1;
bool gPipeReadsFail = false;

// While a case sets it, the system seems to have no descriptors of
// processes (a kernel before 5.3, or a filter that refuses the call).
bool gNoProcessDescriptors = false;

}  // namespace

// A stand-in for the C library's syscall (exported, so that the library's
// calls come here): with gNoProcessDescriptors, pidfd_open fails as where
// the system lacks it; every other call goes through as it came.
extern "C" __attribute__((visibility("default"))) long syscall(long number, ...) {
  static const auto real = reinterpret_cast<long (*)(long, ...)>(dlsym(RTLD_NEXT, "syscall"));
#ifdef SYS_pidfd_open
  if (gNoProcessDescriptors && number == SYS_pidfd_open) {
    errno = ENOSYS;
    return -1;
  }
#endif
  // Six words go on, as many as any call takes; a call looks only at the
  // arguments it has.
  va_list arguments;
  va_start(arguments, number);
  long values[6];
  for (long& value : values) value = va_arg(arguments, long);
  va_end(arguments);
  return real(number, values[0], values[1], values[2], values[3], values[4], values[5]);
}

// A stand-in for the C library's pipe2 (exported, so that the library's
// calls come here): the moment a run has made its output pipe is the moment
// another thread of the host may fork.
extern "C" __attribute__((visibility("default"))) int pipe2(int fds[2], int flags) {
  static const auto real = reinterpret_cast<int (*)(int*, int)>(dlsym(RTLD_NEXT, "pipe2"));
  const int result = real(fds, flags);
  if (result == 0) gLastPipeReadEnd = fds[0];
  if (result == 0 && gAfterPipeMade) {
    const std::function<void()> change = std::move(gAfterPipeMade);
    gAfterPipeMade = nullptr;
    change();
  }
  return result;
}

// A stand-in for the C library's read: with gPipeReadsFail, a read of the
// last pipe's read end fails.
extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real =
      reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  if (gPipeReadsFail && fd == gLastPipeReadEnd) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, count);
}

namespace BriselUtils {
namespace ChildProcess {
namespace {

using testhost::ReadFileBytes;

// Sets the disposition of SIGCHLD for the life of the object and puts the
// previous one back afterwards, whatever the test does in between.
class ScopedChildSignal {
 public:
  explicit ScopedChildSignal(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &action, &mSaved);
  }
  ~ScopedChildSignal() { sigaction(SIGCHLD, &mSaved, nullptr); }

 private:
  struct sigaction mSaved;
};

// A host that reaps every child it is told about.
void reapEveryChild(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

// The write end of a pipe that the host's signal handler below writes to.
int gHandlerPipe = -1;

void hostHandler(int) {
  const int saved = errno;
  const char byte = 'h';
  if (write(gHandlerPipe, &byte, 1) < 0) {
  }
  errno = saved;
}

// Programs are shell scripts written into a fresh folder per test.
class ChildProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/child_process_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

  std::string script(const std::string& name, const std::string& body) {
    const std::string path = mDir + "/" + name;
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\nd='" << mDir << "'\n" << body;
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
  }

  // Waits until the detached program has written `path` (it is nobody's
  // child here, so there is nothing to wait for but its work).
  bool appears(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
      if (access(path.c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string mDir;
};

TEST_F(ChildProcessTest, RunSucceedsExactlyOnExitStatusZero) {
  struct Case {
    const char* body;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"exit 0\n", true},      {"exit 1\n", false},        {"exit 255\n", false},
      {"kill -9 $$\n", false}, {"kill -PIPE $$\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runProgram(script("tool", c.body), {}, nullptr), c.expected) << c.body;
  }
  EXPECT_FALSE(runProgram(mDir + "/missing", {}, nullptr));
  EXPECT_FALSE(runProgram(mDir, {}, nullptr));
}

TEST_F(ChildProcessTest, RunPassesArgumentsWithoutAShell) {
  const std::string tool = script("tool", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  std::string output = "kept:";
  EXPECT_TRUE(runProgram(tool, {"a b", "$(touch $d/oops)", "", "-x"}, &output));
  EXPECT_EQ(output, "kept:[a b][$(touch $d/oops)][][-x]");
  EXPECT_NE(access((mDir + "/oops").c_str(), F_OK), 0);
}

// A read of the program's output that fails leaves the rest of it out: the
// run fails instead of answering with what it has.
TEST_F(ChildProcessTest, RunFailsWhenItsOutputCannotBeRead) {
  gPipeReadsFail = true;
  std::string output;
  const bool ran = runProgram("/bin/echo", {"hello"}, &output);
  gPipeReadsFail = false;
  EXPECT_FALSE(ran);
  EXPECT_TRUE(runProgram("/bin/echo", {"hello"}, &output));
  EXPECT_EQ(output, "hello\n");
}

TEST_F(ChildProcessTest, RunRefusesOutputPastItsLimit) {
  std::string output;
  const std::string tool =
      script("tool", "head -c " + std::to_string(kMaxChildOutputBytes + 1) + " /dev/zero\n");
  EXPECT_FALSE(runProgram(tool, {}, &output));
  EXPECT_LE(output.size(), kMaxChildOutputBytes);
  // A program that never stops writing is stopped by the closed pipe.
  EXPECT_FALSE(runProgram(script("endless", "exec cat /dev/zero\n"), {}, &output));

  output.clear();
  EXPECT_TRUE(runProgram(
      script("exact", "head -c " + std::to_string(kMaxChildOutputBytes) + " /dev/zero\n"), {},
      &output));
  EXPECT_EQ(output.size(), kMaxChildOutputBytes);
}

// The host may ignore SIGCHLD (the kernel then reaps children at once) or
// reap every child in its own handler: the status still reaches the caller.
TEST_F(ChildProcessTest, StatusSurvivesTheHostsChildSignalHandling) {
  const std::string succeeds = script("succeeds", "echo out\nexit 0\n");
  const std::string fails = script("fails", "sleep 0.1\nexit 3\n");
  for (void (*handler)(int) : {SIG_IGN, reapEveryChild, SIG_DFL}) {
    ScopedChildSignal disposition(handler);
    std::string output;
    EXPECT_TRUE(runProgram(succeeds, {}, &output));
    EXPECT_EQ(output, "out\n");
    EXPECT_FALSE(runProgram(fails, {}, nullptr));
    EXPECT_FALSE(runProgram(fails, {}, &output));
  }
  // Nothing of the runs is left to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ChildProcessTest, ProgramGetsNoDescriptorsSignalsOrMaskOfTheHost) {
  const int stray = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(stray, 3);
  ScopedChildSignal ignored(SIG_IGN);
  void (*savedPipe)(int) = signal(SIGPIPE, SIG_IGN);
  sigset_t blocked;
  sigset_t savedMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &savedMask);

  const std::string tool =
      script("tool", "[ -e /proc/$$/fd/" + std::to_string(stray) +
                         " ] && echo leaked\n"
                         "readlink /proc/$$/fd/0 /proc/$$/fd/2\n"
                         // Builtins only: the shell blocks signals while it forks.
                         "while read -r line; do case \"$line\" in Sig[IB]*) "
                         "echo \"$line\";; esac; done < /proc/$$/status\n");
  std::string output;
  const bool ran = runProgram(tool, {}, &output);

  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  signal(SIGPIPE, savedPipe);
  close(stray);
  EXPECT_TRUE(ran);
  EXPECT_EQ(output.find("leaked"), std::string::npos) << output;
  EXPECT_NE(output.find("/dev/null\n/dev/null\n"), std::string::npos) << output;
  EXPECT_NE(output.find("SigIgn:\t0000000000000000\n"), std::string::npos) << output;
  EXPECT_NE(output.find("SigBlk:\t0000000000000000\n"), std::string::npos) << output;
}

// Between the host and the program stands a copy of the host that waits for
// the program: it must hold none of the host's files open (a pipe the host
// closes would not end) and must not run the host's signal handlers.
TEST_F(ChildProcessTest, WaiterHoldsNoHostDescriptorAndRunsNoHostHandler) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // deliberately without close-on-exec
  gHandlerPipe = fds[1];
  struct sigaction action = {};
  action.sa_handler = hostHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction saved;
  sigaction(SIGUSR1, &action, &saved);

  const std::string tool =
      script("tool", "[ -e /proc/$PPID/fd/" + std::to_string(fds[0]) + " ] && echo leaked\n" +
                         "[ -e /proc/$PPID/fd/" + std::to_string(fds[1]) + " ] && echo leaked\n" +
                         "kill -USR1 $PPID\nexit 0\n");
  std::string output;
  const bool ran = runProgram(tool, {}, &output);

  sigaction(SIGUSR1, &saved, nullptr);
  close(fds[1]);
  char byte = 0;
  const ssize_t handled = read(fds[0], &byte, 1);
  close(fds[0]);
  EXPECT_TRUE(ran);
  EXPECT_EQ(output, "");
  EXPECT_EQ(handled, 0) << "the host's handler ran in a copy of the host";
}

// A host that closed its standard descriptors may have had a socket or a
// pipe put on one of those numbers since: the waiter must not hold it open
// (the peer would see its end only when the tool ends).
TEST_F(ChildProcessTest, WaiterHoldsNoneOfTheHostsStandardDescriptors) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(fds[1], STDIN_FILENO), STDIN_FILENO);
  close(fds[1]);
  const std::string tool =
      script("tool", "readlink /proc/$PPID/fd/0 /proc/$PPID/fd/1 /proc/$PPID/fd/2\n");
  std::string output;
  const bool ran = runProgram(tool, {}, &output);
  dup2(saved, STDIN_FILENO);
  close(saved);
  // The host's copy is closed: nothing else holds the pipe.
  char byte = 0;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
  close(fds[0]);
  EXPECT_TRUE(ran);
  EXPECT_EQ(output, "/dev/null\n/dev/null\n/dev/null\n");
}

// Another thread of the host forks while a run has its output pipe open:
// the copy holds the pipe's write end for as long as it lives. The run ends
// when the program has ended and its output is read, not when that copy
// ends, also where the system gives no descriptor of a process to see the
// end by.
TEST_F(ChildProcessTest, RunEndsWithTheProgramNotWithAnotherHolderOfItsPipe) {
  const struct {
    const char* label;
    bool noProcessDescriptors;
  } cases[] = {
      {"with a descriptor of the waiter", false},
      {"without one", true},
  };
  for (const auto& c : cases) {
    pid_t sleeper = -1;
    gAfterPipeMade = [&sleeper] {
      std::thread other([&sleeper] {
        sleeper = fork();
        if (sleeper == 0) {
          struct timespec nap = {2, 0};
          nanosleep(&nap, nullptr);
          _exit(0);
        }
      });
      other.join();
    };
    gNoProcessDescriptors = c.noProcessDescriptors;
    std::string output;
    EXPECT_TRUE(runProgram("/bin/echo", {"hello"}, &output)) << c.label;
    gNoProcessDescriptors = false;
    EXPECT_FALSE(gAfterPipeMade) << c.label << ": the run made no pipe";
    ASSERT_GT(sleeper, 0) << c.label;
    // The copy still lives: the run did not wait for it.
    EXPECT_EQ(waitpid(sleeper, nullptr, WNOHANG), 0) << c.label;
    EXPECT_EQ(output, "hello\n") << c.label;
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
  }
}

// An argument vector ends each text at its first NUL: the program would get
// a shorter text, perhaps another file's name.
TEST_F(ChildProcessTest, TextsHoldingNulAreRefusedAndNothingRuns) {
  using namespace std::string_literals;
  const std::string tool = script("tool", ": > \"$d/ran\"\n");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {tool, {"image.dmg\0-force"s}},
      {tool, {"a", "\0"s}},
      {tool + "\0ignored"s, {}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(runProgram(c.program, c.arguments, nullptr)) << c.arguments.size();
    EXPECT_FALSE(launchDetached(c.program, c.arguments)) << c.arguments.size();
  }
  // A detached program would have had time to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(access((mDir + "/ran").c_str(), F_OK), 0);
  EXPECT_TRUE(runProgram(tool, {"a"}, nullptr));
  EXPECT_EQ(access((mDir + "/ran").c_str(), F_OK), 0);
}

TEST_F(ChildProcessTest, DetachedLaunchLeavesNoChildBehind) {
  const std::string tool = script("tool",
                                  "sleep 0.2\n"
                                  "if [ -e /proc/$$/fd/$2 ]; then echo leaked > \"$d/fds\"; fi\n"
                                  "printf '%s' \"$1\" > \"$d/arg\"\n"
                                  "mv \"$d/arg\" \"$d/done\"\n");
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  for (void (*handler)(int) : {SIG_DFL, SIG_IGN}) {
    ScopedChildSignal disposition(handler);
    unlink((mDir + "/done").c_str());
    EXPECT_TRUE(launchDetached(tool, {"-argument", std::to_string(stray)}));
    // The program is still running, and is not this process's child.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG | __WALL), -1);
    EXPECT_EQ(errno, ECHILD);
    ASSERT_TRUE(appears(mDir + "/done"));
    EXPECT_EQ(ReadFileBytes(mDir + "/done"), "-argument");
    EXPECT_NE(access((mDir + "/fds").c_str(), F_OK), 0);
  }
  close(stray);
  EXPECT_FALSE(launchDetached(mDir + "/missing", {}));
  EXPECT_FALSE(launchDetached("no-such-program-anywhere", {}));
}

TEST_F(ChildProcessTest, DetachedLaunchSearchesPath) {
  // The program runs with that PATH too: only builtins here.
  script("on-path", ": > \"$d/ran\"\n");
  const char* saved = getenv("PATH");
  const std::string savedPath = saved != nullptr ? saved : "";
  setenv("PATH", ("/nonexistent:" + mDir).c_str(), 1);
  const bool launched = launchDetached("on-path", {});
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(launched);
  EXPECT_TRUE(appears(mDir + "/ran"));
}

TEST(SafeOperandTest, KeepsOperandsFromReadingAsOptions) {
  struct Case {
    const char* operand;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"-image.dmg", "./-image.dmg"}, {"--", "./--"},   {"-", "./-"}, {"image.dmg", "image.dmg"},
      {"/abs/-x", "/abs/-x"},         {"./-x", "./-x"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(safeOperand(c.operand), c.expected) << c.operand;
}

}  // namespace
}  // namespace ChildProcess
}  // namespace BriselUtils
