// Speed of the encoding edge (src/poi/text_encoding.h), next to glibc's
// iconv doing the same conversions. Built only with -DPOI_BUILD_BENCH=ON;
// bench/encoding.sh builds and runs it. Next to the core runs a plain
// conversion that takes every byte on its own, without the block scan for
// ASCII runs, to show what that scan is worth.
//
// Two kinds of input:
// - a long text (1 MiB) of POI texts, plain ASCII or German with umlauts,
//   converted in one call: MB/s of the input;
// - records: the eight texts of one POI (name, remark, post code, city,
//   street, house number and two short ones), each converted by its own
//   call into its own string, as a reader fills a record: ns per record.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "poi/text_encoding.h"

namespace {

// Windows-1252 texts; the German ones hold umlauts at the rate of real
// addresses, about one byte in twelve.
const char* const kGermanWords[] = {
    "B\xE4" "ckerei M\xFCller", "Gasthof Zum Goldenen L\xF6wen", "Hauptstra\xDF" "e", "M\xFCnchen", "K\xF6ln",
    "D\xFCsseldorf", "Schlo\xDF" "allee", "Caf\xE9 am Markt", "N\xFCrnberg", "Am Stadtpark", "Friedhofstra\xDF" "e",
    "Apotheke am Rathaus", "Fleischerei Schr\xF6" "der", "Berliner Stra\xDF" "e", "W\xFCrzburg", "Lindenweg",
    "Ge\xF6" "ffnet Mo-Fr 8-18 Uhr", "Parkplatz \x80 2,50", "Kirchplatz", "G\xF6ttingen"};
const char* const kAsciiWords[] = {
    "Baeckerei Mueller", "Gasthof Zum Goldenen Loewen", "Hauptstrasse", "Muenchen", "Koeln", "Duesseldorf",
    "Schlossallee", "Cafe am Markt", "Nuernberg", "Am Stadtpark", "Friedhofstrasse", "Apotheke am Rathaus",
    "Fleischerei Schroeder", "Berliner Strasse", "Wuerzburg", "Lindenweg", "Geoeffnet Mo-Fr 8-18 Uhr",
    "Parkplatz EUR 2,50", "Kirchplatz", "Goettingen"};

using Record = std::array<std::string, 8>;

// 1024 records with the field sizes of the generated benchmark input (about
// 90 bytes of text in all).
std::vector<Record> MakeRecords(bool german) {
  const char* const* words = german ? kGermanWords : kAsciiWords;
  std::uint32_t seed = 4711;
  auto next = [&] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % 20;
  };
  std::vector<Record> records(1024);
  for (Record& r : records) {
    r[0] = std::string(words[next()]) + " " + words[next()];  // name
    r[1] = words[next()];                                     // remark
    r[2] = std::to_string(10000 + next() * 4000);             // post code
    r[3] = words[next()];                                     // city
    r[4] = words[next()];                                     // street
    r[5] = std::to_string(1 + next()) + "a";                  // house number
    r[6] = "";
    r[7] = " ";
  }
  return records;
}

std::string MakeText(bool german) {
  const char* const* words = german ? kGermanWords : kAsciiWords;
  std::string text;
  for (std::size_t i = 0; text.size() < (1u << 20); ++i) text.append(words[(i * 7) % 20]).append(", ");
  return text;
}

std::vector<Record> ToUtf8(const std::vector<Record>& records) {
  std::vector<Record> out = records;
  for (Record& r : out) {
    for (std::string& f : r) f = poi::Cp1252ToUtf8(f);
  }
  return out;
}

// ---- the floor: a plain copy of each text ----------------------------------

void CopyRecord(benchmark::State& state, bool german) {
  const std::vector<Record> records = MakeRecords(german);
  Record out;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    for (std::size_t f = 0; f < r.size(); ++f) {
      out[f].clear();
      out[f].append(r[f]);
    }
    benchmark::DoNotOptimize(out[0].data());
  }
}

// ---- this module -----------------------------------------------------------

