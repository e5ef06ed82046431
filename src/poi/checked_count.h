#pragma once
#include <cstdint>
#include <limits>

#include "poi/errors.h"

namespace poi {

// The run's counters are signed 32-bit and must never wrap silently.
inline void IncrementChecked(std::int32_t& counter) {
  if (counter == std::numeric_limits<std::int32_t>::max()) throw IntOverflowError();
  ++counter;
}

}  // namespace poi
