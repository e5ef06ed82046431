// Inputs far beyond any real list. A text line has no length limit, so one
// line may hold the whole file; reading it must neither crash nor need
// memory out of proportion to it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "fake_host.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

using test::FakeHost;
using test::TempDir;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kLineBytes = 200 * kMiB;

std::size_t PeakResidentBytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

TEST(Scale, A200MegabyteLineWithoutLineEndIsReadInMemoryProportionalToIt) {
  TempDir dir;
  const std::string path = dir / "one-line.csv";
  {
    // The HouseNumber takes the rest of the line: 200 MB of it, and no CR
    // or LF anywhere.
    std::ofstream f(path, std::ios::binary);
    f << "Name,Bemerkung,6.95803,50.94133,50667,K\xF6ln,Domkloster,";
    const std::string chunk(kMiB, 'h');
    for (std::size_t i = 0; i < kLineBytes / kMiB; ++i) f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  const std::size_t before = PeakResidentBytes();

  FakeHost host;
  host.settings.mode = RunMode::Browse;
  host.settings.inputPath = path;
  host.run.Start();

  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(host.run.state().RecordCount, 1);
  EXPECT_EQ(host.run.record().text(TextField::HouseNumber).size(), kLineBytes);
  EXPECT_EQ(host.run.record().text(TextField::City), "Köln");
  // The line is held by the reader, as Line and as HouseNumber: three
  // copies, and a fourth while the reader's buffer grows.
  const std::size_t grown = PeakResidentBytes() - before;
  EXPECT_LT(grown, 4 * kLineBytes + 64 * kMiB) << "peak grew by " << grown / kMiB << " MiB";
}

// The JSON reader takes strings up to 16 MiB, escapes counted as written,
// and ends with its message at one byte more, after the records before.
TEST(Scale, JsonStringsUpTo16MebibytesAndNotOneByteMore) {
  TempDir dir;
  const std::string before =
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]},\"properties\":{\"name\":\"A\"}}\n";
  auto feature = [](std::size_t plain) {
    return "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[3,4]},\"properties\":{\"name\":\"" +
           std::string(plain, 'x') + "\\n\"}}\n";
  };
  for (std::size_t plain : {16 * kMiB - 2, 16 * kMiB - 1}) {
    test::WriteFile(dir / "in.geojsonl", before + feature(plain));
    FakeHost host;
    host.settings.inputPath = dir / "in.geojsonl";
    host.settings.inputFormat = FormatNamed("geojsonseq");
    host.settings.outputPath = dir / "out.dat";
    host.settings.outputFormat = FormatNamed("dat");
    std::string error;
    try {
      host.run.Start();
    } catch (const PoiError& e) {
      error = std::string(e.what());
    }
    if (plain + 2 <= 16 * kMiB) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(host.run.state().RecordCount, 2);
      EXPECT_EQ(host.run.record().text(TextField::Name).size(), plain + 1) << "the escape is one character";
    } else {
      EXPECT_EQ(error, "Eine JSON-Zeichenkette ist länger als 16 MiB");
      EXPECT_EQ(host.run.failedRecord(), 2);
      EXPECT_EQ(host.run.state().RecordCount, 1) << "the record before reached the output";
    }
  }
}

}  // namespace
}  // namespace poi
