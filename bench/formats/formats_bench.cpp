// Codec throughput on 8 MiB inputs. Base64 runs beside OpenSSL's
// EVP_EncodeBlock / EVP_DecodeBlock on the same bytes, so one run shows both.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/quoted_printable_codec.h"

namespace {

using namespace tidewell::formats;

// 8 << 20 is 8,388,608 bytes (8 MiB), the size of every input here and the cap for the derived
// texts below.
constexpr size_t kInputSize = 8 << 20;

const std::string& RandomBytes() {
  // Built once on the first call from a fixed seed, so every benchmark and every run sees the same
  // bytes, and the cost of building them falls before the timed loop.
  static const std::string bytes = [] {
    std::mt19937_64 random(42);
    std::string out(kInputSize, '\0');
    // The cast keeps the low 8 bits of each 64-bit draw.
    for (char& c : out) c = static_cast<char>(random());
    return out;
  }();
  return bytes;
}

// Windows-1252 prose: mostly ASCII words, some accented letters and line
// breaks, as in contact notes and file names.
const std::string& Windows1252Text() {
  static const std::string text = [] {
    static const char* const kWords[] = {"Stra\xDF" "e", "M\xFCller", "caf\xE9", "Bahnhof", "the",
                                         "meeting", "at", "10:00", "na\xEFve", "r\xE9sum\xE9",
                                         "Z\xFCrich", "\x80" "5", "quote\x93" "x\x94", "and"};
    std::mt19937 random(7);
    std::string out;
    size_t line = 0;
    // Words are appended until the text reaches kInputSize; line counts each word plus its
    // separator, and once it passes 70 the separator is CRLF and the count restarts, e.g. at 66
    // the word meeting brings it to 74 and ends the line.
    while (out.size() < kInputSize) {
      const std::string word = kWords[random() % std::size(kWords)];
      out += word;
      line += word.size() + 1;
      if (line > 70) {
        out += "\r\n";
        line = 0;
      } else {
        out += ' ';
      }
    }
    // The last word or line break may overshoot, so the text is cut back to exactly kInputSize.
    out.resize(kInputSize);
    return out;
  }();
  return text;
}

void SetThroughput(benchmark::State& state, size_t bytes) {
  // Bytes per pass times the number of passes lets the library report throughput; each benchmark
  // passes the size of what it reads.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void Base64Encode_Ours(benchmark::State& state) {
  const std::string& input = RandomBytes();
  // The output is sized once, before timing, to the encoder's bound, so no pass allocates.
  std::string out(Base64EncodedSizeBound(input.size()), '\0');
  const auto* begin = reinterpret_cast<const uint8_t*>(input.data());
  for (auto _ : state) {
    // A new encoder per pass, so no state from the previous pass carries over.
    Base64Encoder encoder;
    benchmark::DoNotOptimize(encoder.Encode(begin, begin + input.size(), out.data(), true));
    // ClobberMemory makes the writes into out observable, so the compiler cannot drop the
    // encoding.
    benchmark::ClobberMemory();
  }
  SetThroughput(state, input.size());
}

void Base64Encode_OpenSSL(benchmark::State& state) {
  const std::string& input = RandomBytes();
  // One extra byte because EVP_EncodeBlock writes a terminating NUL after the encoded text.
  std::string out(Base64EncodedSizeBound(input.size()) + 1, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                             reinterpret_cast<const unsigned char*>(input.data()),
                                             static_cast<int>(input.size())));
    benchmark::ClobberMemory();
  }
  SetThroughput(state, input.size());
}

const std::string& EncodedText() {
  // 8,388,608 / 4 * 3 is 6,291,456 raw bytes, a multiple of 3, sized so that at 4 characters per 3
  // bytes the text is 8 MiB; built once and shared by both decode benchmarks.
  static const std::string text = Base64Encode(RandomBytes().substr(0, kInputSize / 4 * 3));
  return text;
}

void Base64Decode_Ours(benchmark::State& state) {
  const std::string& input = EncodedText();
  std::string out(Base64DecodedSizeBound(input.size()), '\0');
  auto* first = reinterpret_cast<uint8_t*>(out.data());
  for (auto _ : state) {
    Base64Decoder decoder;
    benchmark::DoNotOptimize(decoder.Decode(input.data(), input.data() + input.size(), first, true));
    benchmark::ClobberMemory();
  }
  // Throughput counts encoded characters read, as the OpenSSL decode row does, so the two rows
  // compare directly.
  SetThroughput(state, input.size());
}

void Base64Decode_OpenSSL(benchmark::State& state) {
  const std::string& input = EncodedText();
  std::string out(Base64DecodedSizeBound(input.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                             reinterpret_cast<const unsigned char*>(input.data()),
                                             static_cast<int>(input.size())));
    benchmark::ClobberMemory();
  }
  SetThroughput(state, input.size());
}

void QuotedPrintableEncode_Ours(benchmark::State& state) {
  const std::string& input = Windows1252Text();
  std::string out(QuotedPrintableEncodedSizeBound(input.size()), '\0');
  const auto* begin = reinterpret_cast<const uint8_t*>(input.data());
  for (auto _ : state) {
    QuotedPrintableEncoder encoder;
    // Starts every pass with linePosition 0, so each pass encodes from the same starting state.
    int linePosition = 0;
    benchmark::DoNotOptimize(encoder.Encode(begin, begin + input.size(), out.data(), linePosition, true));
    benchmark::ClobberMemory();
  }
  SetThroughput(state, input.size());
}

void QuotedPrintableDecode_Ours(benchmark::State& state) {
  // Encoded once and cut to at most kInputSize, so the decoder reads an input no larger than the
  // other rows'.
  static const std::string input = QuotedPrintableEncode(Windows1252Text(), true).substr(0, kInputSize);
  std::string out(input.size() + 2, '\0');
  auto* first = reinterpret_cast<uint8_t*>(out.data());
  for (auto _ : state) {
    QuotedPrintableDecoder decoder;
    benchmark::DoNotOptimize(decoder.Decode(input.data(), input.data() + input.size(), first, true));
    benchmark::ClobberMemory();
  }
  SetThroughput(state, input.size());
}

void Windows1252ToUtf8_Ours(benchmark::State& state) {
  const std::string& input = Windows1252Text();
  std::string out;
  // Each Windows-1252 character lies in the Basic Multilingual Plane, so it takes at most three
  // UTF-8 bytes; reserving that up front keeps the appends from reallocating.
  out.reserve(input.size() * 3);
  for (auto _ : state) {
    // clear keeps the reserved capacity, so each pass writes into the same buffer.
    out.clear();
    AppendWindows1252AsUtf8(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetThroughput(state, input.size());
}

void Utf8ToWindows1252_Ours(benchmark::State& state) {
  // The UTF-8 form of the prose, converted once and cut to kInputSize bytes.
  static const std::string input = Windows1252ToUtf8(Windows1252Text()).substr(0, kInputSize);
  std::string out;
  out.reserve(input.size());
  for (auto _ : state) {
    out.clear();
    AppendUtf8AsWindows1252(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetThroughput(state, input.size());
}

}  // namespace

BENCHMARK(Base64Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(QuotedPrintableEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(QuotedPrintableDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Windows1252ToUtf8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToWindows1252_Ours)->Unit(benchmark::kMillisecond);

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
