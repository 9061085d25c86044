// Receives the handset's contacts with the engine library into a folder and
// prints every notice the engine posts, then the result.
//
//   tidewell-receive PORT FOLDER [PASSWORD]

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/system_error.h"
#include "platform/transfer_item.h"

namespace {

using TransferFunction = int (*)(NoticeWindow*, const char*, int, const char*, TransferItem*, int, int*);

constexpr int kModeReceiveAll = 2;
constexpr int kKindContacts = 1;

void PrintNotice(NoticeWindow*, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  const char* name = tidewell::StatusMessageName(message);
  std::printf("  %-30s wParam=%ju lParam=%jd\n", name != nullptr ? name : "(unknown notice)",
              static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
  std::fflush(stdout);
}

intptr_t SendNotice(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  PrintNotice(self, message, wParam, lParam);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s PORT FOLDER [PASSWORD]\n", argv[0]);
    return 2;
  }
  const std::string port = argv[1];
  const std::filesystem::path folder = argv[2];
  const std::string password = argc == 4 ? argv[3] : "5863";

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  const std::string target = (folder / "pb.vcf").string();
  if (std::filesystem::exists(target)) {
    std::fprintf(stderr, "%s exists already; it is not overwritten\n", target.c_str());
    return 1;
  }

  tidewell::DynamicLibrary engine;
  if (!engine.Load("libWirelet.so")) {
    std::fprintf(stderr, "cannot load libWirelet.so: %s\n", engine.ErrorText().c_str());
    return 1;
  }
  auto receive = engine.FunctionNamed<TransferFunction>("GetObjectDataIF");
  if (receive == nullptr) {
    std::fprintf(stderr, "libWirelet.so has no GetObjectDataIF\n");
    return 1;
  }

  NoticeWindow window{&PrintNotice, &SendNotice};
  TransferItem item{target.c_str(), 1, "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", kKindContacts, 0, 0};
  int detail = 0;
  std::printf("Receiving contacts from %s into %s\n", port.c_str(), target.c_str());
  const int result = receive(&window, port.c_str(), kModeReceiveAll, password.c_str(), &item, 1, &detail);
  std::printf("Result: %s (%d)", tidewell::ResultCodeName(result), result);
  if (detail != 0) std::printf(", system error %d: %s", detail, tidewell::SystemErrorText(detail).c_str());
  std::printf("\n");
  if (result == tidewell::RS_NORMAL) {
    std::printf("Wrote %s (%ju bytes)\n", target.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(target, error)));
  }
  return result == tidewell::RS_NORMAL ? 0 : 1;
}
