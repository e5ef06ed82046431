#pragma once
// Sorting a list of any length in bounded memory. Each record goes into a
// buffer as compact bytes behind its sort key: the nine texts a writer
// uses, the four coordinates bit for bit, and the properties with their
// kind. When the buffer would pass the memory budget, it is sorted and
// written as a run to a scratch file; at the end the runs are merged, in
// several passes when there are more of them than the budget gives read
// buffers for. A list that fits the budget never touches the disk.
//
// The raw input line and the coordinates the record panel shows do not
// come back: no writer uses them.
//
// The scratch file goes on every way out, an exception included, as the
// object does. A failing read or write on it is an IoError.

#include <cstdint>
#include <memory>
#include <vector>

#include "lists/sort_keys.h"
#include "poi/poi_record.h"

namespace poi {

class RecordSorter {
 public:
  // memoryBudget is in bytes; read and write buffers of a few kilobytes to
  // a megabyte each come on top while runs are written and merged.
  RecordSorter(std::vector<SortKey> keys, std::uint64_t memoryBudget);
  ~RecordSorter();
  RecordSorter(const RecordSorter&) = delete;
  RecordSorter& operator=(const RecordSorter&) = delete;

  // lon/lat in degrees, for the keys that use a position. Not after the
  // first Next().
  void Add(const PoiRecord& record, double lon, double lat);

  // After the last Add: hands out the records in order, replacing the
  // record's whole content; false at the end.
  bool Next(PoiRecord& record);

  // The buffer and its index as they stand, in bytes: never above the
  // budget, unless a single record is larger.
  std::uint64_t memoryBytes() const;
  // How many runs went to the scratch file so far.
  std::size_t runCount() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace poi
