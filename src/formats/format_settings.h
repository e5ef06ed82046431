#pragma once
// The choices that readers and writers consult. The window may change some
// of them while a run is in progress (the ASC separator, the number forms),
// so readers and writers are handed the settings afresh at every record.

#include "poi/coord_text.h"

namespace poi {

enum class CoordForm { LongLat, Mercator };

inline CoordTextForm TextFormOf(CoordForm form) {
  return form == CoordForm::Mercator ? kMercatorTextForm : kLongLatTextForm;
}

struct FormatSettings {
  CoordForm inputCoordForm = CoordForm::LongLat;
  CoordForm outputCoordForm = CoordForm::LongLat;
  char ascSeparator = ';';
};

}  // namespace poi
