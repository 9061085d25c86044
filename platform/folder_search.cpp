/*
 * Lists folder entries, either through std::filesystem or through an already open descriptor.
 * Names are matched against suffixes ignoring ASCII case. Listings are sorted by name ignoring
 * case, with ties broken by raw bytes.
 */
#include "platform/folder_search.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace tidewell {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names equal ignoring case fall back to byte order: "a", "B", "b" sort in that order, since 'B'
// (66) precedes 'b' (98).
bool LessIgnoringCase(const FolderEntry& a, const FolderEntry& b) {
  const auto lessChar = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), lessChar))
    return true;
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), lessChar))
    return false;
  return a.name < b.name;
}

}  // namespace

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (suffix.size() > name.size()) return false;
  // The size check above keeps this substr in range.
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (LowerAscii(tail[i]) != LowerAscii(suffix[i])) return false;
  }
  return true;
}

int ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return error.value();
  // A failed increment leaves error set, and the partial listing is then discarded below.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    std::error_code typeError;
    // An entry whose type cannot be read is listed as not a folder; typeError is not reported.
    entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
  }
  if (error) {
    entries.clear();
    return error.value();
  }
  std::sort(entries.begin(), entries.end(), LessIgnoringCase);
  return 0;
}

int FindByExtension(const std::filesystem::path& folder, std::string_view extension,
                    std::vector<FolderEntry>& entries) {
  const int error = ListFolder(folder, entries);
  // ".*" keeps every entry, including names with no dot at all.
  if (error != 0 || extension == ".*") return error;
  std::erase_if(entries, [extension](const FolderEntry& entry) { return !EndsWithIgnoringCase(entry.name, extension); });
  return 0;
}

std::vector<std::string> NamesInFolder(int folderFd, const std::function<bool(std::string_view)>& keep) {
  std::vector<std::string> names;
  // A copy of the descriptor: closedir closes what it was given.
  const int listFd = ::dup(folderFd);
  if (listFd < 0) return names;
  DIR* listing = ::fdopendir(listFd);
  if (listing == nullptr) {
    ::close(listFd);
    return names;
  }
  // readdir also returns "." and ".."; whether they appear depends only on keep.
  while (const dirent* entry = ::readdir(listing)) {
    if (keep(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace tidewell
