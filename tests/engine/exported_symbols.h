// The names a shared library exports, read from its ELF dynamic symbol table:
// every defined symbol with global, weak or unique binding and default or
// protected visibility, whatever its type.
#pragma once

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tidewell::test {

// The exported names; empty with `error` set when the file is not a 64-bit
// ELF file with a dynamic symbol table that lies within it.
inline std::set<std::string> ExportedSymbols(const std::filesystem::path& library, std::string& error) {
  std::ifstream in(library, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto fits = [&bytes](size_t offset, size_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
  };
  Elf64_Ehdr file{};
  if (!fits(0, sizeof file)) {
    error = "too short for an ELF header";
    return {};
  }
  std::memcpy(&file, bytes.data(), sizeof file);
  if (std::memcmp(file.e_ident, ELFMAG, SELFMAG) != 0 || file.e_ident[EI_CLASS] != ELFCLASS64 ||
      file.e_shentsize != sizeof(Elf64_Shdr) || !fits(file.e_shoff, size_t{file.e_shnum} * sizeof(Elf64_Shdr))) {
    error = "not a 64-bit ELF file with section headers";
    return {};
  }
  const auto section = [&](size_t index) {
    Elf64_Shdr header{};
    std::memcpy(&header, bytes.data() + file.e_shoff + index * sizeof header, sizeof header);
    return header;
  };
  std::set<std::string> names;
  bool found = false;
  for (size_t i = 0; i < file.e_shnum; ++i) {
    const Elf64_Shdr table = section(i);
    if (table.sh_type != SHT_DYNSYM) continue;
    if (table.sh_link >= file.e_shnum || table.sh_entsize != sizeof(Elf64_Sym) || !fits(table.sh_offset, table.sh_size)) {
      error = "malformed dynamic symbol table";
      return {};
    }
    const Elf64_Shdr strings = section(table.sh_link);
    if (!fits(strings.sh_offset, strings.sh_size)) {
      error = "malformed dynamic string table";
      return {};
    }
    found = true;
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, bytes.data() + table.sh_offset + at, sizeof symbol);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      if (symbol.st_shndx == SHN_UNDEF) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
      if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
      if (symbol.st_name >= strings.sh_size) {
        error = "symbol name outside the string table";
        return {};
      }
      const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
      names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
    }
  }
  if (!found) error = "no dynamic symbol table";
  return names;
}

}  // namespace tidewell::test
