/*
 * Maps a file kind number to its name through a fixed table indexed by kind, and gives nullptr for
 * any number outside 0..9.
 */
#include "app/services/file_kind.h"

namespace tidewell {

const char* FileKindName(int kind) {
  static constexpr const char* kNames[kFileKindCount] = {"Phonebook", "Schedule", "ToDo",  "Video", "Audio",
                                                         "Image",     "Voice",    "Misc",  "MyVideo", "MyImage"};
  return IsFileKind(kind) ? kNames[kind] : nullptr;
}

}  // namespace tidewell
