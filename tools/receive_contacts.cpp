// Receives the handset's contacts through the transfer service into a folder
// (one ".vcf" file per contact) and prints every notice, then the result.
//
//   tidewell-receive [--port PORT] FOLDER [PASSWORD]
//
// Without --port the service looks for the handset itself (USB devices and
// registered virtual handsets).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/system_error.h"
#include "service/ferrant_api.h"

namespace {

// Prints the notice's name, or a placeholder for an unknown number, with both parameters widened
// to the largest integer types. The flush makes each notice appear during the call even when
// stdout is piped.
void PrintNotice(NoticeWindow*, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  const char* name = tidewell::StatusMessageName(message);
  std::printf("  %-30s wParam=%ju lParam=%jd\n", name != nullptr ? name : "(unknown notice)",
              static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
  std::fflush(stdout);
}

// Prints notices that expect an answer the same way, and always answers 0.
intptr_t SendNotice(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  PrintNotice(self, message, wParam, lParam);
  return 0;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port PORT] FOLDER [PASSWORD]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  const char* port = nullptr;
  // --port is recognised only as the first argument and only with a value after it; a lone
  // "--port" is taken as the folder.
  if (next + 1 < argc && std::strcmp(argv[next], "--port") == 0) {
    port = argv[next + 1];
    next += 2;
  }
  // Exactly one or two arguments must remain: the folder and an optional password.
  if (argc - next < 1 || argc - next > 2) return Usage(argv[0]);
  const std::filesystem::path folder = argv[next];
  const std::string password = argc - next == 2 ? argv[next + 1] : "5863";

  std::error_code error;
  // The folder and its parents are created before the service library is loaded, so a bad folder
  // fails early.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }

  tidewell::DynamicLibrary service;
  if (!service.Load(FERRANT_LIBRARY_FILE)) {
    std::fprintf(stderr, "cannot load %s: %s\n", FERRANT_LIBRARY_FILE, service.ErrorText().c_str());
    return 1;
  }
  auto receive = service.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
  if (receive == nullptr) {
    std::fprintf(stderr, "%s has no GetObjectIF\n", FERRANT_LIBRARY_FILE);
    return 1;
  }

  // A null port is passed through as is, which lets the service search for the handset itself.
  NoticeWindow window{&PrintNotice, &SendNotice};
  int lastError = 0;
  std::printf("Receiving contacts from %s into %s\n", port != nullptr ? port : "the handset found", folder.c_str());
  const int result = receive(&window, port, TRANSFER_MODE_RECEIVE_ALL, password.c_str(), SERVICE_KIND_CONTACTS, folder.c_str(),
                             &lastError, 0);
  std::printf("Result: %s (%d)", tidewell::ResultCodeName(result), result);
  if (lastError != 0) std::printf(", system error %d: %s", lastError, tidewell::SystemErrorText(lastError).c_str());
  std::printf("\n");
  // Exit status 0 only for RS_NORMAL, otherwise 1; usage errors return 2.
  return result == tidewell::RS_NORMAL ? 0 : 1;
}
