/*
 * Maps OBEX object names onto files under a root folder, serving GETs and storing PUTs. Get reads
 * a plain file if one exists. Otherwise it builds an object: an info.log record count, a _p.vnt
 * listing of a media folder, one or all media envelopes, or an empty object for catalogue-shaped
 * names. Put merges calendar records into .vcs files, unpacks envelope bundles sent to media
 * stores into separate files, and appends everything else. Both first check the name with
 * IsSafeName and report results as a Status, with ENOSPC mapped to Full.
 */
#include "emulator/object_store.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <regex>
#include <system_error>

#include "emulator/calendar_merge.h"
#include "emulator/vnote_text.h"

namespace tidewell::emulator {

namespace fs = std::filesystem;

namespace {

// The media kinds whose object sent to the handset is a bundle of envelopes.
const std::vector<std::string> kMediaStores = {"pn_vi", "pn_au", "pn_im", "pn_vo", "pn_mi", "pn_vc", "pn_ic"};
// Nine digits stay below 10^9, so stoul in OneEnvelope cannot overflow.
constexpr int kMaxIndexDigits = 9;
// Whole calendar objects: what is sent to them is merged, not appended.
constexpr char kCalendarExtension[] = ".vcs";

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One read of the whole file: media files run to megabytes.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& out) {
  // Opening at the end lets tellg give the size; a short read returns false, leaving out resized
  // but only partly filled.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  out.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return in.gcount() == static_cast<std::streamsize>(size);
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Names of the catalogue's shape: a store object, a list object or an
// information object. Missing ones are served empty, as a handset with an
// empty store does.
bool IsCatalogueName(const std::string& name) {
  // Matches the whole name, e.g. telecom/pb.vcf or telecom/cal/info.log, but not telecom/pb/x.vcf:
  // the store name is lowercase letters, digits and underscores only.
  static const std::regex pattern(R"(telecom/[a-z0-9_]+(\.vcf|\.vcs|\.vnt|/info\.log))");
  return std::regex_match(name, pattern);
}

bool IsRecordEnd(std::string line) {
  // A trailing CR is dropped first, so CRLF and LF files count the same.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line == "END:VCARD" || line == "END:VEVENT" || line == "END:VTODO" || line == "END:VNOTE";
}

std::size_t CountRecords(const std::vector<uint8_t>& bytes) {
  // Counts END lines of vCard, vEvent, vTodo and vNote records; a file with none counts 0.
  std::size_t count = 0;
  std::size_t start = 0;
  const std::string text(bytes.begin(), bytes.end());
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (IsRecordEnd(text.substr(start, end - start))) ++count;
    start = end + 1;
  }
  return count;
}

bool IsIndex(const std::string& text) {
  // One to nine decimal digits; leading zeros pass, so 007 names entry 7.
  return !text.empty() && text.size() <= kMaxIndexDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The part of an envelope's file name that may become a file in a media
// folder: after the last "\" or "/", never "." or "..".
std::string SafeLeafName(const std::string& name, std::size_t position) {
  // NUL bytes are removed after the cut; an empty, "." or ".." leaf is named from the envelope's
  // 1-based position, e.g. the third becomes unnamed-3.
  const auto cut = name.find_last_of("\\/");
  std::string leaf = cut == std::string::npos ? name : name.substr(cut + 1);
  leaf.erase(std::remove(leaf.begin(), leaf.end(), '\0'), leaf.end());
  if (leaf.empty() || leaf == "." || leaf == "..") leaf = "unnamed-" + std::to_string(position + 1);
  return leaf;
}

ObjectStore::Status WriteFailure(int error) {
  // Only ENOSPC is reported as Full; every other error code becomes Failed.
  return error == ENOSPC ? ObjectStore::Status::Full : ObjectStore::Status::Failed;
}

}  // namespace

ObjectStore::ObjectStore(fs::path root) : root_(std::move(root)) {}

bool ObjectStore::IsSafeName(const std::string& name) {
  // Rejects empty or absolute names, any backslash or NUL, and any empty, "." or ".." part, so
  // a//b, a/ and ../x all fail and the joined path cannot climb above root_ through its own text.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos ||
      name.find('\\') != std::string::npos) {
    return false;
  }
  std::size_t start = 0;
  // The <= lets the loop see the part after a trailing slash, which is empty and so rejected.
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Keeps regular files only, skipping hidden ones and info.log; sorting makes the 1-based numbering
// used by listings and single-envelope fetches the same. A folder that can't be read yields an
// empty or partial list.
std::vector<fs::path> ObjectStore::MediaFiles(const fs::path& folder) const {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string leaf = it->path().filename().string();
    if (leaf.empty() || leaf.front() == '.' || leaf == "info.log") continue;
    if (IsRegularFile(it->path())) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A media folder counts its files; otherwise the first readable .vcf, .vcs or .vnt file of that
// name counts its records. With neither, the result is Total-Records:0 followed by CRLF.
ObjectStore::Object ObjectStore::InfoObject(const std::string& storeName) const {
  std::size_t records = 0;
  const fs::path folder = root_ / storeName;
  if (IsDirectory(folder)) {
    records = MediaFiles(folder).size();
  } else {
    for (const char* extension : {".vcf", ".vcs", ".vnt"}) {
      std::vector<uint8_t> bytes;
      const fs::path whole = root_ / (storeName + extension);
      if (IsRegularFile(whole) && ReadFile(whole, bytes)) {
        records = CountRecords(bytes);
        break;
      }
    }
  }
  return {Status::Ok, Bytes("Total-Records:" + std::to_string(records) + "\r\n")};
}

// Numbers files from 1 in MediaFiles order, the numbering OneEnvelope uses to pick a file.
ObjectStore::Object ObjectStore::ListObject(const fs::path& folder) const {
  std::string text;
  int index = 0;
  for (const auto& file : MediaFiles(folder)) text += ListRecord(file.filename().string(), ++index);
  return {Status::Ok, Bytes(text)};
}

ObjectStore::Object ObjectStore::AllEnvelopes(const fs::path& folder) const {
  // Envelopes go straight into the object: a media folder may hold hundreds
  // of megabytes, and a second whole copy costs as much again.
  Object object{Status::Ok, {}};
  int index = 0;
  for (const auto& file : MediaFiles(folder)) {
    std::vector<uint8_t> bytes;
    // One unreadable file fails the whole object instead of leaving a gap in the numbering.
    if (!ReadFile(file, bytes)) return {Status::Failed, {}};
    const std::string envelope = MediaEnvelope(file.filename().string(), bytes, ++index);
    object.bytes.insert(object.bytes.end(), envelope.begin(), envelope.end());
  }
  return object;
}

ObjectStore::Object ObjectStore::OneEnvelope(const fs::path& folder, const std::string& indexText) const {
  // IsIndex has limited the text to at most nine digits, so stoul succeeds; index 0 or one past
  // the file count gives NotFound.
  const auto index = std::stoul(indexText);
  const auto files = MediaFiles(folder);
  if (index < 1 || index > files.size()) return {Status::NotFound, {}};
  std::vector<uint8_t> bytes;
  if (!ReadFile(files[index - 1], bytes)) return {Status::Failed, {}};
  return {Status::Ok, Bytes(MediaEnvelope(files[index - 1].filename().string(), bytes, static_cast<int>(index)))};
}

ObjectStore::Object ObjectStore::Get(const std::string& name) const {
  if (!IsSafeName(name)) return {Status::BadName, {}};
  const fs::path path = root_ / name;
  // An existing file wins over every object built from folders or counts.
  if (IsRegularFile(path)) {
    Object object{Status::Ok, {}};
    if (!ReadFile(path, object.bytes)) object.status = Status::Failed;
    return object;
  }
  // Nine is the length of "/info.log", so telecom/pb/info.log asks for the store telecom/pb.
  if (EndsWith(name, "/info.log")) return InfoObject(name.substr(0, name.size() - 9));
  if (EndsWith(name, "_p.vnt")) {
    // Six strips "_p.vnt", so telecom/pn_im_p.vnt lists the folder telecom/pn_im.
    const fs::path folder = root_ / name.substr(0, name.size() - 6);
    if (IsDirectory(folder)) return ListObject(folder);
  }
  if (EndsWith(name, ".vnt")) {
    const std::string base = name.substr(0, name.size() - 4);
    // A name.vnt matching a folder sends every envelope in it as one bundle.
    if (IsDirectory(root_ / base)) return AllEnvelopes(root_ / base);
    // "<media folder>/<index>.vnt"; a media folder lies below "telecom/".
    const auto slash = base.rfind('/');
    // base.find('/') < slash needs another slash before the last one, so telecom/pn_im/3.vnt gives
    // folder telecom/pn_im and index 3, while 3.vnt alone does not qualify.
    if (slash != std::string::npos && base.find('/') < slash && IsIndex(base.substr(slash + 1)) &&
        IsDirectory(root_ / base.substr(0, slash))) {
      return OneEnvelope(root_ / base.substr(0, slash), base.substr(slash + 1));
    }
  }
  // A catalogue-shaped name with nothing behind it is served as an empty object, not NotFound.
  if (IsCatalogueName(name)) return {Status::Ok, {}};
  return {Status::NotFound, {}};
}

// Creates missing parent folders, then adds to any existing file instead of replacing it; open and
// write errors go through errno to Full or Failed.
ObjectStore::Status ObjectStore::Append(const fs::path& relative, std::span<const uint8_t> bytes) const {
  const fs::path path = root_ / relative;
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return WriteFailure(error.value());
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return WriteFailure(errno);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return out ? Status::Ok : WriteFailure(errno);
}

ObjectStore::Status ObjectStore::AddCalendarRecords(const fs::path& relative, std::span<const uint8_t> bytes) const {
  const std::string records = CalendarRecords(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // With no calendar records recognized, the bytes are appended unchanged like any other object.
  if (records.empty()) return Append(relative, bytes);
  const fs::path path = root_ / relative;
  std::vector<uint8_t> stored;
  // Any stored file is read in full and merged, and the file is then rewritten whole instead of
  // appended.
  if (IsRegularFile(path) && !ReadFile(path, stored)) return Status::Failed;
  const std::string merged = MergeCalendarRecords(std::string(stored.begin(), stored.end()), records);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return WriteFailure(error.value());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return WriteFailure(errno);
  out.write(merged.data(), static_cast<std::streamsize>(merged.size()));
  out.flush();
  return out ? Status::Ok : WriteFailure(errno);
}

ObjectStore::Status ObjectStore::Unpack(const fs::path& folder, std::span<const uint8_t> bytes) const {
  const auto files = UnpackEnvelopes(std::string(bytes.begin(), bytes.end()));
  // NotFound here means the bytes held no envelopes; Put then falls back to appending them as one
  // file.
  if (files.empty()) return Status::NotFound;
  std::error_code error;
  fs::create_directories(root_ / folder, error);
  if (error) return WriteFailure(error.value());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Each envelope becomes its own file, replacing one with the same leaf name; the first failed
    // write stops the loop, and files already written stay.
    std::ofstream out(root_ / folder / SafeLeafName(files[i].name, i), std::ios::binary | std::ios::trunc);
    if (!out) return WriteFailure(errno);
    out.write(reinterpret_cast<const char*>(files[i].bytes.data()), static_cast<std::streamsize>(files[i].bytes.size()));
    out.flush();
    if (!out) return WriteFailure(errno);
  }
  return Status::Ok;
}

ObjectStore::Status ObjectStore::Put(const std::string& name, std::span<const uint8_t> bytes) const {
  if (!IsSafeName(name)) return Status::BadName;
  if (EndsWith(name, kCalendarExtension)) {
    // A bare calendar name such as cal.vcs goes under telecom/; a name with a slash is used as
    // given.
    return AddCalendarRecords(name.find('/') != std::string::npos ? fs::path(name) : fs::path("telecom") / name, bytes);
  }
  // Any other name with a slash is appended at that path, so unpacking applies only to bare names
  // such as pn_im.vnt.
  if (name.find('/') != std::string::npos) return Append(name, bytes);
  for (const auto& media : kMediaStores) {
    if (name == media + ".vnt") {
      const Status unpacked = Unpack(fs::path("telecom") / media, bytes);
      // Only a bundle with no envelopes falls through to a plain append; success and write
      // failures return as they are.
      if (unpacked != Status::NotFound) return unpacked;
      break;
    }
  }
  // Remaining bare names are appended under telecom/, e.g. pb.vcf goes to telecom/pb.vcf.
  return Append(fs::path("telecom") / name, bytes);
}

}  // namespace tidewell::emulator
