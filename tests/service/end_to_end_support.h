// The real libFerrant.so (which loads the real libWirelet.so) driven against
// the in-process handset emulator over a pty.
#pragma once

#include <filesystem>
#include <string>

#include "emulator/handset_emulator.h"
#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "service/ferrant_api.h"
#include "service_test_support.h"

namespace tidewell::service::testing {

// The folder of the running test program, where the libraries are built.
fs::path ProgramFolder();

struct FerrantLibrary {
  explicit FerrantLibrary(const fs::path& path = ProgramFolder() / FERRANT_LIBRARY_FILE);
  DynamicLibrary library;
  FerrantGetObjectFunction get = nullptr;
  FerrantPutObjectFunction put = nullptr;
  FerrantAbortFunction abort = nullptr;
};

class EmulatedHandset {
 public:
  explicit EmulatedHandset(const fs::path& store);
  ~EmulatedHandset();
  emulator::HandsetEmulator& Emulator() { return emulator_; }
  const std::string& Port() const { return port_; }
  const fs::path& Store() const { return store_; }
  void Put(const std::string& relative, const std::string& bytes) { WriteBytes(store_ / relative, bytes); }

 private:
  fs::path store_;
  emulator::HandsetEmulator emulator_;
  std::string port_;
};

bool LibraryIsLoaded(const char* name);

}  // namespace tidewell::service::testing
