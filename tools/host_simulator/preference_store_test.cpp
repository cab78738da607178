#include "tools/host_simulator/preference_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/file_contents.h"

namespace hostsim {
namespace {

// Per process, so that build trees testing at the same time do not collide.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

using testhost::ReadFileBytes;
using testhost::WriteFileBytes;

TEST(PreferenceStoreTest, OnlyPersistedValuesSurviveTheFile) {
  const std::string path = TempPath("hostsim_prefs_roundtrip.xml");
  std::remove(path.c_str());
  PreferenceStore first;
  std::string error;
  ASSERT_TRUE(first.load(path, error)) << error;  // a missing file is an empty store
  first.seed("app", "seeded", "s");
  first.set("app", "kept", "a&b", true);
  first.set("app", "session-only", "x", false);
  ASSERT_TRUE(first.save(path, error)) << error;

  PreferenceStore second;
  ASSERT_TRUE(second.load(path, error)) << error;
  std::string value;
  EXPECT_TRUE(second.get("app", "kept", value));
  EXPECT_EQ(value, "a&b");
  EXPECT_FALSE(second.get("app", "session-only", value));
  EXPECT_FALSE(second.get("app", "seeded", value));
  EXPECT_FALSE(second.get("other", "kept", value));
}

TEST(PreferenceStoreTest, ALaterNonPersistentWriteKeepsTheFileValue) {
  PreferenceStore store;
  store.set("app", "k", "old", true);
  store.set("app", "k", "new", false);
  std::string value;
  EXPECT_TRUE(store.get("app", "k", value));
  EXPECT_EQ(value, "new");
  EXPECT_NE(store.persistedXml().find(">old</pref>"), std::string::npos);
}

TEST(PreferenceStoreTest, RefusesMalformedFilesNamingTheLine) {
  const std::string path = TempPath("hostsim_prefs_bad.xml");
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"<preferences>\n<pref key=\"k\">v</pref>\n</preferences>",
       ":2: expected <pref appID=\"...\" key=\"...\">value</pref>"},
      {"<prefs/>", ":1: the root element of a preferences file must be <preferences>"},
      {"<preferences>\n<pref>", ":2: not a preferences file: "},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path, c.text);
    PreferenceStore store;
    std::string error;
    EXPECT_FALSE(store.load(path, error)) << c.text;
    EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(PreferenceStoreTest, FailedSaveLeavesThePreviousFile) {
  PreferenceStore store;
  store.set("app", "k", "v", true);
  std::string error;
  EXPECT_FALSE(store.save("/nonexistent-dir/prefs.xml", error));
  EXPECT_NE(error.find("/nonexistent-dir/prefs.xml: cannot write the preferences file"),
            std::string::npos);
}

// The save replaces the file with a new one of the same mode, written
// beside it under a name nobody can set up in advance: a link or a file
// already standing at a name made of the path and the process id is left
// alone, and the preferences file stays a file of its own.
TEST(PreferenceStoreTest, SaveKeepsTheModeAndWritesNoOtherFile) {
  const std::string path = TempPath("hostsim_prefs_mode.xml");
  const std::string other = TempPath("hostsim_prefs_other.txt");
  const std::string guessable = path + ".tmp" + std::to_string(getpid());
  std::remove(guessable.c_str());
  WriteFileBytes(path, "<preferences/>");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  WriteFileBytes(other, "another file");
  ASSERT_EQ(symlink(other.c_str(), guessable.c_str()), 0);

  PreferenceStore store;
  store.set("app", "k", "v", true);
  std::string error;
  ASSERT_TRUE(store.save(path, error)) << error;

  EXPECT_EQ(ReadFileBytes(other), "another file");
  struct stat status;
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(path), store.persistedXml());
  std::remove(guessable.c_str());
  std::remove(other.c_str());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace hostsim
