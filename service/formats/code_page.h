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

#include <optional>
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

// True when `text` is well-formed UTF-8 that Utf8AsWindows1252 carries onto
// the same characters under an ISO-8859-1 label: line breaks, U+0020..U+007F
// and U+00A0..U+00FF, plus the C1 controls that keep their byte (U+0081,
// U+008D, U+008E, U+008F, U+0090, U+009D, U+009E). The euro sign, curly quotes,
// tabs and everything outside Latin-1 make it false.
bool IsLatin1Utf8(std::string_view text);

// `text` as UTF-8: well-formed UTF-8 stays as it is; any byte that starts no
// well-formed sequence is taken as a Windows-1252 character. Names made from
// record text go through this, so that a file name is always valid UTF-8
// whatever the handset sent.
std::string TextAsUtf8(std::string_view text);

// Text that a record labels with another character set (CHARSET=SHIFT_JIS,
// BIG5, KOI8-R ...) as UTF-8, so that names made from it read as written.
// nullopt when the set is not one of the known East Asian and Cyrillic sets
// or the bytes are not valid in it; the caller then keeps TextAsUtf8.
std::optional<std::string> CharsetToUtf8(std::string_view charset, std::string_view bytes);

// Cuts UTF-8 `text` to at most `count` characters, never inside one.
void CutToCharacters(std::string& text, size_t count);

}  // namespace tidewell::formats
