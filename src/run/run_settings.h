#pragma once
// The choices a run reads, and the state it keeps between runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_settings.h"
#include "formats/format_table.h"
#include "geo/region_filter.h"
#include "lists/deduplicator.h"
#include "lists/place_filter.h"
#include "lists/sort_keys.h"

namespace poi {

enum class RunMode { Browse, Convert };

// The readers' and writers' own choices come from FormatSettings.
struct RunSettings : FormatSettings {
  std::string inputPath;
  // Further inputs, read after inputPath in their order into the one
  // output. Each has its format from its own name or content, or from
  // inputFormat where identifyInput is off.
  std::vector<std::string> moreInputs;
  std::string outputPath;
  RunMode mode = RunMode::Convert;
  const FileFormat* inputFormat = FormatNamed("csv");
  const FileFormat* outputFormat = FormatNamed("dat");
  RegionFilter regionFilter = RegionFilter::All;
  // On the command line "-" names standard input or output; in the window
  // it is an ordinary file name.
  bool dashIsStdio = false;
  // Every warning ends the run as an error would.
  bool strictWarnings = false;
  // The input's format comes from its content where the name gives none
  // or its content plainly is another format's; inputFormat is then the
  // name's choice, or null. The window goes by the name alone.
  bool identifyInput = false;

  // ---- Lists: read -> filter -> duplicates -> sort -> write. Every
  // filter tests degrees.
  std::optional<BoxSpec> box;
  std::optional<NearSpec> nearby;
  // The file whose polygons the records must lie in.
  std::string withinPath;
  // The expressions of --where, each checked when given; every one must
  // hold.
  std::vector<std::string> where;
  std::optional<DedupeSpec> dedupe;
  std::vector<SortKey> sortKeys;
  // What sorting keeps in memory before it spills to scratch files.
  std::uint64_t memoryBudget = std::uint64_t{256} << 20;
  // Where the records that a filter, --region or --dedupe dropped go, each
  // with the property poi:grund; empty for nowhere.
  std::string droppedPath;
  const FileFormat* droppedFormat = nullptr;
};

// Kept from one run to the next, as the window shows them.
struct RunState {
  bool NextFlag = false;
  bool StopFlag = false;
  std::int32_t DeletedCount = 0;
  std::int32_t RecordCount = 0;
};

}  // namespace poi
