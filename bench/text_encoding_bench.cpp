// Speed of the encoding edge (src/poi/text_encoding.h), next to glibc's
// iconv doing the same conversions. Built only with -DPOI_BUILD_BENCH=ON;
// bench/encoding.sh builds and runs it. The same source is built twice: once
// against the core as it is, once with POI_NO_ASCII_FAST_PATH, which leaves
// out the block scan for ASCII runs.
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

// ---- glibc iconv, for comparison -------------------------------------------
#if !defined(POI_NO_ASCII_FAST_PATH)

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
#endif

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
#if !defined(POI_NO_ASCII_FAST_PATH)
BENCHMARK_CAPTURE(IconvText, cp1252_to_utf8_ascii, false, true);
BENCHMARK_CAPTURE(IconvText, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(IconvText, utf8_to_cp1252_ascii, false, false);
BENCHMARK_CAPTURE(IconvText, utf8_to_cp1252_german, true, false);
BENCHMARK_CAPTURE(IconvRecord, cp1252_to_utf8_german, true, true);
BENCHMARK_CAPTURE(IconvRecord, utf8_to_cp1252_german, true, false);
#endif

}  // namespace

BENCHMARK_MAIN();
