// The fixture the tests of the file toolkit share: a fresh folder under /tmp
// per test, removed afterwards, with verbs to make and read what is in it.
#ifndef TESSALY_UTILS_FILE_UTILS_TEST_SUPPORT_H_
#define TESSALY_UTILS_FILE_UTILS_TEST_SUPPORT_H_

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/file_utils.h"

namespace BriselUtils {
namespace FileUtils {
namespace testsupport {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : mName(name) {
    const char* old = std::getenv(name);
    mHadOld = old != nullptr;
    if (mHadOld) mOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (mHadOld) {
      setenv(mName, mOld.c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }

 private:
  const char* mName;
  bool mHadOld = false;
  std::string mOld;
};

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : mOld(umask(mask)) {}
  ~ScopedUmask() { umask(mOld); }

 private:
  mode_t mOld;
};

// The second user that tests run as when they run as root.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;
constexpr const char* kNeedsRoot = "needs root to act as a second user (uid 65534)";

// Each test gets a fresh folder under /tmp, removed afterwards.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_utils_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(mRoot, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(mRoot, ignored);
  }

  std::string at(const std::string& relative) const { return mRoot + "/" + relative; }
  void write(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(at(relative)).parent_path());
    std::ofstream(at(relative), std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void makeFolder(const std::string& relative) { fs::create_directories(at(relative)); }
  bool exists(const std::string& relative) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(at(relative), ignored));
  }
  Lines names() const {
    Lines out;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
      out.push_back(entry.path().filename());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  Lines relativeSorted(const Lines& paths) const {
    Lines out;
    for (const std::string& path : paths) {
      out.push_back(path.compare(0, mRoot.size() + 1, mRoot + "/") == 0
                        ? path.substr(mRoot.size() + 1)
                        : "outside:" + path);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // As root, gives the test's folder and everything in it to kOtherUser,
  // for asOrdinaryUser; as anyone else, does nothing.
  void handToOtherUser() {
    if (geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(mRoot)) {
      EXPECT_EQ(lchown(entry.path().c_str(), kOtherUser, kOtherGroup), 0) << entry.path();
    }
    EXPECT_EQ(chown(mRoot.c_str(), kOtherUser, kOtherGroup), 0);
  }

  // Runs `body` as a user whom permissions bind and returns its text: as
  // root, in a child process switched to kOtherUser; as anyone else, here.
  // The child reports only through the text (a check in it would not
  // reach the test).
  std::string asOrdinaryUser(const std::function<std::string()>& body) {
    if (geteuid() != 0) return body();
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      std::string text = "could not switch to the second user";
      if (setgroups(0, nullptr) == 0 && setgid(kOtherGroup) == 0 && setuid(kOtherUser) == 0) {
        text = body();
      }
      const char* bytes = text.data();
      size_t left = text.size();
      while (left > 0) {
        const ssize_t n = ::write(fds[1], bytes, left);
        if (n <= 0) break;
        bytes += n;
        left -= static_cast<size_t>(n);
      }
      _exit(0);
    }
    close(fds[1]);
    std::string text;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
      text.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not end well";
    return text;
  }

  std::string mRoot;
  testhost::RecordingLogger mLog;
};

}  // namespace testsupport
}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_UTILS_TEST_SUPPORT_H_
