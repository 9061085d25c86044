/*
 * Rewrites a vCard text line by line, re-typing runs of consecutive TEL lines so that no phone
 * type is used more often than kTelTypes allows. CardConverter copies other lines through and
 * hands each TEL run to a TelRunConverter, which places every line that can keep its type before
 * giving displaced ones the first type still free in their row. CardConverter also checks the
 * card's total growth against kOutlookCardGrowthLimit. Parse failures travel as
 * CPropertyParseException, and ConvertCardForOutlook turns them into FormatError.
 */
#include "service/formats/outlook_card_conversion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/property_parse_exception.h"
#include "service/formats/text_compare.h"

namespace tidewell::formats {
namespace {

// Only the first lines of a run take part in the re-typing.
constexpr size_t kRetypedLinesPerRun = 4;

// capacity counts the lines that can keep this type; candidates are the fallback types, in order
// of preference, for a line that cannot.
struct TelTypeRow {
  std::string_view type;
  int capacity;
  std::array<std::string_view, 4> candidates;  // an empty entry has been used
};

using TelTypeTable = std::array<TelTypeRow, 11>;

// A type listed twice in a row stands for two free places.
constexpr TelTypeTable kTelTypes = {{
    {"VOICE", 1, {"VOICE", "CELL", "HOME;VOICE", "HOME;VOICE"}},
    {"CELL", 1, {"CELL", "VOICE", "HOME;VOICE", "HOME;VOICE"}},
    {"HOME;VOICE", 2, {"HOME;VOICE", "HOME;VOICE", "VOICE", "CELL"}},
    {"HOME;FAX", 1, {"HOME;FAX", "VOICE", "CELL", "HOME;VOICE"}},
    {"WORK;VOICE", 2, {"WORK;VOICE", "WORK;VOICE", "VOICE", "CELL"}},
    {"WORK;FAX", 1, {"WORK;FAX", "VOICE", "CELL", "HOME;VOICE"}},
    {"CAR", 1, {"CAR", "VOICE", "CELL", "HOME;VOICE"}},
    {"PAGER", 1, {"PAGER", "VOICE", "CELL", "HOME;VOICE"}},
    {"ISDN", 1, {"ISDN", "VOICE", "CELL", "HOME;VOICE"}},
    {"PREF", 1, {"PREF", "VOICE", "CELL", "HOME;VOICE"}},
    {"VIDEO", 0, {"VOICE", "CELL", "HOME;VOICE", "HOME;VOICE"}},
}};

class TelRunConverter {
 public:
  explicit TelRunConverter(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::string Convert() {
    const size_t considered = std::min(lines_.size(), kRetypedLinesPerRun);
    std::array<TelTypeRow*, kRetypedLinesPerRun> unplaced{};
    for (size_t i = 0; i < considered; ++i) unplaced[i] = PlaceDirectly(lines_[i]);
    // All direct placements come first, so a line that keeps its type claims its place before an
    // earlier displaced line picks a candidate.
    for (size_t i = 0; i < considered; ++i) {
      if (unplaced[i] != nullptr) Retype(lines_[i], *unplaced[i]);
    }
    std::string run;
    for (const std::string& line : lines_) {
      run += line;
      run += '\n';
    }
    return run;
  }

 private:
  TelTypeRow* FindRow(std::string_view type) {
    for (TelTypeRow& row : table_) {
      if (EqualsIgnoringCase(row.type, type)) return &row;
    }
    return nullptr;
  }

  // Clears the first matching entry of every row, so each place taken removes one listing of that
  // type from all fallback lists.
  void UseCandidate(std::string_view type) {
    for (TelTypeRow& row : table_) {
      for (std::string_view& candidate : row.candidates) {
        if (!candidate.empty() && EqualsIgnoringCase(candidate, type)) {
          candidate = {};
          break;
        }
      }
    }
  }

  // The type sits between "TEL" plus its separator and the last ":".
  static std::string_view TypeOf(std::string_view line) {
    const size_t colon = line.rfind(':');
    if (colon == std::string_view::npos || colon < 4)
      throw CPropertyParseException("Invalid TEL parameter:" + std::string(line));
    // E.g. "TEL;WORK;VOICE:123" gives "WORK;VOICE"; position 4 skips "TEL" and its separator.
    return line.substr(4, colon - 4);
  }

  // Returns the row of a line that could not keep its type, else nullptr
  // (kept, or left unchanged because its type is unknown).
  TelTypeRow* PlaceDirectly(const std::string& line) {
    try {
      const std::string_view type = TypeOf(line);
      TelTypeRow* row = FindRow(type);
      if (row == nullptr) throw CPropertyParseException("Invalid TEL parameter:" + std::string(type));
      // A capacity of 0 (VIDEO from the start, or any type whose places are taken) sends the line
      // to Retype.
      if (row->capacity == 0) return row;
      --row->capacity;
      UseCandidate(row->type);
      return nullptr;
    } catch (const CPropertyParseException&) {
      return nullptr;  // the line stays as it is and takes no place
    }
  }

  void Retype(std::string& line, TelTypeRow& row) {
    try {
      std::string_view chosen;
      // Worked case, three CELL lines: the first keeps CELL and clears CELL from every list; the
      // second gets VOICE, the third HOME;VOICE, each clearing its choice in turn.
      for (const std::string_view candidate : row.candidates) {
        if (!candidate.empty()) {
          chosen = candidate;
          break;
        }
      }
      if (chosen.empty()) throw CPropertyParseException("Unexptected error");
      UseCandidate(chosen);
      // The value starts after the first ':', and all of the line's original parameters are
      // replaced by the chosen type.
      const std::string value = line.substr(line.find(':') + 1);
      line = "TEL;" + std::string(chosen) + ":" + value;
    } catch (const CPropertyParseException&) {
      // No free place left: the number keeps its line unchanged.
    }
  }

  TelTypeTable table_ = kTelTypes;
  std::vector<std::string> lines_;
};

class CardConverter {
 public:
  explicit CardConverter(std::string_view card) : card_(card) {}

