// The projection's own 80-bit functions need the x87 unit at its full
// 64-bit precision. Windows may start a thread at 53 bits; a run sets the
// precision itself, so its Mercator output stays bit for bit the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fake_host.h"
#include "test_util.h"

namespace poi {
namespace {

#if defined(__x86_64__) || defined(__i386__)

std::uint16_t ControlWord() {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetControlWord(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

// The x87 precision field: 10 is 53 bits, 11 is 64 bits.
constexpr std::uint16_t kPrecisionField = 0x0300;
constexpr std::uint16_t kDoublePrecision = 0x0200;

TEST(Precision, ARunStartedAtDoublePrecisionProjectsAsAtExtendedPrecision) {
  const std::uint16_t saved = ControlWord();
  SetControlWord(static_cast<std::uint16_t>((saved & ~kPrecisionField) | kDoublePrecision));
  test::TempDir dir;
  test::FakeHost host;
  host.settings.inputPath = test::GoldenPath("pois.csv");
  host.settings.inputFormat = FormatNamed("csv");
  host.settings.outputPath = dir / "out.dat";
  host.settings.outputFormat = FormatNamed("dat");
  host.settings.outputCoordForm = CoordForm::Mercator;
  host.run.Start();
  const std::uint16_t during = ControlWord();
  SetControlWord(saved);
  ASSERT_EQ(host.ended, 1);
  EXPECT_EQ(during & kPrecisionField, kPrecisionField);
  EXPECT_TRUE(test::SameBytes(test::Golden("csv~dat-mercator.dat"),
                              test::ReadFile(dir / "out.dat")));
}

#endif

}  // namespace
}  // namespace poi
