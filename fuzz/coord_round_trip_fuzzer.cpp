// FormatCoordinate -> ParseCoordinate: a finite value written in the
// Long/Lat form (P 9, D 5) or the Mercator form (P 10, D 0) reads back within
// half a unit of the last digit kept. The values come from the input's
// first eight bytes taken as a double, and from the input read as a
// coordinate text, so both raw bit patterns and parsed values are covered.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace {

void CheckBothForms(double value) {
  poi::fuzz::CheckTextPrecision(value, poi::kLongLatTextForm);
  poi::fuzz::CheckTextPrecision(value, poi::kMercatorTextForm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= sizeof(double)) {
    double bits;
    std::memcpy(&bits, data, sizeof bits);
    CheckBothForms(bits);
  }
  double parsed = 0;
  try {
    parsed = poi::ParseCoordinate(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const poi::PoiError&) {
    return 0;  // not a coordinate text: the raw bits above were the test
  }
  CheckBothForms(parsed);
  return 0;
}
