#include "service/received_name.h"

#include "service/formats/code_page.h"

namespace tidewell::service {
namespace {

bool RefusedInRecordNames(unsigned char c) {
  switch (c) {
    case '\n': case '\r': case '"': case '*': case '/': case ':': case '<': case '>':
    case '?': case '\\': case '|': case 0xA5:
      return true;
    default:
      return false;
  }
}

// "/" would leave the folder; control characters make names nobody can type.
std::string PlainName(std::string_view win1252) {
  std::string name = formats::Windows1252ToUtf8(win1252);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') c = '_';
  }
  return name;
}

bool IsPlain(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

std::string RecordFileBaseName(std::string_view win1252Name) {
  std::string kept;
  kept.reserve(win1252Name.size());
  for (char c : win1252Name) {
    if (!RefusedInRecordNames(static_cast<unsigned char>(c))) kept.push_back(c);
  }
  std::string name = PlainName(kept);
  return name.empty() ? kNoName : name;
}

MediaFileName SplitMediaFileName(std::string_view win1252Name) {
  MediaFileName result;
  std::string_view namePart = win1252Name;
  const size_t backslash = win1252Name.find('\\');
  if (backslash != std::string_view::npos) {
    std::string folder = PlainName(win1252Name.substr(0, backslash));
    if (IsPlain(folder)) result.folder = std::move(folder);
    namePart = win1252Name.substr(backslash + 1);
  }
  result.name = PlainName(namePart);
  if (!IsPlain(result.name)) result.name = kNoName;
  return result;
}

}  // namespace tidewell::service
