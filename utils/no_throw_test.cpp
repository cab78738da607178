// The helpers that promise a result and never an exception (the file, tool,
// property-list, folder, locale and encoding helpers), run with memory
// running out at every allocation they make in turn. This program replaces
// the global allocation functions: once a case opens its window, the n-th
// allocation and every one after it fail, for n = 0, 1, ... until a run needs
// fewer. No call may throw, and what it leaves behind must be what its
// contract allows on failure: out-parameters unchanged, files whole.
#include "utils/no_throw.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "utils/child_process.h"
#include "utils/file_reading.h"
#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"
#include "utils/known_folders.h"
#include "utils/macho_image_test_support.h"
#include "utils/os_locale.h"
#include "utils/property_list.h"
#include "utils/string_encodings.h"
#include "utils/system_tools.h"

namespace {

// Allocations left before they start to fail; negative: none fails.
std::atomic<long> gAllocationsLeft{-1};
// Set when an allocation has been refused. An attempt that leaves it false had all the memory it
// asked for, which is how the loop below knows it is done.
std::atomic<bool> gFailureHit{false};

// Counts down to zero and stays there: with 2 left, two requests succeed and the third and all
// later ones get null. A negative count is not touched, so outside a window nothing fails.
void* allocate(std::size_t size) noexcept {
  const long left = gAllocationsLeft.load();
  if (left == 0) {
    gFailureHit = true;
    return nullptr;
  }
  if (left > 0) gAllocationsLeft = left - 1;
  // malloc may answer null for zero bytes, which the callers would take for a failed allocation,
  // so a request for nothing asks for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// The throwing and the nothrow forms share one count, so code that asks with std::nothrow meets
// the same failures and has to handle the null. Memory taken straight from malloc is not counted.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// Every block above comes from malloc, so each form of delete must give it back with free. The
// sized forms have no use for the size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace BriselUtils {
namespace FileUtils {
namespace {

using testsupport::FileUtilsTest;
using testsupport::Lines;
using testsupport::MachOImage;
using testsupport::ScopedEnv;
using testsupport::fs::directory_iterator;

// A call made with allocations failing; `setUp` runs before each attempt and
// `held` after it, both with memory to spare: `held` gets the call's result
// and says whether what the call left is what its contract allows.
struct Case {
  std::string name;
  std::function<void()> setUp;
  // Runs inside the window, so the lambda should allocate nothing of its own: a std::bad_alloc
  // raised while it builds an argument would be reported as thrown by the helper. That is why the
  // tests below build paths and long texts beforehand and capture them.
  std::function<bool()> call;
  // Its argument is the call's result. A check that demands true whatever the attempt states that
  // the call must succeed even when it is refused memory.
  std::function<bool(bool)> held;
};

// No helper here needs anywhere near this many allocations.
constexpr long kMostAllocations = 20000;

// Attempt n lets n allocations through and refuses the rest. For a call that needs three, attempts
// 0, 1 and 2 each meet a refusal, and attempt 3 leaves gFailureHit false and ends the loop. The
// last attempt is therefore an undisturbed run, in which `held` sees the ordinary result.
void runUnderEveryFailure(const Case& c) {
  for (long n = 0;; ++n) {
    if (c.setUp) c.setUp();
    bool result = false;
    bool threw = false;
    gFailureHit = false;
    // Opened as the last step before the call and closed right after it, on the throwing path too.
    // Test messages, setUp and held allocate, and inside the window they would use up the count or
    // fail themselves.
    gAllocationsLeft = n;
    try {
      result = c.call();
    } catch (...) {
      threw = true;
    }
    gAllocationsLeft = -1;
    const bool failed = gFailureHit;
    EXPECT_FALSE(threw) << c.name << ": threw with allocation " << n << " failing";
    if (c.held) {
      EXPECT_TRUE(c.held(result)) << c.name << ": allocation " << n << " failing";
    }
    // Ends after the first undisturbed run, or at the first broken expectation, so that one cause
    // is not reported again for every later n.
    if (!failed || threw || ::testing::Test::HasFailure()) break;
    // Reached only if attempts 0 to 20000 all met a refusal. Without this bound, a call whose need
    // for memory never ends would keep the loop running for good.
    if (n == kMostAllocations) {
      ADD_FAILURE() << c.name << " still allocates after " << n << " allocations";
      break;
    }
  }
}

// 39 characters, more than the small-string buffers of the common standard libraries hold, so a
// copy of it has to allocate and gives the failing attempts something to hit.
const std::string kLong = "/a/folder/name/long/enough/for/the/heap";

class NoThrowTest : public FileUtilsTest {
 protected:
  void SetUp() override {
    FileUtilsTest::SetUp();
    // Built here and not as a plain member, so that it comes after the base fixture's own setup.
    // It lasts as long as the fixture object.
    mOpener = std::make_unique<ScopedEnv>("BRISEL_FILEUTILS_OPENER", "/bin/true");
  }
  // HasFailure stays true for the rest of the test once an expectation breaks, and the loop above
  // stops on it. Later cases would get a single attempt each, so they are not started.
  void runAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      runUnderEveryFailure(c);
      if (HasFailure()) return;
    }
  }
  std::unique_ptr<ScopedEnv> mOpener;
};

TEST_F(NoThrowTest, PathTextsFailWithTheirPathsUnchanged) {
  std::string path;
  std::string out;
  const std::string component = "a/component/long/enough/for/the/heap";
  // Holds each thing the conversion has to resolve: backslashes become slashes, the dot goes,
  // folder and the two dots after it cancel out, the doubled separator becomes one and the last is
  // cut. The result is /a/name/long/enough/for/the/heap.
  const std::string messy = "\\a\\.\\folder\\..\\name\\\\long\\enough\\for\\the\\heap\\";
  const std::string file = kLong + "/file-name-long-enough";
  const std::string dotted = kLong + "/./x/..";
  // Resolves to mRoot itself. On failure the check accepts either the old text of out or this
  // unresolved input.
  const std::string root = mRoot + "/./";
  // Most of these may fail if they leave their text as it was. RemoveSeparatorAtEnd has to succeed
  // on every attempt, since cutting characters off the end of a string needs no memory.
  const std::vector<Case> cases = {
      {"AppendPath", [&] { path = kLong; }, [&] { return AppendPath(path, component, nullptr); },
       [&](bool ok) { return ok ? path == kLong + "/" + component : path == kLong; }},
      {"GetFileNameFromPath", [&] { out = "unchanged"; },
       [&] { return GetFileNameFromPath(file, out, nullptr); },
       [&](bool ok) { return ok ? out == "file-name-long-enough" : out == "unchanged"; }},
      {"GetParentDirectory", [&] { path = kLong + "/child"; },
       [&] { return GetParentDirectory(path); },
       [&](bool ok) { return path == (ok ? kLong : kLong + "/child"); }},
      {"RemoveSeparatorAtEnd", [&] { path = kLong + "///"; },
       [&] { return RemoveSeparatorAtEnd(path); }, [&](bool ok) { return ok && path == kLong; }},
      {"ConvertPathToOSPath", [&] { path = messy; }, [&] { return ConvertPathToOSPath(path); },
       [&](bool ok) { return ok ? path == "/a/name/long/enough/for/the/heap" : path == messy; }},
      {"StandardizePath", [&] { out.clear(); },
       [&] {
         // StandardizePath returns the path and no success flag, so the lambda reports a fixed
         // true and the check looks only at the text: the whole result, or empty when memory ran
         // out.
         out = StandardizePath(dotted);
         return true;
       },
       [&](bool) { return out == kLong || out.empty(); }},
      {"getAbsoluteFilePath", [&] { out = "unchanged"; },
       [&] { return getAbsoluteFilePath(root, out); },
       [&](bool ok) { return ok ? out == mRoot : out == "unchanged" || out == root; }},
  };
  runAll(cases);
}

TEST_F(NoThrowTest, QueriesAndListingsAnswerOrFail) {
  const std::string pFolderTwoXml = at("folder/two.xml");
  const std::string pFolder = at("folder");
  // Neither of the last two components exists, so the volume has to be found from a folder further
  // up.
  const std::string pFolderMissingDeeper = at("folder/missing/deeper");
  // Gives the folder three entries at all depths: sub, sub/one.xml and two.xml, two of them with
  // the xml extension. The listings must return true on every attempt but may come back short,
  // hence the upper limits of 3 and 2 below.
  write("folder/sub/one.xml", "1");
  write("folder/two.xml", "2");
  std::string out;
  std::vector<std::string> paths;
  uint64_t size = 0;
  bool isDirectory = false;
  const std::vector<Case> cases = {
      {"PathExists", nullptr, [&] { return PathExists(pFolderTwoXml, nullptr); },
       [](bool ok) { return ok; }},
      {"PathExists of a folder", nullptr, [&] { return PathExists(pFolder, isDirectory, nullptr); },
       [&](bool ok) { return ok && isDirectory; }},
      {"isDirectoryEmpty", nullptr, [&] { return isDirectoryEmpty(pFolder); },
       [](bool ok) { return !ok; }},
      {"GetFileSize", nullptr, [&] { return GetFileSize(pFolderTwoXml, size); },
       [&](bool ok) { return ok && size == 1; }},
      {"GetVolumeNameOfPath", [&] { out = "unchanged"; },
       [&] { return GetVolumeNameOfPath(pFolderMissingDeeper, out, nullptr); },
       [&](bool ok) { return ok ? !out.empty() : out == "unchanged"; }},
      {"isPathANetworkDrive", nullptr, [&] { return isPathANetworkDrive(pFolder); },
       [](bool ok) { return !ok; }},
      {"GetFilePathsAtPath", [&] { paths.clear(); },
       [&] { return GetFilePathsAtPath(pFolder, paths, true, nullptr); },
       [&](bool ok) { return ok && paths.size() <= 3; }},
      {"GetFilePathsWithExtensionAtPath", [&] { paths.clear(); },
       [&] { return GetFilePathsWithExtensionAtPath(pFolder, "xml", paths, true, nullptr); },
       [&](bool ok) { return ok && paths.size() <= 2; }},
  };
  runAll(cases);
}

TEST_F(NoThrowTest, ChangesFailWithoutLosingData) {
  const std::string pDoomed = at("doomed");
  const std::string pGone = at("gone");
  const std::string pMissing = at("missing");
  const std::string pElsewhere = at("elsewhere");
  const std::string pMode = at("mode");
  const std::string pTree = at("tree");
  const std::string pCopy = at("copy");
  const std::string pWrittenFile = at("written/file");
  const std::string pHidingSecret = at("hiding/secret");
  const std::string pShownSecret = at("shown/secret");
  const std::string pText = at("text");
  const std::string pPrecious = at("precious");
  // The same file as pPrecious under another spelling, so comparing the two texts does not reveal
  // that source and destination are one. The copy must be refused with the content intact on every
  // attempt.
  const std::string pDotPrecious = at("./precious");
  const std::string content(4096, 'c');
  const std::string deep = at("made/a/folder/path/long/enough/for/the/heap");
  std::string text;
  std::vector<unsigned char> bytes;
  // True when the folder holds exactly the expected names, which must be given in sorted order
  // because directory iteration has none of its own. It catches a temporary file left beside the
  // target after a failed write.
  auto only = [&](const std::string& folder, const Lines& expected) {
    Lines found;
    for (const auto& entry : directory_iterator(at(folder))) {
      found.push_back(entry.path().filename());
    }
    std::sort(found.begin(), found.end());
    return found == expected;
  };
  // Where a check reads !ok || ..., a failed call may leave part of its work, such as a tree half
  // deleted or half copied. Only a result of true is held to the complete effect.
  const std::vector<Case> cases = {
      {"CreateDirectoryAtPath", [&] { std::filesystem::remove_all(at("made")); },
       [&] { return CreateDirectoryAtPath(deep, true, nullptr); },
       [&](bool ok) { return !ok || exists("made"); }},
      {"DeleteDirectoryAtPath", [&] { write("doomed/a/b/file", "x"); },
       [&] { return DeleteDirectoryAtPath(pDoomed, true, nullptr, true); },
       [&](bool ok) { return !ok || !exists("doomed"); }},
      {"DeleteFileAtPath", [&] { write("gone", "x"); }, [&] { return DeleteFileAtPath(pGone); },
       [&](bool ok) { return ok && !exists("gone"); }},
      {"RenamePathToPath of nothing", nullptr,
       [&] { return RenamePathToPath(pMissing, pElsewhere, nullptr); },
       [](bool ok) { return !ok; }},
      {"SetMode", [&] { write("mode", "x"); }, [&] { return SetMode(pMode, 0600); },
       [](bool ok) { return ok; }},
      {"CopyFileFromSourceToDestination of a folder",
       [&] {
         write("tree/a/b/file", content);
         // A copy left by the attempt before would satisfy the check even if this attempt copied
         // nothing.
         std::filesystem::remove_all(at("copy"));
       },
       [&] { return CopyFileFromSourceToDestination(pTree, pCopy, false, nullptr); },
       [&](bool ok) { return !ok || read("copy/a/b/file") == content; }},
      {"CopyFileFromSourceToDestination onto itself", [&] { write("precious", content); },
       [&] { return CopyFileFromSourceToDestination(pPrecious, pDotPrecious, true, nullptr); },
       [&](bool ok) { return !ok && read("precious") == content; }},
      {"CreateFileWithContentAtPath", [&] { write("written/file", "old"); },
       [&] { return CreateFileWithContentAtPath(pWrittenFile, content, nullptr); },
       [&](bool ok) {
         // The file holds either all of the new content or all of the old, never a part, and it is
         // the only entry in its folder.
         return read("written/file") == (ok ? content : "old") && only("written", {"file"});
       }},
      {"HideDirectoryAtPath",
       [&] {
         makeFolder("hiding/secret");
         // Written afresh before each attempt, so that a line added by an earlier one is not
         // mistaken for the work of this one.
         write("hiding/.hidden", "other\n");
       },
       [&] { return HideDirectoryAtPath(pHidingSecret, nullptr); },
       [&](bool) {
         // The result is not consulted. Either way the list must be one of two whole states,
         // without or with the line for secret, so a cut line or a lost entry of another folder
         // fails the check.
         const std::string list = read("hiding/.hidden");
         return (list == "other\n" || list == "other\nsecret\n") &&
                only("hiding", {".hidden", "secret"});
       }},
      {"UnHideDirectoryAtPath",
       [&] {
         makeFolder("shown/secret");
         write("shown/.hidden", "other\nsecret\n");
       },
       [&] { return UnHideDirectoryAtPath(pShownSecret, nullptr); },
       [&](bool) {
         // The same two states as for hiding, passed through in the other direction: the line for
         // other has to survive whether or not secret was taken out.
         const std::string list = read("shown/.hidden");
         return (list == "other\n" || list == "other\nsecret\n") &&
                only("shown", {".hidden", "secret"});
       }},
      {"OpenDirectoryAtPath", nullptr, [&] { return OpenDirectoryAtPath(mRoot, nullptr); },
       nullptr},
      {"FlushFileBuffers", nullptr, [&] { return FlushFileBuffers(mRoot); },
       [](bool ok) { return ok; }},
      {"LoadContentOfFileAtPath as text",
       [&] {
         write("text", content);
         // The text form must leave its out-parameter alone on failure, so a marker is put there
         // first. The bytes form below is held to a different rule: its vector must be empty after
         // a failure.
         text = "unchanged";
       },
       [&] { return LoadContentOfFileAtPath(pText, text, nullptr); },
       [&](bool ok) { return text == (ok ? content : "unchanged"); }},
      {"LoadContentOfFileAtPath as bytes", [&] { write("text", content); },
       [&] { return LoadContentOfFileAtPath(pText, 100000, bytes, nullptr); },
       [&](bool ok) { return ok ? bytes.size() == content.size() : bytes.empty(); }},
  };
  runAll(cases);
}

// A hidden list is outside data of any length: changing it takes memory for
// the list and its new form, never for each of its lines.
TEST_F(NoThrowTest, HiddenListOfManyLinesIsChangedWithoutMemoryPerLine) {
  // About 690 kB in 20000 lines, so that one allocation per line would go far beyond the 200
  // allowed below.
  std::string others;
  for (int i = 0; i < 20000; ++i)
    others += "another-folder-of-the-parent-" + std::to_string(i) + "\n";
  struct Step {
    const char* name;
    std::function<bool()> call;
    std::string before, after;
  };
  // Each step writes its own starting list. Hiding twice must not add a second line, and unhiding
  // finds secret on the first line, so everything after it has to be kept.
  const std::vector<Step> steps = {
      {"hide", [&] { return HideDirectoryAtPath(at("parent/secret"), nullptr); }, others,
       others + "secret\n"},
      {"hide again", [&] { return HideDirectoryAtPath(at("parent/secret"), nullptr); },
       others + "secret\n", others + "secret\n"},
      {"unhide", [&] { return UnHideDirectoryAtPath(at("parent/secret"), nullptr); },
       "secret\n" + others, others},
  };
  makeFolder("parent/secret");
  for (const Step& step : steps) {
    write("parent/.hidden", step.before);
    // Covers the whole step, including the path that the lambda builds with at(). It is a fixed
    // budget and not a failure at each n, because the amount of memory use is what is tested here.
    gAllocationsLeft = 200;
    const bool ok = step.call();
    gAllocationsLeft = -1;
    EXPECT_TRUE(ok) << step.name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the step's name and not two lists of
    // several hundred kilobytes.
    EXPECT_TRUE(read("parent/.hidden") == step.after) << step.name;
  }
}

// A path of many missing components is walked up by cutting it, never by a
// copy at every level, which made a long path cost time quadratic in it.
TEST_F(NoThrowTest, VolumeOfALongMissingPathIsFoundWithoutACopyPerLevel) {
  std::string path = at("missing");
  for (int i = 0; i < 20000; ++i) path += "/a-component-long-enough-for-the-heap";
  std::string expected;
  // Looked up before the window opens, with memory to spare. The long path must then report the
  // same volume as mRoot.
  ASSERT_TRUE(GetVolumeNameOfPath(mRoot, expected, nullptr));
  std::string out;
  gAllocationsLeft = 200;
  const bool ok = GetVolumeNameOfPath(path, out, nullptr);
  gAllocationsLeft = -1;
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, expected);
}

TEST_F(NoThrowTest, WellKnownFoldersAreFoundOrNotGiven) {
  const ScopedEnv home("HOME", at("home"));
  const ScopedEnv data("XDG_DATA_HOME", at("home/data"));
  const ScopedEnv config("XDG_CONFIG_HOME", at("home/config"));
  // An entry in the XDG user-dirs format, its value starting at $HOME and long enough to need the
  // heap once read.
  write("home/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents of the user\"\n");
  std::string path;
  std::vector<Case> cases;
  for (int value = 0; value <= 33; ++value) {
    // Each number from 0 to 33 is cast to PathType whether or not it has a folder here, so false
    // is accepted as long as path is unchanged. The value is captured by copy because the cases
    // run after this loop has ended.
    cases.push_back(
        {"GetDirectoryPath " + std::to_string(value), [&] { path = "unchanged"; },
         [&, value] { return GetDirectoryPath(static_cast<PathType>(value), path, nullptr); },
         [&](bool ok) { return ok ? !path.empty() : path == "unchanged"; }});
  }
  runAll(cases);
}

TEST_F(NoThrowTest, ToolsAndBundlesAnswerOrFail) {
  const std::string pSourceFolder = at("source folder");
  const std::string pDestination = at("destination");
  const std::string pLibDylib = at("lib.dylib");
  const std::string pAppApp = at("App.app");
  const std::string pImageDmg = at("image.dmg");
  const std::string pHdiutil = at("hdiutil");
  const std::vector<std::string> infoArguments = {"info", "-plist"};
  // The tool's answer for an image that is already mounted: its path is image.dmg in the test
  // folder, its mount point /Volumes/Existing mount. Mounting it must report that place and not
  // the wanted one.
  const std::string info =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>images</key>"
      "<array><dict><key>image-path</key><string>" +
      at("image.dmg") +
      "</string><key>system-entities</key><array><dict><key>mount-point</key>"
      "<string>/Volumes/Existing mount</string></dict></array></dict></array></dict></plist>";
  write("info.plist", info);
  write("hdiutil", "#!/bin/sh\nif [ \"$1\" = info ]; then cat '" + at("info.plist") +
                       "'; exit 0; fi\nexit 1\n");
  write("ditto", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(at("hdiutil").c_str(), 0755), 0);
  ASSERT_EQ(chmod(at("ditto").c_str(), 0755), 0);
  // Tool paths are set for the process and not for this fixture, so the end of the test puts the
  // usual ones back.
  SetHdiutilPath(at("hdiutil"));
  SetDittoPath(at("ditto"));
  const std::string versionList =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
      "<string>12.34.56</string></dict></plist>";
  write("lib.dylib", MachOImage({versionList}).bytes());
  write("App.app/Contents/Info.plist",
        "<plist><dict><key>CFBundleExecutable</key><string>An executable name</string></dict>"
        "</plist>");
  makeFolder("source folder");

  std::string actual;
  bool mountedHere = true;
  StringUtils::PackageVersion version;
  std::string out;
  const std::vector<Case> cases = {
      {"MountDmgAtPath",
       [&] {
         actual = "unchanged";
         // Starts as true so that the check can tell the outcomes apart: success has to set it to
         // false, because the image was mounted before the call, and failure has to leave it
         // alone.
         mountedHere = true;
       },
       [&] { return MountDmgAtPath(pImageDmg, "/Volumes/Wanted", actual, mountedHere, nullptr); },
       [&](bool ok) {
         return ok ? actual == "/Volumes/Existing mount" && !mountedHere : mountedHere;
       }},
      {"UnmountDmgAtPath", nullptr, [&] { return UnmountDmgAtPath("/Volumes/Wanted", nullptr); },
       [](bool ok) { return !ok; }},
      {"utilCopySrcFolderToDstFolder", nullptr,
       [&] { return utilCopySrcFolderToDstFolder(pSourceFolder, pDestination); }, nullptr},
      {"GetDynamicLibraryVersion", [&] { version = {}; },
       [&] { return GetDynamicLibraryVersion(pLibDylib, version, nullptr); },
       [&](bool ok) {
         return !ok || (version.major == 12 && version.minor == 34 && version.patch == 56);
       }},
      {"GetBundleExecutablePath", [&] { out = "unchanged"; },
       [&] { return GetBundleExecutablePath(pAppApp, out); },
       // Without memory for Info.plist's list the bundle reads as naming no
       // executable.
       [&](bool ok) {
         return ok ? out == at("App.app/Contents/MacOS/An executable name") || out.empty()
                   : out == "unchanged";
       }},
      {"readPropertyList", nullptr,
       [&] { return PropertyList::readPropertyList(info.data(), info.size()) != nullptr; },
       nullptr},
      {"runProgram", [&] { out.clear(); },
       [&] { return ChildProcess::runProgram(pHdiutil, infoArguments, &out); },
       [&](bool ok) { return !ok || out == info; }},
  };
  runAll(cases);
  SetHdiutilPath("/usr/bin/hdiutil");
  SetDittoPath("/usr/bin/ditto");
}

TEST_F(NoThrowTest, LocaleLookupsAnswerOrFail) {
  const ScopedEnv language("LANGUAGE", "xx_XX:yy_YY.UTF-8@modifier:zz_ZZ:fil_PH:kok_IN:he_IL");
  const ScopedEnv all("LC_ALL", "de_DE.UTF-8@euro");
  std::string out;
  // The tail makes the tag 27 characters long, so copies need the heap, and it must not stop the
  // language from being found.
  const std::string tag = "zh-Hant-TW-with-a-long-tail";
  // GetOSLocale has to return true on every attempt, with one of two answers. The conversion may
  // fail, but then out must be unchanged.
  const std::vector<Case> cases = {
      {"GetOSLocale", [&] { out.clear(); }, [&] { return LocalizationUtils::GetOSLocale(out); },
       [&](bool ok) { return ok && (out == "en_IL" || out == "en_US"); }},
      {"Convert1766ToPelmoraLanguage", [&] { out = "unchanged"; },
       [&] { return Convert1766ToPelmoraLanguage(tag, out); },
       [&](bool ok) { return out == (ok ? "zh_CN" : "unchanged"); }},
  };
  runAll(cases);
}

TEST_F(NoThrowTest, EncodingsAnswerOrFail) {
  const std::string data(300, 'd');
  // The expected text is made by the encoder itself with memory to spare, so the cases below
  // compare runs short of memory with an undisturbed one.
  const std::string base64 = [&] {
    std::string text;
    StringUtils::EncodeDataInBase64(data.data(), static_cast<int>(data.size()), text);
    return text;
  }();
  // A GUID is 16 bytes, which base64 writes as 24 characters, the last two of them padding. The 22
  // expected below is the form without padding.
  const std::string guid = "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}";
  const std::string urlText = "a text long enough for the heap: \xC3\xA9 & more";
  // A space becomes %20, the colon %3A, the ampersand %26, and the accented letter, two bytes in
  // UTF-8, becomes %C3%A9. The same pair of texts serves the decoding case in reverse.
  const std::string escaped =
      "a%20text%20long%20enough%20for%20the%20heap%3A%20%C3%A9%20%26%20more";
  const std::string dotted = "12.34.56.78.and-a-tail-long-enough-for-the-heap";
  // Shows how the two directions treat text already in out: the encoder appends to it, so success
  // gives prefix + base64, while the decoder replaces it and gives data alone. On failure both
  // must leave the prefix.
  const std::string prefix = "a prefix long enough for the heap ";
  std::string out;
  unsigned char* bytes = nullptr;
  int length = -1;
  StringUtils::PackageVersion version;
  const std::vector<Case> cases = {
      {"EncodeDataInBase64", [&] { out = prefix; },
       [&] {
         return StringUtils::EncodeDataInBase64(data.data(), static_cast<int>(data.size()), out);
       },
       [&](bool ok) { return out == (ok ? prefix + base64 : prefix); }},
      {"DecodeBase64Data as text", [&] { out = prefix; },
       [&] {
         return StringUtils::DecodeBase64Data(base64.c_str(), static_cast<int>(base64.size()), out);
       },
       [&](bool ok) { return out == (ok ? data : prefix); }},
      {"DecodeBase64Data as bytes",
       [&] {
         // Reset so that a failed attempt can be seen to have written neither value.
         bytes = nullptr;
         length = -1;
       },
       [&] {
         return StringUtils::DecodeBase64Data(base64.c_str(), static_cast<int>(base64.size()),
                                              &bytes, length);
       },
       [&](bool ok) {
         const bool held = ok ? length == static_cast<int>(data.size()) && bytes != nullptr &&
                                    std::string(reinterpret_cast<char*>(bytes), data.size()) == data
                              : length == -1 && bytes == nullptr;
         // The decoded array belongs to the caller, so it is freed after every attempt. The
         // comparison is stored first because it reads the array, and deleting null after a
         // failure does nothing.
         delete[] bytes;
         return held;
       }},
      {"GUIDToBase64", [&] { out = guid; }, [&] { return StringUtils::GUIDToBase64(out); },
       [&](bool ok) { return ok ? out.size() == 22 : out == guid; }},
      {"GetURLEncodedString", [&] { out = urlText; },
       [&] { return StringUtils::GetURLEncodedString(out); },
       [&](bool ok) { return out == (ok ? escaped : urlText); }},
      {"GetURLDecodedString", [&] { out = escaped; },
       [&] { return StringUtils::GetURLDecodedString(out); },
       [&](bool ok) { return out == (ok ? urlText : escaped); }},
      {"GetPackageVersionFromPackageVersionString", [&] { version = {}; },
       [&] { return StringUtils::GetPackageVersionFromPackageVersionString(dotted, version); },
       [&](bool ok) {
         return !ok || (version.major == 12 && version.minor == 34 && version.patch == 56 &&
                        version.build == 78);
       }},
  };
  runAll(cases);
}

// A version text is read for its first four numbers: however many pieces
// follow, the parse needs no memory for them (it used to hold every piece).
TEST(NoThrowVersionTest, VersionTextOfManyPiecesNeedsNoMemoryForThem) {
  // Three kinds of long tail after the four numbers: 100000 dots with nothing between them, one
  // piece of 100000 digits, and 20000 short pieces.
  const std::vector<std::string> texts = {
      "1.2.3.4" + std::string(100000, '.'),
      "1.2.3.4." + std::string(100000, '5'),
      "1.2.3.4" +
          [] {
            std::string pieces;
            for (int i = 0; i < 20000; ++i) pieces += ".99";
            return pieces;
          }(),
  };
  for (const std::string& text : texts) {
    StringUtils::PackageVersion version;
    // Allows four allocations in all, whatever the length of the text. Keeping even a small part
    // of the 20000 pieces would use them up.
    gAllocationsLeft = 4;
    const bool ok = StringUtils::GetPackageVersionFromPackageVersionString(text, version);
    gAllocationsLeft = -1;
    EXPECT_TRUE(ok) << text.size();
    // Packs the four numbers into one value: 1 * 1000 + 2 * 100 + 3 * 10 + 4 = 1234.
    EXPECT_EQ(version.major * 1000 + version.minor * 100 + version.patch * 10 + version.build, 1234)
        << text.size();
  }
}

// The table is built on its first use, which here is made with memory
// running out.
TEST(NoThrowTableTest, LanguageTableIsWholeOrEmptyAndBuiltOnceMemoryIsBack) {
  size_t size = 0;
  runUnderEveryFailure({"GetPelmoraLanguageConversionTable", nullptr,
                        [&] {
                          // A size of 0 stands for a build that ran out of memory. It must not be
                          // kept as the final table, since the check after the loop expects all
                          // 107 entries.
                          size = GetPelmoraLanguageConversionTable().size();
                          return true;
                        },
                        [&](bool) { return size == 0 || size == 107; }});
  EXPECT_EQ(GetPelmoraLanguageConversionTable().size(), 107u);
}

// The helper itself, with memory to spare.
TEST(NoThrowHelperTest, GivesTheBodysResultOrTheFailureForAStandardException) {
  EXPECT_EQ(noThrow(-1, [] { return 4; }), 4);
  EXPECT_EQ(noThrow(std::string("failed"), [] { return std::string("done"); }), "done");
  // One exception each from an allocation, a length check, an index out of range (at(9) on three
  // characters) and a plain runtime error. All derive from std::exception, so each must turn into
  // -1.
  const std::vector<std::function<int()>> throwing = {
      []() -> int { throw std::bad_alloc(); },
      []() -> int { throw std::length_error("too long"); },
      []() -> int { return std::string("abc").at(9); },
      []() -> int { throw std::runtime_error("other"); },
  };
  for (size_t i = 0; i < throwing.size(); ++i) {
    EXPECT_EQ(noThrow(-1, throwing[i]), -1) << i;
  }
  // The lambda is not declared noexcept, so the assertion can hold only through noThrow's own
  // promise.
  auto body = [] { return 1; };
  static_assert(noexcept(noThrow(0, body)), "noThrow never lets an exception out");
}

TEST(NoThrowHelperDeathTest, AnExceptionOfNoStandardTypeEndsTheProcess) {
  // An int does not match the handler for std::exception, so it reaches the noexcept boundary and
  // std::terminate runs. The death test makes the call in a child process, which leaves the test
  // program running.
  EXPECT_DEATH(noThrow(0, []() -> int { throw 42; }), "");
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
