// The handset's title list: vNote records whose SUMMARY, X-PN-FILENAME and
// X-PN-INDEX properties become one line per file of the list file. Property
// values may be quoted-printable or Base64 and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wirelet {

// "=" and two hex digits give one byte, "=" before a line end is a soft
// break, decoded carriage returns are dropped; anything else passes.
std::string DecodeQuotedPrintable(std::string_view text);

// RFC 2045 Base64; characters outside the alphabet (CR, LF, ...) are
// skipped, and "=" ends a group.
std::string DecodeBase64(std::string_view text);

// The value of one property line (text after the first ":") as it goes into
// the list: transfer-decoded; a UTF-8 value keeps every character (the list
// file is UTF-8, the Linux system text), only control bytes other than CR and
// LF are dropped. A charset other than UTF-8 gives nothing. Cut at the first NUL.
std::string DecodePropertyValue(std::string_view line);

struct TitleList {
  std::string lines;     // the list file's content, "\r\n" after each index
  uint32_t records = 0;  // vNote records seen
};

// Turns the list object's text into list lines: title, ":", ..., index.
// RS_NORMAL, or RS_ERR_ANALYSIS for a record opened twice or closed unopened.
int ParseTitleList(std::string_view text, TitleList& out);

}  // namespace wirelet
