// libFerrant.so, loaded from the program's own folder, with its three entry
// points bound in the order AbortIF, GetObjectIF, PutObjectIF; binding stops
// at the first one missing.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dynamic_library.h"
#include "service/ferrant_api.h"

namespace tidewell::app {

struct AppState;

class CServiceBinding {
 public:
  // The folder of the running program (/proc/self/exe); empty when unknown.
  static std::filesystem::path ProgramFolder();
  static std::filesystem::path DefaultLibraryPath();

  // Loads the library and fills the state's three entry points. False when
  // the library or any entry point is missing; the state's entry points are
  // then all null and the library is unloaded.
  bool Bind(AppState& state, const std::filesystem::path& library = DefaultLibraryPath());
  // Clears the entry points and unloads the library.
  void Unbind(AppState& state);

  const std::string& ErrorText() const { return m_strError; }

 private:
  DynamicLibrary m_library;
  std::string m_strError;
};

}  // namespace tidewell::app
