/*
 * Helpers for the end-to-end suite. They find the running program's folder, load the Ferrant
 * library and look up its three entry points, and run a handset emulator on a store folder,
 * stopping it on destruction. A last helper tests whether a shared library is already mapped.
 */
#include "end_to_end_support.h"

#include <dlfcn.h>

#include <stdexcept>

namespace tidewell::service::testing {

// Relies on Linux /proc, where this link names the executable itself.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

FerrantLibrary::FerrantLibrary(const fs::path& path) {
  // Throws with the loader's message, so a missing library fails the test at construction.
  if (!library.Load(path.string())) throw std::runtime_error(library.ErrorText());
  get = library.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
  put = library.FunctionNamed<FerrantPutObjectFunction>("PutObjectIF");
  abort = library.FunctionNamed<FerrantAbortFunction>("AbortIF");
}

EmulatedHandset::EmulatedHandset(const fs::path& store) : store_(store) {
  for (const char* folder : {"telecom/pn_vi", "telecom/pn_au", "telecom/pn_im", "telecom/pn_vo", "telecom/pn_mi",
                             "telecom/pn_vc", "telecom/pn_ic"}) {
    fs::create_directories(store_ / folder);
  }
  emulator::EmulatorConfig config;
  config.store = store_;
  emulator_.SetConfig(config);
  // The port is read only after a successful start.
  if (!emulator_.Start()) throw std::runtime_error("emulator: " + emulator_.LastError());
  port_ = emulator_.PortPath();
}

EmulatedHandset::~EmulatedHandset() { emulator_.Stop(); }

bool LibraryIsLoaded(const char* name) {
  // RTLD_NOLOAD returns a handle only for a library already mapped and never loads one; dlclose
  // drops the reference this call added.
  void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace tidewell::service::testing
