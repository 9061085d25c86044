// Logical lines of vCard, vCalendar and vNote objects, shared by the envelope
// reader, the record reader and the send-side record conversion.
//
// Physical lines are read like fgets with a 102,400-byte buffer: a longer line
// arrives as several physical lines of at most 102,399 bytes (a long Base64
// body then continues on lines without ":", which is how it is joined). NUL
// bytes are dropped. A logical line is built from them:
//  - a line without ":" or with an ENCODING= other than BASE64 and
//    QUOTED-PRINTABLE is dropped;
//  - after a ";ENCODING=BASE64" property, the following lines without ":" are
//    appended without their line breaks;
//  - after a ";ENCODING=QUOTED-PRINTABLE" property, while the value ends with
//    "=", the "=" is removed and the next physical line appended.
// The end of the input ends a logical line.
//
// A logical line can be far longer than memory should hold (a file's Base64
// body is one line): NextHead and NextPiece give it one physical line at a
// time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/formats/byte_source.h"

namespace tidewell::formats {

// Size of the physical line buffer; a physical line holds one byte less.
inline constexpr size_t kPhysicalLineBufferSize = 102400;

// Parameter flags of a property: the part of the line before the first ":"
// split at ";", the property name skipped, compared with case.
struct ParameterFlags {
  bool base64 = false;           // "ENCODING=BASE64"
  bool quotedPrintable = false;  // "ENCODING=QUOTED-PRINTABLE"
  bool charset = false;          // any "CHARSET=..."
  bool otherEncoding = false;    // any other "ENCODING=<value>"
};
ParameterFlags ParseParameterFlags(std::string_view line);

enum class LineEnd {
  // The final "\n" is removed; a "\r" before it stays part of the line
  // (envelope reader, which reads text-mode input).
  Strip,
  // The line keeps one final "\n" (when the physical line had one) and the
  // "\r" just before it is removed, all of them when there are several
  // (record reader, send-side conversion).
  Keep,
};

class LineReader {
 public:
  // `source` must outlive the reader.
  LineReader(ByteSource& source, LineEnd lineEnd);

  // The next logical line; false at the end of the input.
  bool Next(std::string& line);

  // The next logical line without consuming it; nullptr at the end.
  const std::string* Peek();

  // The next logical line in pieces: NextHead gives its first physical line
  // (the one holding the ":"), then NextPiece each further piece joined to
  // it, false once the line has ended. Head and pieces carry no line end (as
  // with LineEnd::Strip); otherwise they are exactly what Next would give,
  // in bounded parts. A line left before its end is skipped by the next
  // NextHead, Next or Peek. A peeked line comes whole as a head.
  bool NextHead(std::string& head);
  bool NextPiece(std::string& piece);

  // Bytes of the source taken by the lines returned by Next so far.
  uint64_t Position() const { return consumed_; }

 private:
  struct PhysicalLine {
    std::string text;     // without its line break
    bool hadLineFeed = false;
    size_t rawLength = 0; // bytes taken from the source, NULs and break included
  };

  // How the logical line being read goes on after its current piece.
  enum class Continuation {
    None,
    Base64,           // physical lines without ":" follow
    QuotedPrintable,  // the value ended with a soft break "="
  };

  bool ReadPhysical(PhysicalLine& line);
  bool TakePhysical(PhysicalLine& line);
  bool FillBuffer();
  bool ReadHead(std::string& line, uint64_t& rawLength);
  bool ReadPiece(std::string& piece, uint64_t& rawLength);
  bool ReadQuotedPrintablePiece(std::string& piece, uint64_t& rawLength);
  void HoldTrailingEquals(std::string& text);
  bool ReadLogical(std::string& line, uint64_t& rawLength);

  ByteSource& source_;
  LineEnd lineEnd_;
  std::string buffer_;
  size_t bufferPos_ = 0;
  bool sourceEnded_ = false;
  uint64_t consumed_ = 0;
  std::optional<PhysicalLine> pending_;  // read ahead to end a Base64 value
  PhysicalLine next_;                    // the continuation line being read
  Continuation continuation_ = Continuation::None;
  // A quoted-printable value's trailing "=" run not given out yet: an empty
  // physical line after a soft break removes one more "=" from the value.
  size_t heldEquals_ = 0;
  bool lastHadLineFeed_ = false;         // of the physical line read last
  std::optional<std::string> peeked_;
  uint64_t peekedRaw_ = 0;
};

}  // namespace tidewell::formats
