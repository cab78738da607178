// Loads the built TessalyAppBL shared object the way a host does (dlopen),
// checks that it loads, and lists the symbols it exports.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/elf_exports.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: %s <path to libTessalyAppBL.so>\n", argv[0]);
    return argc == 2 ? 0 : 2;
  }
  const std::string path = argv[1];
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "load failed: %s\n", dlerror());
    return 1;
  }
  std::printf("loaded %s\n", path.c_str());

  std::vector<elfexports::ExportedSymbol> symbols;
  std::string error;
  if (!elfexports::ReadExportedSymbols(path, symbols, error)) {
    std::fprintf(stderr, "cannot read exports: %s\n", error.c_str());
    dlclose(handle);
    return 1;
  }
  std::printf("%zu exported symbols:\n", symbols.size());
  int unresolved = 0;
  for (const auto& symbol : symbols) {
    const bool found = dlsym(handle, symbol.name.c_str()) != nullptr;
    if (!found) ++unresolved;
    std::printf("  %-9s %s%s\n", symbol.isFunction ? "function" : "data", symbol.demangled.c_str(),
                found ? "" : "  (not resolved by dlsym)");
  }
  dlclose(handle);
  return unresolved == 0 ? 0 : 1;
}
