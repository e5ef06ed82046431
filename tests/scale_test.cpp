// Inputs far beyond any real list. A text line has no length limit, so one
// line may hold the whole file; reading it must neither crash nor need
// memory out of proportion to it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "fake_host.h"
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
  EXPECT_EQ(host.run.record().text(TextField::City), "K\xF6ln");
  // The line is held by the reader, as Line and as HouseNumber: three
  // copies, and a fourth while the reader's buffer grows.
  const std::size_t grown = PeakResidentBytes() - before;
  EXPECT_LT(grown, 4 * kLineBytes + 64 * kMiB) << "peak grew by " << grown / kMiB << " MiB";
}

}  // namespace
}  // namespace poi
