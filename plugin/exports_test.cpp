/*
 * Reads the symbols the built shared object exports and compares their demangled names with a
 * fixed list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/elf_exports.h"

namespace {

TEST(ExportsTest, SharedObjectExportsExactlyTheBoundary) {
  std::vector<elfexports::ExportedSymbol> symbols;
  std::string error;
  ASSERT_TRUE(elfexports::ReadExportedSymbols(TESSALY_SHARED_OBJECT, symbols, error)) << error;
  std::set<std::string> names;
  for (const auto& symbol : symbols) names.insert(symbol.demangled);
  const std::set<std::string> expected = {
      "initialize",        "processMessage",
      "finalize",          "kModuleName",
      "kLogMessageFnPtr",  "briselUtilsLogMessageFnPtr",
      "briselUtilsLogger", "BriselUtils::SetLogger(void*, void*)"};
  // The sets must be equal, so an extra export fails the test just as a missing one does.
  EXPECT_EQ(names, expected);
}

}  // namespace
