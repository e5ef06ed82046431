#pragma once

namespace poi {

// Makes the x87 unit of the calling thread round every operation to the
// 64-bit significand of the 80-bit extended format, which the projection's
// own functions (extended_math.h) rely on. Linux starts every thread so;
// Windows may start a thread at the 53 bits of a double. Cheap; a run calls
// it once before its first record.
void UseExtendedPrecision();

}  // namespace poi
