// Registration as a virtual handset: a symlink to the pty path in the folder
// where port discovery looks ($XDG_RUNTIME_DIR/tidewell/handsets/).
#pragma once

#include <filesystem>
#include <string>

namespace tidewell::emulator {

class HandsetRegistration {
 public:
  HandsetRegistration() = default;
  ~HandsetRegistration();  // Unregister()
  HandsetRegistration(const HandsetRegistration&) = delete;
  HandsetRegistration& operator=(const HandsetRegistration&) = delete;

  // $XDG_RUNTIME_DIR/tidewell/handsets; empty when XDG_RUNTIME_DIR is unset
  // or not absolute.
  static std::filesystem::path DefaultFolder();

  // Creates `folder` (and its parents, mode 0700) and the link `name` in it
  // pointing to `portPath`. A stale link of that name is replaced. False with
  // `error` filled on failure.
  bool Register(const std::filesystem::path& folder, const std::string& name, const std::string& portPath,
                std::string& error);
  // Removes the link if it still points to our pty; safe to call twice.
  void Unregister();

  const std::filesystem::path& LinkPath() const { return link_; }

 private:
  std::filesystem::path link_;
  std::string target_;
};

}  // namespace tidewell::emulator
