/*
 * Runs the receive, list and send commands. Each one resolves the port, reads the password, runs a
 * single service call through RunCall with a ProgressReporter as the notice window, and passes the
 * outcome to Report for the message and exit code. A receive with --select or --match, and every
 * list, go through RunReceiveSelected. There the engine sends WM_STATUSNOTICE_FILELIST, and
 * ListChooser rewrites the title list file before the engine reads it back. List works in a fresh
 * temporary folder that is removed afterwards. The "files received" counts compare the folder's
 * names before and after the call.
 */
#include "tools/cli_transfer.h"

#include <fnmatch.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/services/selection_file_list.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "tools/cli_exit_codes.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

// Collects only the entries' file names, subfolders included. Any iteration error, including a
// folder that does not exist, ends the loop quietly and returns the names found so far, which may
// be none.
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

// Counts names present now but absent from before, and never counts the title list file. For
// example, before {a.vcf} and now {a.vcf, b.vcf, c.vcf} gives 2. A file overwritten under a name
// it already had is not counted.
size_t NewFileCount(const std::set<std::string>& before, const std::string& folder) {
  size_t count = 0;
  for (const std::string& name : FileNames(folder)) {
    if (before.count(name) == 0 && name != kFileListName) ++count;
  }
  return count;
}

std::string KindLabel(const CliKind& kind) { return kind.name; }

// The title list of receive-selected and list: what the user picked is kept,
// every other line is blanked before the engine reads the file back.
class ListChooser {
 public:
  // request_ is kept by reference, so the chooser must not outlive the request it was built from.
  ListChooser(const CliRequest& request, std::string folder) : request_(request), folder_(std::move(folder)) {}

  // Called from the progress send handler while the service call runs, and always answers 0. An
  // unreadable or empty list is cleared, so nothing is received. For list, the titles are printed
  // and counted, then the list is cleared to stop the engine. Otherwise the 0-based positions of
  // the chosen records are kept with Update, or the list is cleared when none was chosen.
  intptr_t OnFileList() {
    std::vector<FileListEntry> records;
    if (list_.Read(folder_, records) != 0 || records.empty()) {
      list_.Clear();
      return 0;
    }
    if (request_.command == CliCommand::List) {
      for (size_t i = 0; i < records.size(); ++i) {
        // Numbers start at 1 because --select numbers are matched against position + 1 in Chosen.
        std::printf("%4zu  %s\n", i + 1, records[i].title.c_str());
      }
      listed_ = records.size();
      list_.Clear();
      return 0;
    }
    std::vector<int> positions;
    for (size_t i = 0; i < records.size(); ++i) {
      if (Chosen(i, records[i])) positions.push_back(static_cast<int>(i));
    }
    chosen_ = positions.size();
    // With no match the list is cleared, and chosen_ stays 0; RunReceiveSelected turns that into
    // kExitNothingToTransfer.
    if (positions.empty()) list_.Clear();
    else list_.Update(positions);
    return 0;
  }

  bool Create() { return list_.Create(folder_) == 0; }
  std::string Path() { return list_.GetFullPath(folder_); }
  void Delete() { list_.Delete(folder_); }
  size_t Chosen() const { return chosen_; }
  size_t Listed() const { return listed_; }

 private:
  // A non-empty --match takes precedence over --select. The glob is tried on the title, then on
  // the name, with no fnmatch flags, so * also crosses '/' and leading dots. Otherwise the 1-based
  // number is looked up: with select {2, 5}, positions 1 and 4 are kept.
  bool Chosen(size_t position, const FileListEntry& record) const {
    if (!request_.match.empty()) {
      return ::fnmatch(request_.match.c_str(), record.title.c_str(), 0) == 0 ||
             ::fnmatch(request_.match.c_str(), record.name.c_str(), 0) == 0;
    }
    return std::find(request_.select.begin(), request_.select.end(), static_cast<int>(position + 1)) !=
           request_.select.end();
  }

  const CliRequest& request_;
  std::string folder_;
  CSelectionFileList list_;
  size_t chosen_ = 0;
  size_t listed_ = 0;
};

