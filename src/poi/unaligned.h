#pragma once

#include <cstdint>
#include <cstring>

namespace poi {

// Eight or four bytes from anywhere in a buffer, in the machine's order:
// the word-at-a-time scans of texts and lines read through these.
inline std::uint64_t Load64(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

inline std::uint32_t Load32(const char* at) {
  std::uint32_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

}  // namespace poi
