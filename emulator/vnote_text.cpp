/*
 * Builds and parses the vNote texts the emulated handset exchanges. MediaEnvelope wraps one file's
 * name and Base64 body, ListRecord writes a title-and-name record with no body, and
 * UnpackEnvelopes walks uploaded text line by line back into name and byte pairs. Both builders
 * call SummaryLine on Stem of the file name, so the title is the name without its last extension.
 * The quoted-printable and Base64 encoders write what the parser's decoders read back. The parser
 * first joins soft-broken and continued lines, and only then decodes.
 */
#include "emulator/vnote_text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace tidewell::emulator {

namespace {

// Encoding writes upper-case hex digits; HexValue still accepts either case when decoding.
constexpr char kHex[] = "0123456789ABCDEF";

// A view of the string's own storage, valid only while that string lives unchanged.
std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Only the prefix's length is compared, so "begin:vnote" and "BEGIN:VNOTE;X" both match; a text
// shorter than the prefix never does.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// -1 marks a non-hex character, which makes DecodeQuotedPrintable keep the "=" as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Stem(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  // Cuts at the last dot: "song.mp3" gives "song" and "a.b.c" gives "a.b"; "noext" and ".profile"
  // (dot at index 0) stay whole.
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool HasControlBytes(const std::string& text) {
  // Only bytes below 0x20 count, so UTF-8 bytes at 0x80 and above leave a title raw.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// SUMMARY as raw UTF-8 when it can stand on one line, else quoted-printable.
std::string SummaryLine(const std::string& title) {
  // "My Song" stays raw, while a title holding a tab is escaped, the tab becoming "=09".
  if (!HasControlBytes(title)) return "SUMMARY;CHARSET=UTF-8:" + title + "\r\n";
  return "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + EncodeQuotedPrintable(AsBytes(title)) + "\r\n";
}

// Splits on LF and drops one trailing CR, so CRLF and bare LF texts both work; a final newline
// adds no empty line, but inner blank lines stay as empty strings.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string EncodeQuotedPrintable(std::span<const uint8_t> bytes, std::size_t lineLimit, std::size_t firstLineUsed) {
  std::string out;
  // Starting at firstLineUsed counts a header prefix already written on the first line.
  std::size_t column = firstLineUsed;
  for (const uint8_t byte : bytes) {
    std::string piece;
    if (byte >= 0x21 && byte <= 0x7E && byte != '=') {
      piece.push_back(static_cast<char>(byte));
    } else {
      // Space, "=", controls and bytes at 0x80 and above are escaped: space becomes "=20" and "="
      // becomes "=3D".
      piece = {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
    // Keep room for the "=" of a soft break at the end of the line.
    if (lineLimit > 0 && column + piece.size() + 1 > lineLimit) {
      // With a limit of 76, a plain byte at column 75 forces a break (75+1+1 > 76), and so does
      // "=XX" at column 73. The break goes before the piece, so an escape is never split.
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

std::string DecodeQuotedPrintable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out.push_back(text[i]);
      continue;
    }
    // A soft break, "=" then LF or CRLF, is dropped whole, which joins the two lines.
    if (i + 1 < text.size() && text[i + 1] == '\n') {
      i += 1;
      continue;
    }
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
      continue;
    }
    const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    // "=G1" or a "=" near the end has no two hex digits, so the "=" is kept and the scan goes on
    // with the next character.
    if (high < 0 || low < 0) {
      out.push_back('=');
      continue;
    }
    // "=3D" gives 3*16+13 = 61, the "=" character.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  // Whole 3-byte groups per call keep the int-sized OpenSSL interface safe
  // for large files.
  constexpr std::size_t kBlock = 3 * 16384;
  std::string out;
  // Four characters per started 3-byte group: 10 bytes reserve 16.
  out.reserve((bytes.size() + 2) / 3 * 4);
  // One extra byte holds the NUL that EVP_EncodeBlock writes after its output.
  std::vector<unsigned char> buffer(kBlock / 3 * 4 + 1);
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    const std::size_t n = std::min(kBlock, bytes.size() - at);
    // Every chunk except the last is a multiple of 3 bytes, so only the last one can carry "="
    // padding and the pieces join into one Base64 text. Empty input writes nothing.
    const int written = EVP_EncodeBlock(buffer.data(), bytes.data() + at, static_cast<int>(n));
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
  }
  return out;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t group = 0;
  int count = 0;
  int padding = 0;
  // Each alphabet character adds 6 bits to group; four characters give three bytes.
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') {
      // Padding is only counted, not checked against the leftover.
      ++padding;
      continue;
    } else {
      continue;
    }
    // Any alphabet character after a "=" makes the text malformed.
    if (padding > 0) return false;  // data after padding
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(group >> 16));
      out.push_back(static_cast<uint8_t>(group >> 8));
      out.push_back(static_cast<uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Leftover characters: two (12 bits) give one byte and three (18 bits) give two. A single one (6
  // bits) cannot make a byte and fails. "TQ==" leaves T=19 and Q=16, group 19*64+16 = 1232, and
  // 1232>>4 = 77, which is "M".
  switch (count) {
    case 0: return true;
    case 2:
      out.push_back(static_cast<uint8_t>(group >> 4));
      return true;
    case 3:
      out.push_back(static_cast<uint8_t>(group >> 10));
      out.push_back(static_cast<uint8_t>(group >> 2));
      return true;
    default: return false;
  }
}

// Empty files get no X-PN-FILESIZE but still a BODY line with empty Base64. That decodes as valid,
// so UnpackEnvelopes keeps such a file. The name here is not folded.
std::string MediaEnvelope(const std::string& fileName, std::span<const uint8_t> bytes, int index) {
  std::string text = "BEGIN:VNOTE\r\nVERSION:1.1\r\n";
  text += SummaryLine(Stem(fileName));
  text += "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + EncodeQuotedPrintable(AsBytes(fileName)) + "\r\n";
  if (!bytes.empty()) text += "X-PN-FILESIZE:" + std::to_string(bytes.size()) + "\r\n";
  text += "X-PN-INDEX:" + std::to_string(index) + "\r\n";
  text += "BODY;ENCODING=BASE64:" + EncodeBase64(bytes) + "\r\n";
  text += "END:VNOTE\r\n";
  return text;
}

std::string ListRecord(const std::string& fileName, int index) {
  // Its length, 54 characters, is the first line's used column count when folding.
  static const std::string kNamePrefix = "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
  std::string text = "BEGIN:VNOTE\r\nVERSION:1.1\r\n";
  // The title comes before the file name: the title list keeps the record's
  // order, and its readers take the first field as the title.
  text += SummaryLine(Stem(fileName));
  // Long names are folded the way handsets fold them: soft breaks at 76 columns.
  text += kNamePrefix + EncodeQuotedPrintable(AsBytes(fileName), 76, kNamePrefix.size()) + "\r\n";
  text += "X-PN-INDEX:" + std::to_string(index) + "\r\n";
  text += "END:VNOTE\r\n";
  return text;
}

// Only one envelope is open at a time. Fields outside BEGIN and END are ignored, and lines with no
// colon are skipped.
std::vector<UnpackedFile> UnpackEnvelopes(const std::string& text) {
  std::vector<UnpackedFile> files;
  const auto lines = SplitLines(text);
  bool inside = false;
  bool haveBody = false;
  UnpackedFile current;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWithNoCase(line, "BEGIN:VNOTE")) {
      inside = true;
      haveBody = false;
      // A BEGIN inside an unclosed envelope discards the partial one.
      current = {};
      continue;
    }
    if (!inside) continue;
    if (StartsWithNoCase(line, "END:VNOTE")) {
      // An envelope with no decoded BODY is dropped; one with no X-PN-FILENAME is kept with an
      // empty name.
      if (haveBody) files.push_back(std::move(current));
      inside = false;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string head = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // The encoding is found as a case-sensitive substring of the property head.
    const bool quoted = head.find("ENCODING=QUOTED-PRINTABLE") != std::string::npos;
    const bool base64 = head.find("ENCODING=BASE64") != std::string::npos;
    if (quoted) {
      // SplitLines already removed the line ends, so a soft break shows up as a trailing "="; it
      // is dropped and the next line appended until the value no longer ends in "=".
      while (!value.empty() && value.back() == '=' && i + 1 < lines.size()) {
        value.pop_back();
        value += lines[++i];
      }
    } else if (base64) {
      // Base64 continuation lines are the following non-empty lines with no colon; the next
      // property or a blank line ends them.
      while (i + 1 < lines.size() && lines[i + 1].find(':') == std::string::npos && !lines[i + 1].empty()) {
        value += lines[++i];
      }
    }
    if (StartsWithNoCase(head, "X-PN-FILENAME")) {
      current.name = quoted ? DecodeQuotedPrintable(value) : value;
    } else if (StartsWithNoCase(head, "BODY")) {
      if (base64) {
        // A later BODY overrides an earlier one, and a failed Base64 decode drops the envelope. A
        // BODY with neither encoding leaves haveBody as it was.
        haveBody = DecodeBase64(value, current.bytes);
      } else if (quoted) {
        const std::string decoded = DecodeQuotedPrintable(value);
        current.bytes.assign(decoded.begin(), decoded.end());
        haveBody = true;
      }
    }
  }
  return files;
}

}  // namespace tidewell::emulator
