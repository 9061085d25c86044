// The handset's object store on disk (layout in handset_emulator.h): what a
// GET of a name serves and where a PUT object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tidewell::emulator {

class ObjectStore {
 public:
  explicit ObjectStore(std::filesystem::path root);

  enum class Status { Ok, NotFound, BadName, Failed, Full };
  struct Object {
    Status status = Status::NotFound;
    std::vector<uint8_t> bytes;
  };

  Object Get(const std::string& name) const;
  Status Put(const std::string& name, std::span<const uint8_t> bytes) const;

  // A relative name of non-empty parts, none "." or "..", without NUL or "\".
  static bool IsSafeName(const std::string& name);

 private:
  std::vector<std::filesystem::path> MediaFiles(const std::filesystem::path& folder) const;
  Object InfoObject(const std::string& storeName) const;
  Object ListObject(const std::filesystem::path& folder) const;
  Object AllEnvelopes(const std::filesystem::path& folder) const;
  Object OneEnvelope(const std::filesystem::path& folder, const std::string& indexText) const;
  Status Append(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const;
  Status AddCalendarRecords(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const;
  Status Unpack(const std::filesystem::path& folder, std::span<const uint8_t> bytes) const;

  std::filesystem::path root_;
};

}  // namespace tidewell::emulator
