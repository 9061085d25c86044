#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace tidewell {

namespace {

// The folder of the program or library this code is linked into.
std::filesystem::path FolderOfThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FolderOfThisModule), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  std::filesystem::path module = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path() : module.parent_path();
}

// A bare name is looked for beside the loading module first: that is what
// RUNPATH $ORIGIN asks for, and it keeps working where a sanitizer's dlopen
// interceptor hides the caller's RUNPATH from the loader.
std::string ResolveBareName(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const std::filesystem::path folder = FolderOfThisModule();
  if (folder.empty()) return name;
  std::error_code error;
  const std::filesystem::path beside = folder / name;
  return std::filesystem::exists(beside, error) ? beside.string() : name;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Load(const std::string& name) {
  Unload();
  handle_ = dlopen(ResolveBareName(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : "dlopen failed";
    return false;
  }
  error_.clear();
  return true;
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace tidewell
