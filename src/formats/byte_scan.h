#pragma once
// Searching lines for single bytes eight at a time. Lines and fields are
// short, so this beats a library call per field.

#include <bit>
#include <cstdint>
#include <cstring>

namespace poi {

// Bytes of w equal to b get their high bit set, all others none (each byte
// is tested on its own, so there are no false matches).
inline std::uint64_t ByteMatches(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ (0x0101010101010101ULL * b);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first byte in [p, end) for which the predicate holds, or end.
// `matches` marks the bytes of a word, `test` checks a single byte.
template <typename WordMatch, typename ByteTest>
const char* FindFirst(const char* p, const char* end, WordMatch matches, ByteTest test) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (const std::uint64_t m = matches(w)) return p + std::countr_zero(m) / 8;
      p += 8;
    }
  }
  while (p < end && !test(*p)) ++p;
  return p;
}

inline const char* FindByte(const char* p, const char* end, char c) {
  const auto b = static_cast<unsigned char>(c);
  return FindFirst(
      p, end, [b](std::uint64_t w) { return ByteMatches(w, b); }, [c](char x) { return x == c; });
}

}  // namespace poi
