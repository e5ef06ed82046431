#pragma once
// What a run has to say beyond its records: elements of the input that are
// no POI and were skipped, and characters that could not be kept as they
// were. Readers and writers count them here; the front end reports them.
// Nothing is ever dropped or changed without a count.

#include <cstdint>

namespace poi {

class RunNotes {
 public:
  void Reset() { *this = RunNotes(); }

  // An element of the input that is no POI (a line, a polygon).
  void CountSkipped(std::uint64_t n = 1) { skipped_ += n; }
  // Characters written as '?' or as their closest letters.
  void CountReplaced(std::uint64_t n) { replaced_ += n; }

  std::uint64_t skipped() const { return skipped_; }
  std::uint64_t replaced() const { return replaced_; }

 private:
  std::uint64_t skipped_ = 0;
  std::uint64_t replaced_ = 0;
};

}  // namespace poi
