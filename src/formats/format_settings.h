#pragma once
// The choices that readers and writers consult. The window may change some
// of them while a run is in progress (the ASC separator, the number forms),
// so readers and writers are handed the settings afresh at every record.

#include <span>
#include <string>

#include "formats/option_spec.h"
#include "poi/coord_text.h"
#include "poi/text_encoding.h"

namespace poi {

enum class CoordForm { LongLat, Mercator };

inline CoordTextForm TextFormOf(CoordForm form) {
  return form == CoordForm::Mercator ? kMercatorTextForm : kLongLatTextForm;
}

// The encoding of CSV, ASC and table files. Unspecified reads CSV and ASC
// as Windows-1252, as always, and a table as its first 64 KiB suggest;
// a table is written as UTF-8.
enum class TextEncoding { Unspecified, Cp1252, Utf8 };

// Which points of a GPX file are POIs.
enum GpxPoints : unsigned { kGpxWaypoints = 1, kGpxRoutePoints = 2, kGpxTrackPoints = 4 };

struct FormatSettings {
  CoordForm inputCoordForm = CoordForm::LongLat;
  CoordForm outputCoordForm = CoordForm::LongLat;
  char ascSeparator = ';';
  // What becomes of a character of a UTF-8 input that Windows-1252 lacks.
  Unmappable unmappable = Unmappable::Error;
  unsigned gpxPoints = kGpxWaypoints;
  // Which OSM objects are POIs, as --osm-tags gives it ("amenity=fuel,shop=*");
  // empty: every node with a name.
  std::string osmTags{};
  // Lines and areas each give one point (--areas): an area the point
  // inside it, a line its middle along its length. Without it they are
  // skipped, each with a warning.
  bool areas = false;

  // Spreadsheet tables and the encodings of the text formats.
  TextEncoding encoding = TextEncoding::Unspecified;
  // The table's separator: ';', ',' or '\t'; 0 takes it from the first
  // line when reading and writes ';'.
  char tableDelimiter = 0;
  // A table's coordinates in the shortest digits that read back bit for
  // bit, instead of the text form of the number form.
  bool fullPrecision = false;
  // A table row with too few or too many fields is filled or cut to the
  // header's width, with a warning, instead of failing.
  bool lenient = false;
  // The columns that hold fields whatever their names, as --columns gives
  // them ("name=Betreiber,lon=Längengrad"); empty: by their names alone.
  std::string tableColumns{};
};

// An option of one format, declared in that format's folder and named in
// its entry of the format table.
using FormatOption = OptionSpec<FormatSettings>;

}  // namespace poi
