// The kinds of file the checkers handle: the main dialog's object kind minus 1.
#pragma once

namespace tidewell {

enum FileKind : int {
  FK_PHONEBOOK = 0,
  FK_SCHEDULE = 1,
  FK_TODO = 2,
  FK_VIDEO = 3,
  FK_AUDIO = 4,
  FK_IMAGE = 5,
  FK_VOICE = 6,
  FK_MISC = 7,
  FK_MYVIDEO = 8,
  FK_MYIMAGE = 9,
};

inline constexpr int kFileKindCount = 10;

inline bool IsFileKind(int kind) { return kind >= FK_PHONEBOOK && kind <= FK_MYIMAGE; }

// "Phonebook" ... "MyImage" for log lines and backup folder names; nullptr
// outside 0..9.
const char* FileKindName(int kind);

// The second video and image folders follow the rules of video and image.
inline int RulesKind(int kind) {
  if (kind == FK_MYVIDEO) return FK_VIDEO;
  if (kind == FK_MYIMAGE) return FK_IMAGE;
  return kind;
}

}  // namespace tidewell
