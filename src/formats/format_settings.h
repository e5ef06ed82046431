#pragma once
// The choices that readers and writers consult. The window may change some
// of them while a run is in progress (the ASC separator, the number forms),
// so readers and writers are handed the settings afresh at every record.

#include <string>

#include "poi/coord_text.h"
#include "poi/text_encoding.h"

namespace poi {

enum class CoordForm { LongLat, Mercator };

inline CoordTextForm TextFormOf(CoordForm form) {
  return form == CoordForm::Mercator ? kMercatorTextForm : kLongLatTextForm;
}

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
  // empty: every node with a name. And whether closed ways and multipolygons
  // count too.
  std::string osmTags;
  bool osmAreas = false;
};

}  // namespace poi
