/*
 * Checks that TextFileByteSource turns each CRLF pair into a lone LF and leaves any other CR as it
 * is, however small the buffer it is read through. ReadInPieces drains the source with Read until
 * Read returns 0, so a CR at the end of one read must still pair with the LF that starts the next
 * read. Size counts the bytes on disk, and a failed Open keeps the errno value for Error.
 */
#include <gtest/gtest.h>

#include "service/file_byte_source.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// Reads the whole source in pieces of `capacity` bytes.
std::string ReadInPieces(TextFileByteSource& source, size_t capacity) {
  std::string out;
  std::string piece(capacity, '\0');
  // Read returns the number of bytes it placed in piece, and 0 ends the loop, so an empty file
  // gives an empty string.
  for (size_t got = source.Read(piece.data(), capacity); got > 0; got = source.Read(piece.data(), capacity)) {
    out.append(piece.data(), got);
  }
  return out;
}

TEST(TextFileByteSource, LineEndsPairAcrossPieceBoundaries) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Lines of 5000 bytes are longer than the 4096 capacity, so even that capacity needs several
  // reads per line.
  const std::string longLine(5000, 'x');
  // In the first case "\r\r\n" becomes "\r\n", because only the CR right before an LF is dropped;
  // the final lone CR is kept.
  for (const Case& c : {Case{"a\r\nbc\r\r\nd\re\r\n\r\nf\r", "a\nbc\r\nd\re\n\nf\r"},
                        Case{longLine + "\r\n" + longLine + "\r" + longLine + "\r\n\r\n" + longLine,
                             longLine + "\n" + longLine + "\r" + longLine + "\n\n" + longLine}}) {
    TempFolder folder;
    WriteBytes(folder.Path() / "working", c.bytes);
    for (size_t capacity : {2u, 3u, 4u, 5u, 64u, 4096u, 65536u}) {
      TextFileByteSource source;
      ASSERT_TRUE(source.Open(folder.Path() / "working"));
      // Size is the length before conversion, so it is larger than the text whenever the file has
      // CRLF pairs.
      EXPECT_EQ(source.Size(), static_cast<int64_t>(c.bytes.size()));
      EXPECT_EQ(ReadInPieces(source, capacity), c.text) << capacity;
      EXPECT_EQ(source.Error(), 0);
    }
  }
}

TEST(TextFileByteSource, MissingFileReportsItsError) {
  TempFolder folder;
  TextFileByteSource source;
  // A missing file makes Open return false and leaves ENOENT in Error.
  EXPECT_FALSE(source.Open(folder.Path() / "none"));
  EXPECT_EQ(source.Error(), ENOENT);
}

}  // namespace
}  // namespace tidewell::service
