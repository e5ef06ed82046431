/*
 * Compares a drawn QImage with a golden PNG channel by channel, or rewrites the golden file when
 * POI_UPDATE_GOLDEN is 1. CompareWithGolden converts both pictures to ARGB32 so that their
 * scanlines can be read as QRgb arrays, and fills an ImageDifference with counts or a problem. On
 * any problem or differing pixel it calls SaveActual to keep the drawn picture, and Describe turns
 * the result into one German line for a failing test's message.
 */
#include "image_compare.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

namespace poi::test {
namespace {

bool UpdateRequested() {
  // Only the exact value "1" rewrites; any other value, or none, compares.
  return qEnvironmentVariable("POI_UPDATE_GOLDEN") == QLatin1String("1");
}

// The picture drawn, kept where the developer can look at it.
QString SaveActual(const QImage& actual, const QString& goldenPath) {
  const QDir dir(QDir::temp().filePath(QStringLiteral("poi-golden")));
  if (!dir.mkpath(QStringLiteral("."))) return {};
  // Named after the golden's base name, so tests/golden/map.png leaves poi-golden/map.actual.png
  // in the temporary folder; an empty result means the folder or the file could not be written,
  // and Describe then names no drawn picture.
  const QString path = dir.filePath(QFileInfo(goldenPath).completeBaseName() + QStringLiteral(".actual.png"));
  return actual.save(path, "PNG") ? path : QString();
}

}  // namespace

QString ImageDifference::Describe() const {
  // With no problem the text counts the differing pixels and their share, e.g. 30 of 10000 gives
  // 0.300 %; a problem replaces that count, since no pixels were compared.
  QString text = problem.isEmpty()
                     ? QStringLiteral("%1 von %2 Pixeln weichen ab (%3 %), größte Abweichung eines Kanals %4")
                           .arg(differing)
                           .arg(pixels)
                           .arg(100.0 * DifferingShare(), 0, 'f', 3)
                           .arg(largestChannelDifference)
                     : problem;
  text += QStringLiteral("; Vorlage %1").arg(goldenPath);
  if (!actualPath.isEmpty()) text += QStringLiteral(", gezeichnet: %1").arg(actualPath);
  return text;
}

ImageDifference CompareWithGolden(const QImage& actual, const QString& goldenPath, int perChannelTolerance) {
  ImageDifference result;
  result.goldenPath = goldenPath;
  // ARGB32 makes every pixel one 32-bit QRgb, which the scanline casts below rely on whatever
  // format the test drew in.
  const QImage drawn = actual.convertToFormat(QImage::Format_ARGB32);
  if (UpdateRequested()) {
    QDir().mkpath(QFileInfo(goldenPath).absolutePath());
    if (drawn.save(goldenPath, "PNG")) {
      result.rewritten = true;
      // Set so that DifferingShare of a non-empty picture is 0, not the 1.0 that an empty
      // comparison gives.
      result.pixels = std::int64_t{drawn.width()} * drawn.height();
      qInfo("Vorlage neu geschrieben: %s", qPrintable(goldenPath));
    } else {
      result.problem = QStringLiteral("Vorlage nicht schreibbar");
    }
    return result;
  }

  const QImage loaded(goldenPath);
  if (loaded.isNull()) {
    // A null image is either a missing file or one Qt could not decode; only the missing case
    // names the variable that writes it.
    result.problem = QFileInfo::exists(goldenPath) ? QStringLiteral("Vorlage nicht lesbar")
                                                   : QStringLiteral("Vorlage fehlt (POI_UPDATE_GOLDEN=1 schreibt sie)");
  } else if (loaded.size() != drawn.size()) {
    // Sizes differing leave pixels at 0, so Within fails on the problem and the share stays 1.0.
    result.problem = QStringLiteral("Größe %1×%2 statt %3×%4 der Vorlage")
                         .arg(drawn.width())
                         .arg(drawn.height())
                         .arg(loaded.width())
                         .arg(loaded.height());
  } else {
    const QImage golden = loaded.convertToFormat(QImage::Format_ARGB32);
    result.pixels = std::int64_t{drawn.width()} * drawn.height();
    for (int y = 0; y < drawn.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
      for (int x = 0; x < drawn.width(); ++x) {
        // The pixel's difference is its largest channel difference: alpha equal, red 200 against
        // 190, green off by 3 gives 10, which a tolerance of 16 accepts.
        const int difference = std::max({std::abs(qAlpha(a[x]) - qAlpha(g[x])), std::abs(qRed(a[x]) - qRed(g[x])),
                                         std::abs(qGreen(a[x]) - qGreen(g[x])), std::abs(qBlue(a[x]) - qBlue(g[x]))});
        // Kept over every pixel, also those within the tolerance, for the message.
        result.largestChannelDifference = std::max(result.largestChannelDifference, difference);
        if (difference > perChannelTolerance) ++result.differing;
      }
    }
  }
  // Also on a missing golden, so the picture drawn can be looked at before it is committed.
  if (!result.problem.isEmpty() || result.differing > 0) result.actualPath = SaveActual(drawn, goldenPath);
  return result;
}

}  // namespace poi::test