void Cp1252ToUtf8Text(benchmark::State& state, bool german) {
  const std::string text = MakeText(german);
  std::string out;
  for (auto _ : state) {
    out.clear();
    poi::AppendUtf8(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Utf8ToCp1252Text(benchmark::State& state, bool german) {
  const std::string text = poi::Cp1252ToUtf8(MakeText(german));
  poi::Utf8ToCp1252 convert;
  std::string out;
  for (auto _ : state) {
    out.clear();
    convert.Append(out, text, {"Name", 1, 1});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Cp1252ToUtf8Record(benchmark::State& state, bool german) {
  const std::vector<Record> records = MakeRecords(german);
  Record out;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    for (std::size_t f = 0; f < r.size(); ++f) {
      out[f].clear();
      poi::AppendUtf8(out[f], r[f]);
    }
    benchmark::DoNotOptimize(out[0].data());
  }
}

void Utf8ToCp1252Record(benchmark::State& state, bool german) {
  const std::vector<Record> records = ToUtf8(MakeRecords(german));
  poi::Utf8ToCp1252 convert;
  Record out;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    for (std::size_t f = 0; f < r.size(); ++f) {
      out[f].clear();
      convert.Append(out[f], r[f], {"Name", 1, 1});
    }
    benchmark::DoNotOptimize(out[0].data());
  }
}

// ---- every byte on its own, for comparison --------------------------------

// The conversions as a plain loop writes them: a table look-up for each
// byte, one character at a time the other way. Only for the valid texts
// made here: a character Windows-1252 lacks becomes '?'.
class ByteLoop {
 public:
  ByteLoop() {
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      utf8Of_[b] = poi::Cp1252ToUtf8(std::string_view(&byte, 1));
      if (b >= 0x80 && b < 0xA0) high_[b - 0x80] = CodePoint(utf8Of_[b]);
    }
  }

  void ToUtf8(std::string& out, const std::string& cp1252) const {
    for (const char c : cp1252) out.append(utf8Of_[static_cast<unsigned char>(c)]);
  }

  void ToCp1252(std::string& out, const std::string& utf8) const {
    for (std::size_t i = 0; i < utf8.size();) {
      const unsigned char b = static_cast<unsigned char>(utf8[i]);
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      out.push_back(Cp1252Of(CodePoint(std::string_view(utf8).substr(i, n))));
      i += n;
    }
  }

 private:
  static char32_t CodePoint(std::string_view c) {
    const auto b = [&](std::size_t k) { return char32_t{static_cast<unsigned char>(c[k])}; };
    switch (c.size()) {
      case 1: return b(0);
      case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
      case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
      default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
  }

  char Cp1252Of(char32_t cp) const {
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<char>(cp);
    for (unsigned k = 0; k < 32; ++k) {
      if (high_[k] == cp) return static_cast<char>(0x80 + k);
    }
    return '?';
  }

  std::array<std::string, 256> utf8Of_;
  std::array<char32_t, 32> high_{};
};

void ByteLoopText(benchmark::State& state, bool german, bool toUtf8) {
  const std::string cp1252 = MakeText(german);
  const std::string text = toUtf8 ? cp1252 : poi::Cp1252ToUtf8(cp1252);
  const ByteLoop loop;
  std::string out;
  for (auto _ : state) {
    out.clear();
    toUtf8 ? loop.ToUtf8(out, text) : loop.ToCp1252(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ByteLoopRecord(benchmark::State& state, bool german, bool toUtf8) {
  const std::vector<Record> records = toUtf8 ? MakeRecords(german) : ToUtf8(MakeRecords(german));
  const ByteLoop loop;
  Record out;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    for (std::size_t f = 0; f < r.size(); ++f) {
      out[f].clear();
      toUtf8 ? loop.ToUtf8(out[f], r[f]) : loop.ToCp1252(out[f], r[f]);
    }
    benchmark::DoNotOptimize(out[0].data());
  }
}

// ---- glibc iconv, for comparison -------------------------------------------

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) std::abort();
  }
  ~Iconv() { iconv_close(cd_); }
  // Converts into a buffer large enough for the result, as a careful caller
  // would size it; the string only grows in the first call.
  void Convert(std::string& out, const std::string& in) {
    out.resize(in.size() * 3);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) std::abort();
    out.resize(out.size() - dstLeft);
  }

 private:
  iconv_t cd_;
};

void IconvText(benchmark::State& state, bool german, bool toUtf8) {
  const std::string cp1252 = MakeText(german);
  const std::string text = toUtf8 ? cp1252 : poi::Cp1252ToUtf8(cp1252);
  Iconv conv(toUtf8 ? "UTF-8" : "WINDOWS-1252", toUtf8 ? "WINDOWS-1252" : "UTF-8");
  std::string out;
  for (auto _ : state) {
    conv.Convert(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void IconvRecord(benchmark::State& state, bool german, bool toUtf8) {
  const std::vector<Record> records = toUtf8 ? MakeRecords(german) : ToUtf8(MakeRecords(german));
  Iconv conv(toUtf8 ? "UTF-8" : "WINDOWS-1252", toUtf8 ? "WINDOWS-1252" : "UTF-8");
  Record out;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    for (std::size_t f = 0; f < r.size(); ++f) conv.Convert(out[f], r[f]);
    benchmark::DoNotOptimize(out[0].data());
  }
}

BENCHMARK_CAPTURE(CopyRecord, ascii, false);
BENCHMARK_CAPTURE(CopyRecord, german, true);
BENCHMARK_CAPTURE(Cp1252ToUtf8Text, ascii, false);
BENCHMARK_CAPTURE(Cp1252ToUtf8Text, german, true);
BENCHMARK_CAPTURE(Utf8ToCp1252Text, ascii, false);
BENCHMARK_CAPTURE(Utf8ToCp1252Text, german, true);
BENCHMARK_CAPTURE(Cp1252ToUtf8Record, ascii, false);
BENCHMARK_CAPTURE(Cp1252ToUtf8Record, german, true);
BENCHMARK_CAPTURE(Utf8ToCp1252Record, ascii, false);
BENCHMARK_CAPTURE(Utf8ToCp1252Record, german, true);
BENCHMARK_CAPTURE(ByteLoopText, cp1252_to_utf8_ascii, false, true);
BENCHMARK_CAPTURE(ByteLoopText, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(ByteLoopText, utf8_to_cp1252_ascii, false, false);
BENCHMARK_CAPTURE(ByteLoopText, utf8_to_cp1252_german, true, false);
BENCHMARK_CAPTURE(ByteLoopRecord, cp1252_to_utf8_ascii, false, true);
BENCHMARK_CAPTURE(ByteLoopRecord, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(ByteLoopRecord, utf8_to_cp1252_ascii, false, false);
BENCHMARK_CAPTURE(ByteLoopRecord, utf8_to_cp1252_german, true, false);
BENCHMARK_CAPTURE(IconvText, cp1252_to_utf8_ascii, false, true);
BENCHMARK_CAPTURE(IconvText, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(IconvText, utf8_to_cp1252_ascii, false, false);
BENCHMARK_CAPTURE(IconvText, utf8_to_cp1252_german, true, false);
BENCHMARK_CAPTURE(IconvRecord, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(IconvRecord, utf8_to_cp1252_german, true, false);

}  // namespace

BENCHMARK_MAIN();
