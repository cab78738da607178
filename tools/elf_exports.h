// Reads the symbols an ELF shared object defines and exports, from its
// dynamic symbol table.
#ifndef TESSALY_TOOLS_ELF_EXPORTS_H_
#define TESSALY_TOOLS_ELF_EXPORTS_H_

#include <string>
#include <vector>

namespace elfexports {

struct ExportedSymbol {
  std::string name;       // as in the table (C++ names mangled)
  std::string demangled;  // readable form; equal to name for C symbols
  bool isFunction = false;
};

// Fills `symbols` with the defined global and weak symbols of default or
// protected visibility, sorted by name. False with `error` set when the file
// cannot be read or is not a 64- or 32-bit ELF file with a dynamic symbol table.
bool ReadExportedSymbols(const std::string& path, std::vector<ExportedSymbol>& symbols,
                         std::string& error);

}  // namespace elfexports

#endif  // TESSALY_TOOLS_ELF_EXPORTS_H_