  std::string Convert() {
    const size_t firstBreak = card_.find('\n');
    if (firstBreak == std::string_view::npos ||
        !EqualsIgnoringCase(card_.substr(0, firstBreak), "BEGIN:VCARD"))
      throw CPropertyParseException("Missing BEGIN:VCARD property");

    const size_t lastBreak = card_.rfind('\n');
    size_t start = 0;
    // Only lines ended by '\n' are walked; bytes after the last '\n' do not reach the output.
    while (start <= lastBreak) {
      const size_t end = card_.find('\n', start);
      const std::string_view line = card_.substr(start, end - start);
      // Any line starting with "TEL" in any case joins the run; any other line first flushes the
      // run, which keeps the lines in order.
      if (StartsWithIgnoringCase(line, "TEL")) {
        run_.emplace_back(line);
      } else {
        FlushRun();
        output_ += line;
        output_ += '\n';
      }
      start = end + 1;
    }
    FlushRun();
    return std::move(output_);
  }

 private:
  void FlushRun() {
    if (run_.empty()) return;
    size_t readLength = 0;
    for (const std::string& line : run_) readLength += line.size() + 1;
    std::string converted = TelRunConverter(std::move(run_)).Convert();
    run_.clear();
    // The caller's buffer leaves a fixed room for growth over the whole card.
    const auto growth = static_cast<long long>(converted.size()) - static_cast<long long>(readLength);
    // Growth can be negative and gives room back; e.g. "TEL;CELL:1" retyped to "TEL;HOME;VOICE:1"
    // grows by 6.
    if (growth > static_cast<long long>(kOutlookCardGrowthLimit) - growth_)
      throw CPropertyParseException("Buffer is not enough");
    growth_ += growth;
    output_ += converted;
  }

  std::string_view card_;
  std::vector<std::string> run_;
  std::string output_;
  long long growth_ = 0;
};

}  // namespace

OutlookCardResult ConvertCardForOutlook(std::string_view card, std::string& converted,
                                        std::string* message) {
  try {
    // converted is assigned only after the whole card converts, so on FormatError it keeps its old
    // content.
    converted = CardConverter(card).Convert();
    return OutlookCardResult::Converted;
  } catch (const CPropertyParseException& error) {
    if (message != nullptr) *message = "Format Error!!:" + error.Reason();
    return OutlookCardResult::FormatError;
  } catch (const std::exception& error) {
    // Allocation failure and the like: the card stays unconverted.
    if (message != nullptr) *message = std::string("Format Error!!:") + error.what();
    return OutlookCardResult::FormatError;
  }
}

}  // namespace tidewell::formats
