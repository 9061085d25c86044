// The selection list file "~filelist.tmp", whose lines the engine writes from
// the handset's title list. Each input becomes the file in a scratch folder
// and goes through the public Read; a list that reads is then rewritten with
// some of its rows kept, and the rewrite must hold exactly those rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/services/checker_result_codes.h"
#include "app/services/selection_file_list.h"
#include "platform/work_text_file.h"

using namespace tidewell;

namespace {

// One past the largest record index the handset hands out.
constexpr int32_t kIndexLimit = 2180;

std::filesystem::path g_folder;
std::filesystem::path g_file;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

std::string FormatRecord(const FileListEntry& record) {
  return record.title + ":" + record.name + ":" + std::to_string(record.index);
}

void WriteInput(std::string_view bytes) {
  std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::vector<std::string> LinesOnDisk() {
  WorkTextFile file;
  std::vector<std::string> lines;
  if (!file.Open(g_file) || !file.ReadLines(lines, 1u << 24)) std::abort();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder keeps the per-input writes and syncs cheap.
  std::error_code error;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
  std::string folder = (base / "fuzz_selection_list.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    folder = (std::filesystem::temp_directory_path() / "fuzz_selection_list.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
  }
  g_folder = folder;
  g_file = g_folder / kFileListName;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteInput(bytes);

  // Every line on its own, as the list parses them.
  const std::vector<std::string> lines = LinesOnDisk();
  CSelectionFileList list;
  size_t parsed = 0;
  for (const std::string& line : lines) {
    try {
      const FileListEntry record = list.ParseRecord(line);
      if (record.index >= kIndexLimit || record.selected) std::abort();
      // Title, name and index survive being written back.
      if (list.ParseRecord(FormatRecord(record)) != record) std::abort();
      ++parsed;
    } catch (const CPropertyParseException& error) {
      if (error.Reason().empty()) std::abort();
      break;
    }
  }

  std::vector<FileListEntry> records;
  const int32_t result = list.Read(g_folder.string(), records);
  if (result != 0) {
    if (result != UI_ERR_GETLIST) std::abort();
    // An empty file has no rows; otherwise the rows before the first bad line are kept.
    if (records.size() != parsed || (size != 0 && parsed == lines.size())) std::abort();
    return 0;
  }
  if (records.size() != lines.size() || parsed != lines.size() || records.empty()) std::abort();

  // Keep the rows the input's bytes pick; the rest become blank lines.
  std::vector<int> positions;
  for (size_t i = 0; i < records.size(); ++i) {
    if ((data[i % size] & 1) != 0) positions.push_back(static_cast<int>(i));
  }
  if (list.Update(positions) != 0) std::abort();
  const std::vector<std::string> rewritten = LinesOnDisk();
  if (positions.empty()) {
    // Clear: every line blanked, none dropped.
    if (rewritten.size() != records.size()) std::abort();
    for (const std::string& line : rewritten) {
      if (!line.empty()) std::abort();
    }
    return 0;
  }
  if (rewritten.size() != records.size()) std::abort();
  size_t next = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const bool kept = next < positions.size() && static_cast<size_t>(positions[next]) == i;
    if (kept) ++next;
    if (rewritten[i] != (kept ? FormatRecord(records[i]) : std::string())) std::abort();
  }

  // The rewritten list reads back the kept rows up to the first blank one.
  std::vector<FileListEntry> again;
  const int32_t reread = list.Read(g_folder.string(), again);
  size_t leading = 0;
  while (leading < positions.size() && static_cast<size_t>(positions[leading]) == leading) ++leading;
  if ((reread == 0) != (leading == records.size()) || again.size() != leading) std::abort();
  for (size_t i = 0; i < leading; ++i) {
    if (again[i] != records[i]) std::abort();
  }
  return 0;
}
