// The GPX reader over any bytes; see map_reader_fuzz.h.

#include "map_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return poi::fuzz::FuzzMapReader("gpx", data, size);
}
