/*
 * Builds the file dialogs' filter strings from the format table. Each format's patterns come from
 * its type key, its endings and its usual endings, each lower-cased, kept once and followed by its
 * packed forms from PackedEndings. The input list leads with one filter that joins every readable
 * format's patterns; both lists end with the filter for all files.
 */
#include "app/dialog/format_filters.h"

#include <string>

#include "io/packing.h"

namespace poi {
namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

void AddEnding(QStringList& patterns, std::string_view ending) {
  // An ending ".GPX" becomes "*.gpx"; the contains check keeps a pattern once when the type key
  // and a declared ending agree.
  const QString pattern = u'*' + Latin1(ending).toLower();
  if (!patterns.contains(pattern)) patterns << pattern;
  for (const std::string& packed : PackedEndings(ending)) {
    const QString packedPattern = u'*' + Latin1(packed).toLower();
    if (!patterns.contains(packedPattern)) patterns << packedPattern;
  }
}

QString Filter(const QString& name, const QStringList& patterns) {
  // A name "X" with patterns {"*.a", "*.b"} gives "X (*.a *.b)".
  return name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QString AllFiles() { return QStringLiteral("alle Dateien (*)"); }

}  // namespace

QStringList FormatPatterns(const FileFormat& format) {
  QStringList patterns;
  // The window's rule is the last three characters; a dialog offers the
  // usual ending made of them.
  if (!format.typeKey.empty()) {
    std::string ending(".");
    ending += format.typeKey;
    AddEnding(patterns, ending);
  }
  for (std::string_view ending : format.endings) AddEnding(patterns, ending);
  for (std::string_view ending : format.usualEndings) AddEnding(patterns, ending);
  return patterns;
}

QStringList InputFileFilters() {
  QStringList all;
  QStringList filters;
  for (const FileFormat& f : FileFormats()) {
    if (!f.canRead()) continue;
    const QStringList patterns = FormatPatterns(f);
    for (const QString& p : patterns) {
      if (!all.contains(p)) all << p;
    }
    filters << Filter(QString::fromUtf8(f.title.data(), static_cast<qsizetype>(f.title.size())), patterns);
  }
  // Added after the loop, because the joined pattern list is only complete once every readable
  // format has been seen.
  filters.prepend(Filter(QStringLiteral("alle POI-Dateien"), all));
  return filters << AllFiles();
}

QStringList OutputFileFilters() {
  QStringList filters;
  for (const FileFormat& f : FileFormats()) {
    if (!f.canWrite()) continue;
    filters << Filter(QString::fromUtf8(f.title.data(), static_cast<qsizetype>(f.title.size())), FormatPatterns(f));
  }
  return filters << AllFiles();
}

}  // namespace poi
