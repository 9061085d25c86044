/*
 * Finds the service library beside the running program or in its installed lib folder, loads it
 * and stores its three entry points in the application state. After any failure all three entry
 * points are left null.
 */
#include "app/service_binding.h"

#include <system_error>

#include "app/workflows/app_state.h"

namespace tidewell::app {

std::filesystem::path CServiceBinding::ProgramFolder() {
  std::error_code error;
  // The /proc/self/exe link names the running executable; a failed read yields an empty folder.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// Beside the program in the build tree; lib/tidewell/ beside bin/ once installed.
std::filesystem::path CServiceBinding::DefaultLibraryPath() {
  const std::filesystem::path beside = ProgramFolder() / FERRANT_LIBRARY_FILE;
  const std::filesystem::path installed = ProgramFolder() / "../lib/tidewell" / FERRANT_LIBRARY_FILE;
  std::error_code error;
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed.lexically_normal();
  }
  return beside;
}

bool CServiceBinding::Bind(AppState& state, const std::filesystem::path& library) {
  // Unbinding first means a failed rebind never leaves the entry points of an earlier library.
  Unbind(state);
  if (!m_library.Load(library.string())) {
    m_strError = m_library.ErrorText();
    return false;
  }
  state.lpAbortIF = m_library.FunctionNamed<FerrantAbortFunction>("AbortIF");
  // Each lookup runs only when the one before it succeeded, so a null PutObjectIF covers every
  // missing entry point.
  if (state.lpAbortIF != nullptr) state.lpGetObjectIF = m_library.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
  if (state.lpGetObjectIF != nullptr) {
    state.lpPutObjectIF = m_library.FunctionNamed<FerrantPutObjectFunction>("PutObjectIF");
  }
  if (state.lpPutObjectIF == nullptr) {
    m_strError = "an entry point is missing in " + library.string();
    // Clears the entry points already found before unloading the library.
    Unbind(state);
    return false;
  }
  return true;
}

void CServiceBinding::Unbind(AppState& state) {
  // Pointers are cleared before Unload, so the state never holds addresses into an unloaded
  // library.
  state.lpAbortIF = nullptr;
  state.lpGetObjectIF = nullptr;
  state.lpPutObjectIF = nullptr;
  m_library.Unload();
}

}  // namespace tidewell::app
