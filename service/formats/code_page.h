// Conversions between the PC's Windows-1252 text and the handset's UTF-8,
// with the handset's own rules (not a general transcoder):
//  - "\n", "\r" and 0x20 to 0x7F are copied; other control bytes, tab and
//    NUL included, are dropped;
//  - Windows-1252 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E and 0xA0..0xFF
//    travel as U+0080..U+00FF, the other 0x80..0x9F as their Windows-1252
//    characters (0x8E and 0x9E therefore as control characters, not as Z
//    with caron);
//  - in UTF-8 input, a handful of Greek capitals, triangles and a check mark
//    become one space, and every other byte of 0x80 and above that starts no
//    known sequence becomes one space, byte by byte.
// Output length: at most the input's for Utf8ToWindows1252, at most three
// times the input's for Windows1252ToUtf8. Both accept any bytes.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::formats {

std::string Windows1252ToUtf8(std::string_view text);
std::string Utf8ToWindows1252(std::string_view text);

// Appending forms, for callers that build a larger text.
void AppendWindows1252AsUtf8(std::string_view text, std::string& out);
void AppendUtf8AsWindows1252(std::string_view text, std::string& out);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF) and has at least one byte of 0x80 or above.
bool IsNonAsciiUtf8(std::string_view text);

}  // namespace tidewell::formats
