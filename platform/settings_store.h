// The program's settings: typed values (strings and 32-bit numbers) under
// registry-style key paths such as "Software\ZEV\ZEVOrrinXfer\Log", kept per
// root in a REGEDIT4-style text file.
//
// Every operation reads the file afresh, so values written by another process
// are seen at once. Writes lock a companion ".lock" file around the whole
// read-modify-write and replace the file atomically (temporary file + rename),
// so two writers never lose each other's values and a reader never sees half a
// file. Key paths and value names compare without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace tidewell {

enum class SettingsRoot { CurrentUser, LocalMachine };

enum class SettingsStatus {
  Ok,
  Missing,    // the key or value does not exist (error is ENOENT)
  WrongType,  // the value exists with another type (error is 0)
  Failed,     // the store could not be read or written (error says why)
};

struct SettingsResult {
  SettingsStatus status = SettingsStatus::Ok;
  int error = 0;  // system error number; 0 when status is Ok or WrongType

  bool Ok() const { return status == SettingsStatus::Ok; }
  static SettingsResult Success() { return {}; }
  static SettingsResult Missing();
  static SettingsResult WrongType() { return {SettingsStatus::WrongType, 0}; }
  static SettingsResult Failed(int error) { return {SettingsStatus::Failed, error}; }
};

class SettingsStore {
 public:
  SettingsStore(SettingsRoot root, std::filesystem::path file, bool writable);

  // $XDG_CONFIG_HOME/ZEV/registry.reg (default ~/.config), written.
  static SettingsStore CurrentUser();
  // /etc/xdg/ZEV/registry.reg, only read.
  static SettingsStore LocalMachine();

  SettingsRoot Root() const { return root_; }
  const std::filesystem::path& File() const { return file_; }
  bool Writable() const { return writable_; }
  // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE", as the file's section headers name it.
  const char* RootName() const;

 private:
  SettingsRoot root_;
  std::filesystem::path file_;
  bool writable_;
};

// An open key of a store. Open it with OpenOrCreate, then read and write its
// values; every call goes to the file.
class SettingsKey {
 public:
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  // Opens keyPath ("Software\ZEV\ZEVOrrinXfer"). A missing key is created in a
  // writable store; in a read-only one it is reported as Missing.
  SettingsResult OpenOrCreate(const SettingsStore& store, std::string_view keyPath);

  // The empty name is the key's default value ("@" in the file).
  // capacity counts the terminating zero of a C buffer, like a registry read:
  // a value that does not fit fails with ERANGE and leaves value unchanged.
  SettingsResult ReadString(std::string_view name, std::string& value,
                            size_t capacity = kUnlimited) const;
  SettingsResult ReadNumber(std::string_view name, uint32_t& value) const;

  // Strings holding a line break or a zero byte are refused (EINVAL): the file
  // format cannot carry them.
  SettingsResult WriteString(std::string_view name, std::string_view value);
  SettingsResult WriteNumber(std::string_view name, uint32_t value);

  // Forgets the key; Failed (EBADF) when it was not open.
  SettingsResult Close();
  bool IsOpen() const { return open_; }

 private:
  SettingsResult ReadStoredText(std::string_view name, std::string& text) const;
  SettingsResult WriteValue(std::string_view name, std::string_view text);

  std::filesystem::path file_;
  std::string section_;  // "HKEY_CURRENT_USER\Software\..."
  bool writable_ = false;
  bool open_ = false;
};

}  // namespace tidewell
