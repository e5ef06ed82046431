#include "geo/extended_precision.h"

#include <cstdint>

namespace poi {

// The precision field (bits 8 and 9 of the x87 control word) is set
// directly: on x64 the C runtime of Windows refuses _controlfp_s with
// _MCW_PC, so its word cannot be had from there.
void UseExtendedPrecision() {
#if defined(__x86_64__) || defined(__i386__)
  constexpr std::uint16_t kPrecisionField = 0x0300;  // 11: 64-bit significand
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  if ((word & kPrecisionField) == kPrecisionField) return;
  word |= kPrecisionField;
  __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

}  // namespace poi