// The list file must exist before the call, and the folder's names are read after it is created.
// While listing, progress is forced quiet and has no byte meter. After the call the list file is
// deleted before the new files are counted, whatever the result.
int RunReceiveSelected(const CliRequest& request, const TransferSetup& setup, const std::string& folder,
                       std::FILE* progressOut) {
  const Port port = ResolvePort(request.port, setup);
  if (port.exitCode != kExitSuccess) return port.exitCode;
  std::string password;
  if (!ReadPassword(request.passwordFile, password)) return kExitFileError;
  const bool listing = request.command == CliCommand::List;
  ListChooser chooser(request, folder);
  if (!chooser.Create()) {
    PrintError(ResultText(RS_ERR_FILEIO, errno, request.kind->windowKind, false) + " (" + folder + ")");
    return kExitFileError;
  }
  const auto before = FileNames(folder);
  ProgressReporter progress(listing ? Verbosity::Quiet : setup.verbosity, setup.terminal, progressOut,
                            "Receiving " + KindLabel(*request.kind));
  ReceivedBytesMeter meter;
  if (!listing) progress.SetByteMeter(&meter);
  // The handler captures chooser by reference. This is valid because the call, the only time
  // notices arrive, ends inside chooser's lifetime.
  progress.SetSendHandler([&](unsigned int message, uintptr_t, intptr_t) -> intptr_t {
    return message == WM_STATUSNOTICE_FILELIST ? chooser.OnFileList() : 0;
  });
  // Kept in a named string so the c_str() passed to get stays valid for the whole call.
  const std::string listPath = chooser.Path();
  const CallOutcome call = RunCall(setup, [&](int* lastError) {
    return setup.service->get(progress.Window(), port.path.c_str(), TRANSFER_MODE_RECEIVE_SELECTED, password.c_str(),
                              ServiceKindOfCli(*request.kind), listPath.c_str(), lastError, request.outlook ? 1 : 0);
  });
  progress.Finish();
  chooser.Delete();
  if (listing) {
    // The list was emptied on purpose: the engine stops with "interrupted".
    if (!call.cancelled && (call.result == RS_ERR_ABORT || call.result == RS_NORMAL)) {
      // For list, only an uncancelled abort or normal result counts as success. A Ctrl-C or any
      // other result goes to Report.
      if (!Quiet(setup)) std::printf("%zu %s on the handset (port %s)\n", chooser.Listed(),
                                     KindLabel(*request.kind).c_str(), port.path.c_str());
      return kExitSuccess;
    }
    return Report(call, request.kind->windowKind, false, port, setup);
  }
  // A Ctrl-C goes to Report even when nothing matched; an uncancelled empty choice gets its own
  // exit code instead of the engine's interrupted message.
  if (!call.cancelled && chooser.Chosen() == 0 && (call.result == RS_ERR_ABORT || call.result == RS_NORMAL)) {
    PrintError("no object on the handset matched; nothing was received");
    return kExitNothingToTransfer;
  }
  const int code = Report(call, request.kind->windowKind, false, port, setup);
  if (code == kExitSuccess && !Quiet(setup)) {
    std::printf("%zu files received into %s (port %s)\n", NewFileCount(before, folder), folder.c_str(),
                port.path.c_str());
  }
  return code;
}

}  // namespace

