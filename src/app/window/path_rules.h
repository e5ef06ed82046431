#pragma once
// How the window derives and changes paths. Extensions are handled by
// counting characters, never by parsing the path: a '.' anywhere, even in a
// folder name, counts as "has an extension". Scripts and users rely on
// these exact results (D:\POI\OUT.CSV is written as D:\POI\OUT.csv).

#include <QString>

namespace poi {

// The output path offered for a newly chosen input path: the input path
// without its last four characters when it holds a '.', else unchanged.
QString DerivedOutputPath(const QString& inputPath);

// Puts a three-letter extension on an output path: an empty path stays
// empty; a path with a '.' loses its last three characters to it; any other
// path gets '.' and the extension appended.
QString WithReplacedExtension(const QString& outputPath, const QString& extension);

// Appends '.' and the extension to a path without any '.'; a path with one
// stays as it is.
QString WithExtensionIfNone(const QString& outputPath, const QString& extension);

}  // namespace poi
