#pragma once
// Explicit little-endian byte order for the binary format, whatever the host.

#include <bit>
#include <cstdint>
#include <cstring>

namespace poi {

// Stores the eight bytes of value at out; returns the end.
inline char* StoreDoubleLE(char* out, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &bits, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  return out + 8;
}

inline double DoubleFromLE(const unsigned char (&bytes)[8]) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

}  // namespace poi
