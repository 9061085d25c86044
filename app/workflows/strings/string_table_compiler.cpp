// Build step: turns the language files into one C++ source holding every text
// as a constant array sorted by full string id (base + 1000 * (language + 1)).
//
//   string_table_compiler OUTPUT.cpp ENGLISH.tsv [LANGUAGE1.tsv ... LANGUAGE6.tsv]
//
// The language files come in language-index order. English must exist; a
// missing translation file just adds no texts, and the program falls back to
// English for it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/workflows/strings/string_file_parser.h"

namespace {

using tidewell::app::StringFileEntry;

constexpr int kMaximumLanguages = 7;
constexpr int kIdsPerLanguage = 1000;

bool ReadWholeFile(const std::filesystem::path& path, std::string& content) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

// Every byte outside printable ASCII becomes an octal escape, so the output
// does not depend on the compiler's source character set.
std::string CppLiteral(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte >= 0x20U && byte < 0x7FU && c != '?') {
      literal += c;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
      literal += octal;
    }
  }
  return literal + "\"";
}

bool AppendLanguage(int language, const std::filesystem::path& path, std::ostringstream& rows) {
  std::string content;
  if (!ReadWholeFile(path, content)) {
    std::cerr << path.string() << ": cannot be read\n";
    return false;
  }
  std::vector<StringFileEntry> entries;
  std::string error;
  if (!tidewell::app::ParseStringFile(content, entries, error)) {
    std::cerr << path.string() << ": " << error << '\n';
    return false;
  }
  for (const StringFileEntry& entry : entries) {
    rows << "    {" << entry.baseId + kIdsPerLanguage * (language + 1) << ", " << CppLiteral(entry.text) << "sv},\n";
  }
  return true;
}

bool WriteIfChanged(const std::filesystem::path& path, const std::string& content) {
  std::string existing;
  if (ReadWholeFile(path, existing) && existing == content) return true;
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << content;
  stream.close();
  return static_cast<bool>(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 2 + kMaximumLanguages) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.cpp ENGLISH.tsv [OTHER.tsv ...]\n";
    return 2;
  }
  std::ostringstream rows;
  for (int language = 0; language + 2 < argc; ++language) {
    const std::filesystem::path path = argv[language + 2];
    if (language > 0 && !std::filesystem::exists(path)) continue;
    if (!AppendLanguage(language, path, rows)) return 1;
  }
  std::string output =
      "// Generated from the language files by string_table_compiler; edit those instead.\n"
      "#include \"app/workflows/string_table_data.h\"\n\n"
      "namespace tidewell::app {\n\n"
      "using namespace std::string_view_literals;\n\n"
      "const StringTableEntry kStringTable[] = {\n" +
      rows.str() +
      "};\n\n"
      "constinit const std::span<const StringTableEntry> kStringTableEntries(kStringTable);\n\n"
      "}  // namespace tidewell::app\n";
  if (!WriteIfChanged(argv[1], output)) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
