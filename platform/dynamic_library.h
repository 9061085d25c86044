// A shared library loaded at run time (RTLD_NOW | RTLD_LOCAL) and unloaded when
// the object goes away.
#pragma once

#include <string>

namespace tidewell {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads `name`; a name without "/" is looked for beside the program or
  // library this code is linked into, then through the usual search. False on
  // failure; ErrorText() then says why.
  bool Load(const std::string& name);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }

  // The exported symbol's address, or nullptr when it is missing.
  void* Symbol(const char* name) const;
  template <typename Function>
  Function FunctionNamed(const char* name) const { return reinterpret_cast<Function>(Symbol(name)); }

  const std::string& ErrorText() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tidewell
