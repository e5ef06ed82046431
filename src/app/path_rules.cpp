/*
 * Path rules by character count: an upper-cased key from a path's last three characters, and
 * output paths that drop or replace a three-letter extension.
 */
#include "app/path_rules.h"

namespace poi {

QString BatchTypeKey(const QString& path) {
  QString key = path.right(3);
  for (QChar& c : key) {
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  }
  return key;
}

QString DerivedOutputPath(const QString& inputPath) {
  // Any dot chops four characters: "a.csv" gives "a".
  return inputPath.contains(u'.') ? inputPath.chopped(qMin<qsizetype>(4, inputPath.size())) : inputPath;
}

QString WithReplacedExtension(const QString& outputPath, const QString& extension) {
  if (outputPath.isEmpty()) return outputPath;
  // "out.csv" with "gpx" gives "out.gpx"; the dot stays and only three characters go.
  if (outputPath.contains(u'.')) return outputPath.chopped(qMin<qsizetype>(3, outputPath.size())) + extension;
  return outputPath + u'.' + extension;
}

QString WithExtensionIfNone(const QString& outputPath, const QString& extension) {
  return outputPath.contains(u'.') ? outputPath : outputPath + u'.' + extension;
}

}  // namespace poi
