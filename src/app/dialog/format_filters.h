#pragma once
// The file dialogs' filters of the dialog "Konvertieren (alle Formate)",
// made from the format table: one for each format that can be read (or
// written), with its endings and their packed forms.

#include <QStringList>

#include "formats/format_table.h"

namespace poi {

// "*.gpx *.gpx.gz …": the patterns of the file names that choose a format
// or that its files often have, each also packed.
QStringList FormatPatterns(const FileFormat& format);

// "alle POI-Dateien (…)", then one filter for each format that can be
// read, then "alle Dateien (*)".
QStringList InputFileFilters();
// One filter for each format that can be written, then "alle Dateien (*)".
QStringList OutputFileFilters();

}  // namespace poi
