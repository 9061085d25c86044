/*
 * Maps a main-window object kind to a fixed restriction row and turns the row's filter text into
 * the file-open dialog's name filter. SetRestriction picks the row. FilterPatterns pulls the
 * patterns out of the row's filter text, and NameFilter puts them in parentheses after the
 * description.
 */
#include "app/services/dialogs/send_restriction.h"

#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

// The most files one send may hold: contacts allow 500, calendar and to-do 200, and media and Any
// Files 100.
constexpr int kRecordFileLimit = 500;
constexpr int kCalendarFileLimit = 200;
constexpr int kMediaFileLimit = 100;

// Each row holds a description string id, then a filter text made of the shown part, a bar, the
// semicolon-separated patterns and a bar, then the file limit. The filter texts are literals, so
// the string_views stay valid for the whole program.
constexpr SendRestriction kContacts{155, " (*.vcf)|*.vcf|", kRecordFileLimit};
constexpr SendRestriction kCalendar{156, " (*.vcs)|*.vcs|", kCalendarFileLimit};
constexpr SendRestriction kToDo{157, " (*.vcs)|*.vcs|", kCalendarFileLimit};
constexpr SendRestriction kVideo{158, " (*.mp4 *.wmv *.3gp *.asf)|*.mp4;*.3gp;*.wmv;*.asf|", kMediaFileLimit};
constexpr SendRestriction kAudio{
    159, " (*.aac *.wma *.3ga *.mp3 *.asf *.mid *.midi)|*.aac;*.3ga;*.mp3;*.wma;*.asf;*.mid;*.midi|", kMediaFileLimit};
constexpr SendRestriction kImage{
    160, " (*.jpg *.jpeg *.jpe *.jfif *.gif *.png *.bmp *.wbmp)|*.jpg;*.jpeg;*.jpe;*.jfif;*.gif;*.png;*.bmp;*.wbmp|",
    kMediaFileLimit};
constexpr SendRestriction kVoice{161, " (*.amr *.wav)|*.amr;*.wav|", kMediaFileLimit};
constexpr SendRestriction kAnyFiles{166, " (*.*)|*.*|", kMediaFileLimit};

// The Any Files pattern is written out as "*" so that names without a dot still match.
constexpr std::string_view kEveryFilePattern = "*.*";

}  // namespace

SendRestriction SetRestriction(int objectKind) {
  switch (objectKind) {
    case WK_CONTACTS: return kContacts;
    case WK_CALENDAR: return kCalendar;
    case WK_TODO: return kToDo;
    case WK_VIDEO:
    case WK_MY_VIDEO: return kVideo;
    case WK_AUDIO: return kAudio;
    case WK_IMAGE:
    case WK_MY_IMAGE: return kImage;
    case WK_VOICE: return kVoice;
    // Any kind not listed above, including out-of-range ones, falls back to Any Files.
    default: return kAnyFiles;
  }
}

std::string FilterPatterns(std::string_view filterText) {
  // "shown|patterns|": the patterns are the part between the first two bars.
  const size_t first = filterText.find('|');
  // With no bar there are no patterns, so NameFilter shows empty parentheses.
  if (first == std::string_view::npos) return {};
  std::string_view rest = filterText.substr(first + 1);
  // Without a second bar, find gives npos and the whole remainder is kept.
  rest = rest.substr(0, rest.find('|'));
  std::string out;
  // For example, "*.mp4;*.3gp" yields "*.mp4" and then "*.3gp", giving "*.mp4 *.3gp". Empty pieces
  // from ";;" or a trailing ";" are skipped.
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view pattern = rest.substr(0, end);
    if (!pattern.empty()) {
      if (!out.empty()) out += ' ';
      out += pattern == kEveryFilePattern ? std::string_view("*") : pattern;
    }
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return out;
}

std::string NameFilter(const std::string& description, std::string_view filterText) {
  return description + " (" + FilterPatterns(filterText) + ")";
}

}  // namespace tidewell::app
