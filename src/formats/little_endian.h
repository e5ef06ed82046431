#pragma once
// Explicit little-endian byte order for the binary format, whatever the host.

#include <bit>
#include <cstdint>
#include <string>

namespace poi {

inline void AppendDoubleLE(std::string& out, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  out.append(bytes, 8);
}

inline double DoubleFromLE(const unsigned char (&bytes)[8]) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

}  // namespace poi
