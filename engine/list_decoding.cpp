/*
 * Turns the handset's vNote title list into list-file text. LogicalLines cuts the object into
 * lines and rejoins soft-broken quoted-printable ones. ParseTitleList tracks whether it is inside
 * a BEGIN/END pair and sends the wanted property lines through DecodePropertyValue. That function
 * picks the transfer decoding from the line's parameters, cuts the value at a NUL and applies the
 * charset rule.
 */
#include "engine/list_decoding.h"

#include <optional>
#include <vector>

#include "engine/ansi_text.h"
#include "platform/result_codes.h"

namespace wirelet {
namespace {

constexpr std::string_view kQuotedPrintable = ";ENCODING=QUOTED-PRINTABLE";
constexpr std::string_view kBase64 = ";ENCODING=BASE64";
constexpr std::string_view kCharset = ";CHARSET=";
constexpr std::string_view kBeginNote = "BEGIN:VNOTE";
constexpr std::string_view kEndNote = "END:VNOTE";
constexpr std::string_view kLineEnd = "\r\n";

std::optional<uint8_t> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

std::optional<uint8_t> Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
  if (c == '+') return uint8_t{62};
  if (c == '/') return uint8_t{63};
  return std::nullopt;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Cuts the text into lines at "\r\n" (text after the last one is dropped)
// and joins quoted-printable lines broken by a trailing "=".
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  bool continues = false;
  // Once a line ends with "=" and carries the quoted-printable parameter, that "=" is removed and
  // the next line is appended. The joined line still holds the parameter, so a chain of broken
  // lines keeps joining.
  for (size_t end = text.find(kLineEnd); end != std::string_view::npos; end = text.find(kLineEnd)) {
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + kLineEnd.size());
    if (continues) {
      lines.back().append(line);
    } else {
      lines.emplace_back(line);
    }
    std::string& current = lines.back();
    const size_t parameter = current.find(kQuotedPrintable);
    continues = !current.empty() && current.back() == '=' && parameter != std::string::npos &&
                parameter + kQuotedPrintable.size() < current.size();
    if (continues) current.pop_back();
  }
  return lines;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An "=" that is followed by neither a line end nor two hex digits is kept as a literal
    // character.
    if (c == '=') {
      if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
        i += 2;
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        i += 1;
        continue;
      }
      const auto high = i + 1 < text.size() ? HexValue(text[i + 1]) : std::nullopt;
      const auto low = i + 2 < text.size() ? HexValue(text[i + 2]) : std::nullopt;
      if (high && low) {
        // For example "=4a" gives 0x4A, while "=0D" gives a carriage return, which is dropped just
        // like a raw one.
        const char decoded = static_cast<char>(*high << 4 | *low);
        if (decoded != '\r') out.push_back(decoded);
        i += 2;
        continue;
      }
    }
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t group = 0;
  int filled = 0;
  for (char c : text) {
    if (c == '=') {
      // Padding ends the group: whatever whole bytes it holds are kept.
      if (filled >= 2) out.push_back(static_cast<char>(group >> (6 * filled - 8)));
      if (filled >= 3) out.push_back(static_cast<char>(group >> (6 * filled - 16)));
      group = 0;
      filled = 0;
      continue;
    }
    const auto value = Base64Value(c);
    if (!value) continue;
    group = group << 6 | *value;
    if (++filled == 4) {
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
      filled = 0;
    }
  }
  return out;
}

std::string DecodePropertyValue(std::string_view line) {
  const size_t colon = line.find(':');
  const std::string_view parameters = line.substr(0, colon);
  // Without a colon the whole line counts as parameters and the value is empty.
  std::string value(colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1));
  if (line.find(kQuotedPrintable) != std::string_view::npos) {
    value = DecodeQuotedPrintable(value);
  } else if (line.find(kBase64) != std::string_view::npos) {
    value = DecodeBase64(value);
  }
  // find returns npos when there is no NUL, and the min then keeps the whole value.
  value.resize(std::min(value.size(), value.find('\0')));
  if (parameters.find(kCharset) == std::string_view::npos) return value;
  // Only the parameters before the colon are searched, so "UTF-8" inside the value does not count.
  if (parameters.find("UTF-8") != std::string_view::npos) return ListText(value);
  return {};
}

int ParseTitleList(std::string_view text, TitleList& out) {
  // The output is reset first; on an analysis error the caller gets whatever lines and count were
  // gathered before it.
  out = TitleList{};
  bool inRecord = false;
  for (const std::string& line : LogicalLines(text)) {
    if (line == kBeginNote) {
      if (inRecord) return tidewell::RS_ERR_ANALYSIS;
      inRecord = true;
    } else if (line == kEndNote) {
      if (!inRecord) return tidewell::RS_ERR_ANALYSIS;
      inRecord = false;
      ++out.records;
    } else if (!inRecord) {
      continue;
    } else if (StartsWith(line, "SUMMARY") || StartsWith(line, "X-PN-FILENAME")) {
      out.lines += DecodePropertyValue(line);
      out.lines += ':';
    } else if (StartsWith(line, "X-PN-INDEX")) {
      out.lines += DecodePropertyValue(line);
      out.lines += kLineEnd;
    }
  }
  return tidewell::RS_NORMAL;
}

}  // namespace wirelet
