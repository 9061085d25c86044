#include "service/received_name.h"

#include "service/formats/code_page.h"

namespace tidewell::service {
namespace {

bool RefusedInRecordNames(unsigned char c) {
  switch (c) {
    case '\n': case '\r': case '"': case '*': case '/': case ':': case '<': case '>':
    case '?': case '\\': case '|':
      return true;
    default:
      return false;
  }
}

// The yen sign, which some handsets show for a backslash.
constexpr std::string_view kYenSign = "\xC2\xA5";

// "/" would leave the folder; control characters make names nobody can type.
// C1 controls U+0080..U+009F (what Windows-1252 bytes without a character
// become) are replaced too.
std::string PlainName(std::string_view text) {
  const std::string utf8 = formats::TextAsUtf8(text);
  std::string name;
  name.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Tabs and the other C0 controls but line breaks are dropped, as the
    // Windows-1252 text of a record never held them.
    if (byte < 0x20 && byte != '\r' && byte != '\n') continue;
    const bool c1Control = byte == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
    if (c1Control) ++i;
    const bool replaced = c1Control || byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\';
    name.push_back(replaced ? '_' : utf8[i]);
  }
  return name;
}

bool IsPlain(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// File systems take names of at most 255 bytes; the free-name rule may add
// "(n)" and the flows an extension, so names are cut before that, never in
// the middle of a UTF-8 character.
constexpr size_t kNameMaxBytes = 255;
constexpr size_t kSuffixRoom = 9;  // "(999999)" plus slack
constexpr size_t kExtensionRoom = 4;

void CutAtCharacter(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

// Keeps the extension of a media name and shortens the part before it.
void FitMediaName(std::string& name) {
  const size_t limit = kNameMaxBytes - kSuffixRoom;
  if (name.size() <= limit) return;
  const size_t dot = name.rfind('.');
  const bool keepExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
  const std::string extension = keepExtension ? name.substr(dot) : std::string();
  std::string stem = keepExtension ? name.substr(0, dot) : name;
  CutAtCharacter(stem, limit - extension.size());
  name = stem + extension;
}

}  // namespace

std::string RecordFileBaseName(std::string_view text) {
  const std::string utf8 = formats::TextAsUtf8(text);
  std::string kept;
  kept.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (std::string_view(utf8).substr(i, kYenSign.size()) == kYenSign) {
      ++i;
      continue;
    }
    if (!RefusedInRecordNames(static_cast<unsigned char>(utf8[i]))) kept.push_back(utf8[i]);
  }
  std::string name = PlainName(kept);
  CutAtCharacter(name, kNameMaxBytes - kSuffixRoom - kExtensionRoom);
  return IsPlain(name) ? name : kNoName;
}

MediaFileName SplitMediaFileName(std::string_view text) {
  MediaFileName result;
  std::string_view namePart = text;
  const size_t backslash = text.find('\\');
  if (backslash != std::string_view::npos) {
    std::string folder = PlainName(text.substr(0, backslash));
    CutAtCharacter(folder, kNameMaxBytes);
    if (IsPlain(folder)) result.folder = std::move(folder);
    namePart = text.substr(backslash + 1);
  }
  result.name = PlainName(namePart);
  FitMediaName(result.name);
  if (!IsPlain(result.name)) result.name = kNoName;
  return result;
}

}  // namespace tidewell::service
