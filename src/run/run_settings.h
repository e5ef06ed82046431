#pragma once
// The choices a run reads, and the state it keeps between runs.

#include <cstdint>
#include <string>

#include "geo/region_filter.h"
#include "poi/coord_text.h"

namespace poi {

enum class RunMode { Browse, Convert };
enum class FileFormat { Dat, Csv, Asc };
enum class CoordForm { LongLat, Mercator };

struct RunSettings {
  std::string inputPath;
  std::string outputPath;
  RunMode mode = RunMode::Convert;
  FileFormat inputFormat = FileFormat::Csv;
  FileFormat outputFormat = FileFormat::Dat;
  CoordForm inputCoordForm = CoordForm::LongLat;
  CoordForm outputCoordForm = CoordForm::LongLat;
  RegionFilter regionFilter = RegionFilter::All;
  char ascSeparator = ';';
  // On the command line "-" names standard input or output; in the window
  // it is an ordinary file name.
  bool dashIsStdio = false;
};

inline CoordTextForm TextFormOf(CoordForm form) {
  return form == CoordForm::Mercator ? kMercatorTextForm : kLongLatTextForm;
}

// Kept from one run to the next, as the window shows them.
struct RunState {
  bool NextFlag = false;
  bool StopFlag = false;
  std::int32_t DeletedCount = 0;
  std::int32_t RecordCount = 0;
};

}  // namespace poi
