#pragma once
// Searching lines for single bytes sixteen (SSE2) or eight bytes at a time.
// This is the innermost loop of every text input, and lines and fields are
// short, so it beats a library call per field.

#include <bit>
#include <cstdint>

#include "poi/unaligned.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace poi {

// Bytes of w equal to b get their high bit set, all others none (each byte
// is tested on its own, so there are no false matches).
inline std::uint64_t ByteMatches(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ (0x0101010101010101ULL * b);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first byte in [p, end) that equals one of the Count bytes, or end.
template <int Count>
const char* FindAny(const char* p, const char* end, const unsigned char (&bytes)[Count]) {
#if defined(__SSE2__)
  __m128i wanted[Count];
  for (int i = 0; i < Count; ++i) wanted[i] = _mm_set1_epi8(static_cast<char>(bytes[i]));
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi8(chunk, wanted[0]);
    for (int i = 1; i < Count; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, wanted[i]));
    if (const int mask = _mm_movemask_epi8(hits)) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      const std::uint64_t w = Load64(p);
      std::uint64_t m = 0;
      for (int i = 0; i < Count; ++i) m |= ByteMatches(w, bytes[i]);
      if (m != 0) return p + std::countr_zero(m) / 8;
      p += 8;
    }
  }
  for (; p < end; ++p) {
    for (int i = 0; i < Count; ++i) {
      if (static_cast<unsigned char>(*p) == bytes[i]) return p;
    }
  }
  return end;
}

inline const char* FindByte(const char* p, const char* end, char c) {
  const unsigned char bytes[1] = {static_cast<unsigned char>(c)};
  return FindAny(p, end, bytes);
}

}  // namespace poi
