// File names made from names the handset sends. Besides the sanitizers, every
// result must be a plain name that stays inside the target folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/formats/code_page.h"
#include "service/received_name.h"

using namespace tidewell::service;

namespace {

// Room the flows keep for "(n)" and an extension: see the cut in the service.
constexpr size_t kRecordNameMaxBytes = 255 - 9 - 4;
constexpr size_t kMediaNameMaxBytes = 255 - 9;
constexpr size_t kFolderMaxBytes = 255;

bool IsWellFormedUtf8(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return tidewell::formats::IsNonAsciiUtf8(text);
  }
  return true;
}

// C0 controls, DEL, and C1 controls (U+0080..U+009F, "\xC2\x80".."\xC2\x9F").
bool HasControlCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// One name inside the target folder, as a file system can hold it.
void CheckPlainName(const std::string& name, size_t maxBytes) {
  if (name.empty() || name == "." || name == "..") std::abort();
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) std::abort();
  if (HasControlCharacter(name)) std::abort();
  if (name.size() > maxBytes) std::abort();
  if (!IsWellFormedUtf8(name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view received(reinterpret_cast<const char*>(data), size);

  const std::string base = RecordFileBaseName(received);
  CheckPlainName(base, kRecordNameMaxBytes);
  // Characters the PC refuses in names never reach a record file name.
  if (base.find_first_of("\"*:<>?|") != std::string::npos) std::abort();
  if (base.find("\xC2\xA5") != std::string::npos) std::abort();
  // A UTF-8 name with nothing to make safe keeps every character.
  const bool nothingToChange = IsWellFormedUtf8(received) && !HasControlCharacter(received) &&
                               received.find_first_of("\"*:<>?|/\\\r\n") == std::string_view::npos &&
                               received.find("\xC2\xA5") == std::string_view::npos &&
                               received.size() <= kRecordNameMaxBytes && received != "." && received != "..";
  if (nothingToChange && !received.empty() && base != received) std::abort();

  const MediaFileName media = SplitMediaFileName(received);
  CheckPlainName(media.name, kMediaNameMaxBytes);
  if (!media.folder.empty()) CheckPlainName(media.folder, kFolderMaxBytes);
  // Without a backslash there is nothing to make a folder of.
  if (received.find('\\') == std::string_view::npos && !media.folder.empty()) std::abort();
  return 0;
}
