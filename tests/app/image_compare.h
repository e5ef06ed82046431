#pragma once
// Pictures that a test draws, compared with golden PNGs kept in the source
// tree (tests/golden/).
//
//   const ImageDifference d = CompareWithGolden(image, goldenPath, 16);
//   QVERIFY2(d.Within(0.005), qPrintable(d.Describe()));
//
// A pixel differs when one of its channels (alpha, red, green, blue) is
// off by more than perChannelTolerance; a test then allows a share of
// such pixels. Both numbers belong to the test, which says why it chose
// them: a picture drawn without antialiasing is exact on one machine, but
// another Qt version may put a line's end a pixel further.
//
// With POI_UPDATE_GOLDEN=1 in the environment the golden file is written
// from the picture instead (its folder made if need be) and the result
// counts no difference: run the test once so, look at the new pictures,
// and commit them. A comparison that fails leaves the picture drawn
// beside the system's temporary folder (actualPath) to be looked at.

#include <QImage>
#include <QString>
#include <cstdint>

namespace poi::test {

struct ImageDifference {
  // Why no comparison could be made (golden missing or unreadable, sizes
  // differing); empty when the pictures were compared.
  QString problem;
  std::int64_t pixels = 0;     // compared
  std::int64_t differing = 0;  // beyond the tolerance
  int largestChannelDifference = 0;
  bool rewritten = false;  // POI_UPDATE_GOLDEN=1 wrote the golden file
  QString goldenPath;
  QString actualPath;  // where a failing comparison left the picture drawn

  double DifferingShare() const { return pixels ? double(differing) / double(pixels) : 1.0; }
  // Compared, and at most maxShare of the pixels (0.01 is one per cent)
  // differ.
  bool Within(double maxShare) const { return problem.isEmpty() && DifferingShare() <= maxShare; }
  // One line for a failing test's message.
  QString Describe() const;
};

ImageDifference CompareWithGolden(const QImage& actual, const QString& goldenPath, int perChannelTolerance);

}  // namespace poi::test
