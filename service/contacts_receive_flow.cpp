/*
 * Splits a received phonebook object into one .vcf file per card, skipping the first card. When
 * the caller asked for Outlook, each card's name lines are stripped of certain backslash escapes
 * and the card is then converted. A card that cannot be converted is saved with only its name
 * lines cleaned. CleanNameLines works line by line and keeps every line end, so a card keeps its
 * layout.
 */
#include <cctype>

#include "platform/result_codes.h"
#include "platform/state_folder.h"
#include "platform/text_mode_file.h"
#include "service/formats/outlook_card_conversion.h"
#include "service/formats/record_reader.h"
#include "service/object_catalogue.h"
#include "service/object_kinds.h"
#include "service/receive_flow_kinds.h"
#include "service/receive_frame.h"
#include "service/received_name.h"

namespace tidewell::service {
namespace {

// Only the first letter's case is ignored: "N:" and "n;" match, while "NOTE:" does not, because
// its second character is 'O'.
bool IsNameLine(std::string_view line) {
  return line.size() >= 2 && (line[0] == 'N' || line[0] == 'n') && (line[1] == ':' || line[1] == ';');
}

// "\;" is dropped whole, and "\<", "\>" and "\\" keep only their second character, so
// "N:Doe\;Jo\<x\>" becomes "N:DoeJo<x>". Any other escape, and a final lone backslash, are copied
// unchanged.
void AppendCleanNameLine(std::string_view line, std::string& out) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[i + 1];
      if (next == ';') {
        ++i;
        continue;
      }
      if (next == '<' || next == '>' || next == '\\') {
        out.push_back(next);
        ++i;
        continue;
      }
    }
    out.push_back(line[i]);
  }
}

std::string CardForOutlook(const std::string& card) {
  const std::string cleaned = CleanNameLines(card);
  std::string converted;
  // A card the conversion cannot take is kept as it came.
  if (formats::ConvertCardForOutlook(cleaned, converted) != formats::OutlookCardResult::Converted) return cleaned;
  return converted;
}

}  // namespace

std::string CleanNameLines(const std::string& card) {
  std::string out;
  out.reserve(card.size());
  size_t start = 0;
  while (start < card.size()) {
    size_t end = card.find('\n', start);
    // The end is moved past the "\n", so each line is passed on with its line end; a last line
    // without one runs to the end of the card.
    end = end == std::string::npos ? card.size() : end + 1;
    const std::string_view line(card.data() + start, end - start);
    if (IsNameLine(line)) {
      AppendCleanNameLine(line, out);
    } else {
      out.append(line);
    }
    start = end;
  }
  return out;
}

int ReceiveContacts(TransferJob& job, NoticeWindow* window, const std::string& folder, bool outlook) {
  ReceiveFrame frame(job, window, SERVICE_KIND_CONTACTS);
  int result = frame.Open(job.paths[0], folder);
  if (result != RS_NORMAL) return result;

  formats::LineReader reader(frame.Source(), formats::LineEnd::Keep);
  formats::Record record;
  // The handset's own card comes first in its phonebook; it is not a contact.
  bool first = true;
  while (reader.Peek() != nullptr) {
    if (!formats::ReadRecord(reader, "VCARD", formats::kContactNameLimits, record)) return RS_ERR_ANALYSIS;
    // The first card is read whole so that the reader moves past it, but it is neither saved nor
    // reported to the frame.
    if (first) {
      first = false;
      continue;
    }
    const std::string card = outlook ? CardForOutlook(record.text) : record.text;
    // The card is encoded so that each "\n" is written as "\r\n", and it is named after the card's
    // FN value.
    frame.Save(frame.Target(), RecordFileBaseName(record.names.fn), ".vcf", EncodeWindowsText(card));
    if (frame.RecordDone(reader.Position())) return RS_ERR_ABORT;
  }
  return frame.Finish(RS_NORMAL);
}

}  // namespace tidewell::service
