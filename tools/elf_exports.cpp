#include "tools/elf_exports.h"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace elfexports {

namespace {

std::string demangle(const std::string& name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (status != 0 || readable == nullptr) return name;
  std::string out(readable);
  std::free(readable);
  return out;
}

template <typename T>
bool readAt(const std::vector<char>& file, size_t offset, T& out) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

template <typename Ehdr, typename Shdr, typename Sym, unsigned char (*kBind)(unsigned char),
          unsigned char (*kType)(unsigned char)>
bool readTable(const std::vector<char>& file, std::vector<ExportedSymbol>& symbols,
               std::string& error) {
  Ehdr header;
  if (!readAt(file, 0, header)) {
    error = "truncated ELF header";
    return false;
  }
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Shdr section;
    if (!readAt(file, header.e_shoff + i * sizeof(Shdr), section)) break;
    if (section.sh_type != SHT_DYNSYM) continue;
    Shdr strings;
    if (!readAt(file, header.e_shoff + section.sh_link * sizeof(Shdr), strings)) break;
    const size_t count = section.sh_entsize ? section.sh_size / section.sh_entsize : 0;
    for (size_t s = 1; s < count; ++s) {
      Sym symbol;
      if (!readAt(file, section.sh_offset + s * section.sh_entsize, symbol)) break;
      const unsigned char bind = kBind(symbol.st_info);
      const unsigned char visibility = symbol.st_other & 0x3;
      if (symbol.st_shndx == SHN_UNDEF) continue;
      if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
      if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
      const size_t nameOffset = strings.sh_offset + symbol.st_name;
      if (nameOffset >= file.size()) continue;
      const char* begin = file.data() + nameOffset;
      const size_t limit = file.size() - nameOffset;
      std::string name(begin, strnlen(begin, limit));
      if (name.empty()) continue;
      symbols.push_back({name, demangle(name), kType(symbol.st_info) == STT_FUNC});
    }
    std::sort(symbols.begin(), symbols.end(),
              [](const ExportedSymbol& a, const ExportedSymbol& b) { return a.name < b.name; });
    return true;
  }
  error = "no dynamic symbol table";
  return false;
}

unsigned char bind64(unsigned char info) { return ELF64_ST_BIND(info); }
unsigned char type64(unsigned char info) { return ELF64_ST_TYPE(info); }
unsigned char bind32(unsigned char info) { return ELF32_ST_BIND(info); }
unsigned char type32(unsigned char info) { return ELF32_ST_TYPE(info); }

}  // namespace

bool ReadExportedSymbols(const std::string& path, std::vector<ExportedSymbol>& symbols,
                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    error = path + " is not an ELF file";
    return false;
  }
  symbols.clear();
  if (file[EI_CLASS] == ELFCLASS64) {
    return readTable<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, bind64, type64>(file, symbols, error);
  }
  if (file[EI_CLASS] == ELFCLASS32) {
    return readTable<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, bind32, type32>(file, symbols, error);
  }
  error = path + " has an unknown ELF class";
  return false;
}

}  // namespace elfexports
