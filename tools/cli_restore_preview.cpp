/*
 * Stands in for the handset during restore --dry-run. RunTransfer gets each step's send list from
 * CQuickSequence. It prints the kind's folder and every entry relative to the backup folder, adds
 * to the file and kind totals, and reports success without sending. Error messages are printed and
 * their id kept for the exit code.
 */
#include "tools/cli_restore_preview.h"

#include <cstdio>
#include <filesystem>

#include "app/services/quick_folder_checker.h"
#include "platform/transfer_codes.h"
#include "tools/cli_quick_host.h"
#include "tools/cli_transfer_support.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

// "Image/sunrise.png", and where a file from a sub folder goes.
std::string ShownEntry(const std::string& line, const fs::path& base) {
  // With base /b, "/b/Image/sunrise.png\tAlbum" shows as "Image/sunrise.png  (into the handset's
  // folder "Album")"; a line without a tab shows only the path.
  const size_t tab = line.find('\t');
  std::string shown = fs::path(line.substr(0, tab)).lexically_relative(base).generic_string();
  if (tab != std::string::npos) shown += "  (into the handset's folder \"" + line.substr(tab + 1) + "\")";
  return shown;
}

}  // namespace

app::QuickTransferOutcome CliRestorePreview::RunTransfer(const app::CTransThread& request, const app::QuickStep& step,
                                                         int) {
  CQuickFolderChecker names;
  std::string folder = fs::path(base_).generic_string();
  // The folder is given a trailing '/' before MakeFolderName works on it.
  if (folder.empty() || folder.back() != '/') folder += '/';
  names.MakeFolderName(folder, step.objectIndex);
  const size_t count = SendListCount(request.m_SendList);
  std::printf("%s %s: %zu files from %s\n", StepPlace(step).c_str(), StepKindName(step), count, folder.c_str());
  size_t start = 0;
  // Each newline-separated entry is shown, the last one even without a closing newline; an empty
  // list prints nothing.
  while (start < request.m_SendList.size()) {
    size_t end = request.m_SendList.find('\n', start);
    if (end == std::string::npos) end = request.m_SendList.size();
    std::printf("  %s\n", ShownEntry(request.m_SendList.substr(start, end - start), base_).c_str());
    start = end + 1;
  }
  // Totals for RunRestorePreview's summary line.
  files_ += count;
  ++kinds_;
  return {true, RS_NORMAL};
}

void CliRestorePreview::ShowErrorId(int base) {
  lastErrorId_ = base;
  PrintError(EnglishText(base));
}

}  // namespace tidewell::cli
