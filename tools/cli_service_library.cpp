/*
 * Finds and loads the transfer service library. ProgramFolder reads the program's own path from
 * /proc/self/exe. FindServiceLibrary prefers the library beside it and then the installed lib
 * folder. Load resolves the three entry points.
 */
#include "tools/cli_service_library.h"

#include <system_error>

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

// Installed layout: bin/tidewell-cli and lib/tidewell/libFerrant.so.
constexpr char kInstalledLibraryFolder[] = "../lib/tidewell";

}  // namespace

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // An unreadable link gives an empty folder, and the library is then looked for by its bare file
  // name.
  return error ? fs::path() : program.parent_path();
}

fs::path FindServiceLibrary(const fs::path& programFolder) {
  const fs::path beside = programFolder / FERRANT_LIBRARY_FILE;
  std::error_code error;
  if (fs::exists(beside, error)) return beside;
  const fs::path installed = programFolder / kInstalledLibraryFolder / FERRANT_LIBRARY_FILE;
  if (fs::exists(installed, error)) return installed.lexically_normal();
  // When neither exists, the path beside the program is returned so the load error names it.
  return beside;
}

bool ServiceLibrary::Load() {
  const fs::path path = FindServiceLibrary(ProgramFolder());
  if (!library_.Load(path.string())) {
    error_ = "cannot load " + path.string() + ": " + library_.ErrorText();
    return false;
  }
  get = library_.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
  put = library_.FunctionNamed<FerrantPutObjectFunction>("PutObjectIF");
  abort = library_.FunctionNamed<FerrantAbortFunction>("AbortIF");
  // All three entry points are needed; any one missing fails the load.
  if (get == nullptr || put == nullptr || abort == nullptr) {
    error_ = "an entry point is missing in " + path.string();
    return false;
  }
  return true;
}

}  // namespace tidewell::cli
