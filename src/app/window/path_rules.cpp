/*
 * Implements the header's path rules by counting characters only.
 */
#include "app/window/path_rules.h"

namespace poi {

QString DerivedOutputPath(const QString& inputPath) {
  // For "a.gpx" the last four characters go, giving "a"; a path of three characters or fewer that
  // holds a '.' becomes empty.
  return inputPath.contains(u'.') ? inputPath.chopped(qMin<qsizetype>(4, inputPath.size())) : inputPath;
}

QString WithReplacedExtension(const QString& outputPath, const QString& extension) {
  if (outputPath.isEmpty()) return outputPath;
  if (outputPath.contains(u'.')) return outputPath.chopped(qMin<qsizetype>(3, outputPath.size())) + extension;
  return outputPath + u'.' + extension;
}

QString WithExtensionIfNone(const QString& outputPath, const QString& extension) {
  return outputPath.contains(u'.') ? outputPath : outputPath + u'.' + extension;
}

}  // namespace poi