// The folder is created and proven writable before any port lookup, so a bad folder fails without
// touching the handset. Any --select or --match turns the receive-all into a selected receive.
int RunReceive(const CliRequest& request, const TransferSetup& setup) {
  if (!PrepareFolder(request.folder, request.kind->windowKind)) return kExitFileError;
  const std::string folder = AbsoluteFolder(request.folder);
  if (!request.select.empty() || !request.match.empty()) {
    return RunReceiveSelected(request, setup, folder, stdout);
  }
  const Port port = ResolvePort(request.port, setup);
  if (port.exitCode != kExitSuccess) return port.exitCode;
  std::string password;
  if (!ReadPassword(request.passwordFile, password)) return kExitFileError;
  const auto before = FileNames(folder);
  if (!Quiet(setup)) std::printf("Receiving %s from %s into %s\n", request.kind->name, port.path.c_str(), folder.c_str());
  ProgressReporter progress(setup.verbosity, setup.terminal, stdout, "Receiving " + KindLabel(*request.kind));
  ReceivedBytesMeter meter;
  progress.SetByteMeter(&meter);
  const CallOutcome call = RunCall(setup, [&](int* lastError) {
    return setup.service->get(progress.Window(), port.path.c_str(), TRANSFER_MODE_RECEIVE_ALL, password.c_str(),
                              ServiceKindOfCli(*request.kind), folder.c_str(), lastError, request.outlook ? 1 : 0);
  });
  progress.Finish();
  const int code = Report(call, request.kind->windowKind, false, port, setup);
  if (code == kExitSuccess && !Quiet(setup)) {
    std::printf("%zu files received into %s (port %s)\n", NewFileCount(before, folder), folder.c_str(),
                port.path.c_str());
    // The kind is compared through its windowKind against the "contacts" entry of the kind table.
    if (request.kind->windowKind == FindCliKind("contacts")->windowKind) {
      std::printf("The handset owner's own card, the first in its phonebook, was left out.\n");
    }
  }
  return code;
}

// mkdtemp rewrites the XXXXXX in pattern in place, so folder points into pattern and stays valid
// in this scope. The folder and everything in it are removed whatever the result, and removal
// errors are ignored.
int RunList(const CliRequest& request, const TransferSetup& setup) {
  char pattern[] = "/tmp/tidewell-list-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) {
    PrintError(ResultText(RS_ERR_FILEIO, errno, request.kind->windowKind, false));
    return kExitFileError;
  }
  const int code = RunReceiveSelected(request, setup, folder, stdout);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return code;
}

// Every file is checked before the port is looked up. It must exist as a regular file (a symlink
// to one passes), and its argument text must hold no tab or newline, because the list given to put
// is newline-joined. For example, a.txt and b.txt in /home/x give "/home/x/a.txt\n/home/x/b.txt".
int RunSend(const CliRequest& request, const TransferSetup& setup) {
  std::string files;
  for (const std::string& file : request.files) {
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    if (error || !fs::is_regular_file(path, error) || file.find_first_of("\t\n") != std::string::npos) {
      // The filesystem error is reported when there was one; otherwise ENOENT is used, which also
      // covers the tab/newline rejection.
      PrintError(ResultText(RS_ERR_FILEIO, error ? error.value() : ENOENT, request.kind->windowKind, true) + " (" + file + ")");
      return kExitFileError;
    }
    if (!files.empty()) files += '\n';
    files += path.lexically_normal().string();
  }
  const Port port = ResolvePort(request.port, setup);
  if (port.exitCode != kExitSuccess) return port.exitCode;
  std::string password;
  if (!ReadPassword(request.passwordFile, password)) return kExitFileError;
  if (!Quiet(setup)) {
    std::printf("Sending %zu %s files to %s\n", request.files.size(), request.kind->name, port.path.c_str());
  }
  ProgressReporter progress(setup.verbosity, setup.terminal, stdout, "Sending " + KindLabel(*request.kind));
  // The meter is built from the same newline-joined list the service receives.
  SentBytesMeter meter = SentBytesMeter::OfSendList(files);
  progress.SetByteMeter(&meter);
  const CallOutcome call = RunCall(setup, [&](int* lastError) {
    return setup.service->put(progress.Window(), port.path.c_str(), TRANSFER_MODE_SEND, password.c_str(),
                              ServiceKindOfCli(*request.kind), files.c_str(), lastError);
  });
  progress.Finish();
  const int code = Report(call, request.kind->windowKind, true, port, setup);
  if (code == kExitSuccess && !Quiet(setup)) {
    std::printf("%zu files sent (port %s)\n", request.files.size(), port.path.c_str());
  }
  return code;
}

}  // namespace tidewell::cli
