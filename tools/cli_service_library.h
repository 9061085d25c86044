// libFerrant.so for the command line: beside the program in the build tree,
// in ../lib/tidewell/ once installed.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dynamic_library.h"
#include "service/ferrant_api.h"

namespace tidewell::cli {

// Where the library is looked for, first match wins.
std::filesystem::path FindServiceLibrary(const std::filesystem::path& programFolder);
std::filesystem::path ProgramFolder();

class ServiceLibrary {
 public:
  // False with error() saying why.
  bool Load();
  const std::string& Error() const { return error_; }

  FerrantGetObjectFunction get = nullptr;
  FerrantPutObjectFunction put = nullptr;
  FerrantAbortFunction abort = nullptr;

 private:
  DynamicLibrary library_;
  std::string error_;
};

}  // namespace tidewell::cli
