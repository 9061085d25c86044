/*
 * Turns a ByteSource into logical property lines in three layers: FillBuffer reads 64 KiB chunks,
 * ReadPhysical cuts them into fgets-like physical lines, and ReadHead and ReadPiece join those as
 * continuation_ directs. ReadHead sets continuation_ from the head's encoding, and the piece
 * readers reset it to None when the value ends. A Base64 value ends at the first physical line
 * holding ':', which waits in pending_ for the next head. Each line's raw bytes reach consumed_
 * when it is handed out.
 */
#include "service/formats/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tidewell::formats {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Splits at each NUL with memchr and skips the NUL itself, e.g. "ab\0c" appends "abc".
void AppendWithoutNul(std::string& line, const char* data, size_t size) {
  const char* end = data + size;
  while (data < end) {
    const auto* nul = static_cast<const char*>(std::memchr(data, '\0', static_cast<size_t>(end - data)));
    const char* stop = nul != nullptr ? nul : end;
    line.append(data, static_cast<size_t>(stop - data));
    data = nul != nullptr ? nul + 1 : end;
  }
}

}  // namespace

// Only text before the first ':' is scanned, and each ';'-separated parameter is compared exactly,
// with case. A bare "ENCODING=" sets no flag. E.g. "BODY;CHARSET=X;ENCODING=BASE64:..." sets
// charset and base64.
ParameterFlags ParseParameterFlags(std::string_view line) {
  ParameterFlags flags;
  std::string_view parameters = line.substr(0, line.find(':'));
  const size_t nameEnd = parameters.find(';');
  if (nameEnd == std::string_view::npos) return flags;
  parameters.remove_prefix(nameEnd + 1);
  while (true) {
    const size_t next = parameters.find(';');
    const std::string_view parameter = parameters.substr(0, next);
    if (parameter == "ENCODING=BASE64") {
      flags.base64 = true;
    } else if (parameter == "ENCODING=QUOTED-PRINTABLE") {
      flags.quotedPrintable = true;
    } else if (StartsWith(parameter, "CHARSET=")) {
      flags.charset = true;
    } else if (StartsWith(parameter, "ENCODING=") && parameter.size() > 9) {
      flags.otherEncoding = true;
    }
    if (next == std::string_view::npos) break;
    parameters.remove_prefix(next + 1);
  }
  return flags;
}

LineReader::LineReader(ByteSource& source, LineEnd lineEnd) : source_(source), lineEnd_(lineEnd) {}

bool LineReader::FillBuffer() {
  if (sourceEnded_) return false;
  buffer_.resize(kReadChunk);
  const size_t count = source_.Read(buffer_.data(), buffer_.size());
  bufferPos_ = 0;
  // Zero bytes, or more than were asked for, end the source for good: sourceEnded_ stops every
  // later read.
  if (count == 0 || count > kReadChunk) {
    sourceEnded_ = true;
    buffer_.clear();
    return false;
  }
  buffer_.resize(count);
  return true;
}

// Like fgets with the line buffer: stops after "\n" or after one byte less
// than the buffer holds.
bool LineReader::ReadPhysical(PhysicalLine& line) {
  line.text.clear();
  line.hadLineFeed = false;
  line.rawLength = 0;
  constexpr size_t kLimit = kPhysicalLineBufferSize - 1;
  // rawLength counts NULs too, so a 102,400-byte line without a break comes as physical lines of
  // 102,399 and 1 bytes.
  while (line.rawLength < kLimit) {
    if (bufferPos_ == buffer_.size() && !FillBuffer()) break;
    const size_t available = std::min(buffer_.size() - bufferPos_, kLimit - line.rawLength);
    const char* start = buffer_.data() + bufferPos_;
    const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t take = lineFeed != nullptr ? static_cast<size_t>(lineFeed - start) + 1 : available;
    AppendWithoutNul(line.text, start, take);
    bufferPos_ += take;
    line.rawLength += take;
    if (lineFeed != nullptr) {
      line.hadLineFeed = true;
      break;
    }
  }
  // A lone "\n" still takes one byte and gives an empty line; zero bytes taken means the input is
  // exhausted.
  if (line.rawLength == 0) return false;
  if (line.hadLineFeed) {
    line.text.pop_back();
    // Some exporters end lines with "\r\r\n"; no value ends in a carriage return.
    while (lineEnd_ == LineEnd::Keep && !line.text.empty() && line.text.back() == '\r')
      line.text.pop_back();
  }
  return true;
}

bool LineReader::TakePhysical(PhysicalLine& line) {
  if (pending_) {
    line = std::move(*pending_);
    pending_.reset();
    return true;
  }
  return ReadPhysical(line);
}

