// The PC side's text: UTF-8 (the Linux file-name and system encoding), where
// bytes that start no well-formed UTF-8 sequence are taken as Windows-1252,
// the code page the handset's PC software used. The handset speaks UTF-16 in
// OBEX names and UTF-8 inside its list objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wirelet {

// The UTF-16 unit of one Windows-1252 byte (the five bytes the code page
// leaves undefined map to the C1 control of the same value).
char16_t Windows1252ToUtf16(uint8_t byte);

// PC text as UTF-16: every character of well-formed UTF-8, those above
// U+FFFF as surrogate pairs; any other byte as its Windows-1252 character.
std::u16string TextToUtf16(std::string_view text);

// The handset's UTF-8 titles as list text: every character kept as it is,
// control bytes other than CR and LF dropped.
std::string ListText(std::string_view utf8);

}  // namespace wirelet
