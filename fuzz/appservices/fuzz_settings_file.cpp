// The settings file as read from disk. The store parses the file afresh on
// every call and offers no entry point for text, so each input is written to a
// scratch file and read through the public key API. A write through a writable
// store rewrites the whole file: afterwards every value must read as before.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/settings_store.h"

using namespace tidewell;

namespace {

// Only a few keys and names per input: each read loads the file again.
constexpr size_t kMaxKeys = 4;
constexpr size_t kMaxNames = 6;
constexpr std::string_view kFuzzKey = "Software\\ZEV\\ZEVOrrinXfer\\FuzzWrite";
constexpr std::string_view kWrittenText = "a \"quoted\" \\ value; [not a key]";
constexpr uint32_t kWrittenNumber = 0xDEADBEEF;

std::filesystem::path g_folder;
std::filesystem::path g_file;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsIgnoringCase(a, b);
}

struct KeyRef {
  SettingsRoot root;
  std::string path;
};

// Key paths and value names the input seems to hold; a rough look is enough,
// as only the store's own answers are compared.
void Scan(std::string_view text, std::vector<KeyRef>& keys, std::vector<std::string>& names) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']' && keys.size() < kMaxKeys) {
      const std::string_view section = line.substr(1, line.size() - 2);
      for (const auto& [root, prefix] : {std::pair{SettingsRoot::CurrentUser, std::string_view("HKEY_CURRENT_USER\\")},
                                         std::pair{SettingsRoot::LocalMachine, std::string_view("HKEY_LOCAL_MACHINE\\")}}) {
        if (StartsIgnoringCase(section, prefix) && section.size() > prefix.size())
          keys.push_back({root, std::string(section.substr(prefix.size()))});
      }
    } else if (!line.empty() && line.front() == '"' && names.size() < kMaxNames) {
      std::string name;
      for (size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        name.push_back(line[i]);
      }
      names.push_back(std::move(name));
    }
  }
}

struct Reading {
  SettingsResult open;
  std::vector<SettingsResult> strings;
  std::vector<std::string> stringValues;
  std::vector<SettingsResult> numbers;
  std::vector<uint32_t> numberValues;
};

bool Same(const SettingsResult& a, const SettingsResult& b) { return a.status == b.status && a.error == b.error; }

bool Same(const Reading& a, const Reading& b) {
  if (!Same(a.open, b.open) || a.strings.size() != b.strings.size()) return false;
  for (size_t i = 0; i < a.strings.size(); ++i) {
    if (!Same(a.strings[i], b.strings[i]) || !Same(a.numbers[i], b.numbers[i])) return false;
    if (a.stringValues[i] != b.stringValues[i] || a.numberValues[i] != b.numberValues[i]) return false;
  }
  return true;
}

// Reads every name under one key through a read-only view of the file, so
// that reading never creates anything.
Reading Read(const KeyRef& ref, const std::vector<std::string>& names) {
  const SettingsStore store(ref.root, g_file, false);
  Reading reading;
  SettingsKey key;
  reading.open = key.OpenOrCreate(store, ref.path);
  if (!reading.open.Ok()) {
    if (key.IsOpen()) std::abort();
    return reading;
  }
  for (const std::string& name : names) {
    std::string text;
    uint32_t number = 0;
    const SettingsResult asString = key.ReadString(name, text);
    const SettingsResult asNumber = key.ReadNumber(name, number);
    if (asString.Ok() && asNumber.Ok()) std::abort();  // one value has one type
    if (asString.status == SettingsStatus::Missing && asString.error != ENOENT) std::abort();
    if (asString.status == SettingsStatus::WrongType && asString.error != 0) std::abort();
    if (asString.Ok()) {
      // A buffer one byte short of the terminating zero is refused and left alone.
      std::string shortBuffer = "unchanged";
      const SettingsResult cut = key.ReadString(name, shortBuffer, text.size());
      if (cut.status != SettingsStatus::Failed || cut.error != ERANGE || shortBuffer != "unchanged") std::abort();
      std::string exact;
      if (!key.ReadString(name, exact, text.size() + 1).Ok() || exact != text) std::abort();
    }
    reading.strings.push_back(asString);
    reading.stringValues.push_back(std::move(text));
    reading.numbers.push_back(asNumber);
    reading.numberValues.push_back(number);
  }
  if (!key.Close().Ok() || key.Close().status != SettingsStatus::Failed) std::abort();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder keeps the per-input file writes cheap.
  std::error_code error;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
  std::string folder = (base / "fuzz_settings_file.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    folder = (std::filesystem::temp_directory_path() / "fuzz_settings_file.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
  }
  g_folder = folder;
  g_file = g_folder / "registry.reg";
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) std::abort();
  }

  std::vector<KeyRef> keys;
  std::vector<std::string> names;
  Scan(text, keys, names);
  keys.push_back({SettingsRoot::CurrentUser, "Software\\ZEV\\ZEVOrrinXfer\\Log"});
  names.push_back("FilePath");
  names.push_back("FuzzText");

  std::vector<Reading> before;
  for (const KeyRef& key : keys) before.push_back(Read(key, names));

  // Writing one value must keep every other value as it was.
  const SettingsStore writable(SettingsRoot::CurrentUser, g_file, true);
  SettingsKey key;
  if (!key.OpenOrCreate(writable, kFuzzKey).Ok()) return 0;  // not a settings file
  if (!key.WriteString("FuzzText", kWrittenText).Ok()) std::abort();
  if (!key.WriteNumber("FuzzNumber", kWrittenNumber).Ok()) std::abort();
  std::string readBack;
  uint32_t number = 0;
  if (!key.ReadString("fuzztext", readBack).Ok() || readBack != kWrittenText) std::abort();
  if (!key.ReadNumber("FUZZNUMBER", number).Ok() || number != kWrittenNumber) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].root == SettingsRoot::CurrentUser && SameIgnoringCase(keys[i].path, kFuzzKey)) continue;
    if (!Same(before[i], Read(keys[i], names))) std::abort();
  }
  return 0;
}