bool LineReader::ReadHead(std::string& line, uint64_t& rawLength) {
  // Draining first skips the rest of a line its caller left half-read, and those bytes are still
  // counted.
  std::string rest;
  while (ReadPiece(rest, rawLength)) {
  }
  PhysicalLine physical;
  while (TakePhysical(physical)) {
    rawLength += physical.rawLength;
    if (physical.text.find(':') == std::string::npos) continue;
    const ParameterFlags flags = ParseParameterFlags(physical.text);
    if (flags.otherEncoding) continue;

    line = std::move(physical.text);
    lastHadLineFeed_ = physical.hadLineFeed;
    heldEquals_ = 0;
    // Base64 always continues, since only the next line shows whether it joins; quoted-printable
    // continues only after a soft break.
    if (flags.base64) {
      continuation_ = Continuation::Base64;
    } else if (flags.quotedPrintable && !line.empty() && line.back() == '=') {
      line.pop_back();
      HoldTrailingEquals(line);
      continuation_ = Continuation::QuotedPrintable;
    }
    return true;
  }
  return false;
}

void LineReader::HoldTrailingEquals(std::string& text) {
  const size_t kept = text.find_last_not_of('=') + 1;  // npos + 1 == 0 when all are "="
  heldEquals_ = text.size() - kept;
  text.resize(kept);
}

bool LineReader::ReadPiece(std::string& piece, uint64_t& rawLength) {
  piece.clear();
  switch (continuation_) {
    case Continuation::None:
      return false;
    case Continuation::QuotedPrintable:
      return ReadQuotedPrintablePiece(piece, rawLength);
    case Continuation::Base64:
      break;
  }
  if (!ReadPhysical(next_)) {
    continuation_ = Continuation::None;
    return false;
  }
  // The next property's line is parked uncounted, so ReadHead counts its bytes once, when it takes
  // it.
  if (next_.text.find(':') != std::string::npos) {
    pending_ = std::move(next_);
    continuation_ = Continuation::None;
    return false;
  }
  rawLength += next_.rawLength;
  lastHadLineFeed_ = next_.hadLineFeed;
  piece.swap(next_.text);
  return true;
}

// After a soft break the next physical line joins the value; the value goes
// on while it ends with "=", which an empty line leaves as it was.
bool LineReader::ReadQuotedPrintablePiece(std::string& piece, uint64_t& rawLength) {
  for (;;) {
    if (!ReadPhysical(next_)) {
      continuation_ = Continuation::None;
      // At the end of input the held "=" run is given back as the last piece.
      piece.assign(heldEquals_, '=');
      heldEquals_ = 0;
      return !piece.empty();
    }
    rawLength += next_.rawLength;
    lastHadLineFeed_ = next_.hadLineFeed;
    // An empty line ends the value unless a "=" is held, which it then consumes: head "...:a=="
    // holds one, an empty line drops it, and "b" ends the value as "...:ab".
    if (!next_.text.empty()) break;
    if (heldEquals_ == 0) {
      continuation_ = Continuation::None;
      return false;
    }
    --heldEquals_;  // the value ended with "=": another soft break
  }
  piece.assign(heldEquals_, '=');
  heldEquals_ = 0;
  piece += next_.text;
  if (piece.back() == '=') {
    piece.pop_back();
    HoldTrailingEquals(piece);
  } else {
    continuation_ = Continuation::None;
  }
  return true;
}

bool LineReader::ReadLogical(std::string& line, uint64_t& rawLength) {
  if (!ReadHead(line, rawLength)) return false;
  std::string piece;
  while (ReadPiece(piece, rawLength)) line += piece;
  // A line cut by the end of input gets no "\n" back.
  if (lineEnd_ == LineEnd::Keep && lastHadLineFeed_) line += '\n';
  return true;
}

bool LineReader::Next(std::string& line) {
  if (peeked_) {
    line = std::move(*peeked_);
    peeked_.reset();
    consumed_ += peekedRaw_;
    return true;
  }
  line.clear();
  uint64_t raw = 0;
  const bool found = ReadLogical(line, raw);
  consumed_ += raw;
  return found;
}

bool LineReader::NextHead(std::string& head) {
  // A peeked line has already been read to its end, so it comes whole as the head.
  if (peeked_) return Next(head);
  head.clear();
  uint64_t raw = 0;
  const bool found = ReadHead(head, raw);
  consumed_ += raw;
  return found;
}

bool LineReader::NextPiece(std::string& piece) {
  uint64_t raw = 0;
  const bool found = ReadPiece(piece, raw);
  consumed_ += raw;
  return found;
}

const std::string* LineReader::Peek() {
  if (!peeked_) {
    std::string line;
    uint64_t raw = 0;
    // Bytes of lines skipped before the end are counted at once; a found line's bytes wait in
    // peekedRaw_ until Next takes it.
    if (!ReadLogical(line, raw)) {
      consumed_ += raw;
      return nullptr;
    }
    peeked_ = std::move(line);
    peekedRaw_ = raw;
  }
  return &*peeked_;
}

}  // namespace tidewell::formats
