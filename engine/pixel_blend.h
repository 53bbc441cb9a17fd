// Premultiplied "over" on runs of 32-bit ARGB pixels: each channel becomes
// s + d * (256 - alpha of s) / 256, rounded down, which leaves an opaque
// destination opaque, writes an opaque source as it is and keeps the
// destination under a wholly see-through one. Eight pixels go at a time
// where the processor has 256-bit integer lanes, four where it has 128-bit
// ones (every x86-64 has); the result is the same to the bit every way.
#pragma once

#include <cstdint>

namespace wb {

// Each d[i] under s[i].
void over_each(std::uint32_t* d, const std::uint32_t* s, int n);
// Every d[i] under the one colour s.
void over_all(std::uint32_t* d, std::uint32_t s, int n);

// One pixel.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  constexpr std::uint32_t kLow = 0x00FF00FFu;  // blue and red: two channels at a time
  const std::uint32_t keep = 256 - (s >> 24);
  return s + (((d & kLow) * keep >> 8 & kLow) | ((d >> 8 & kLow) * keep & ~kLow));
}

}  // namespace wb
