// The PC side's "ANSI" text is Windows-1252; the handset speaks UTF-16 in
// OBEX names and UTF-8 inside its list objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wirelet {

// The UTF-16 unit of one Windows-1252 byte (the five bytes the code page
// leaves undefined map to the C1 control of the same value).
char16_t Windows1252ToUtf16(uint8_t byte);

// The handset's UTF-8 titles as PC text: Latin-1 letters and the typographic
// characters of Windows-1252 keep their one-byte form; a few Greek capitals
// and symbols the handset uses become a space; every other byte of 0x80 or
// above becomes one space each; control bytes other than CR and LF are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace wirelet
