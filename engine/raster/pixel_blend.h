// Premultiplied "over" on runs of 32-bit ARGB pixels: each channel becomes
// s + d * (256 - alpha of s) / 256, rounded down, which leaves an opaque
// destination opaque, writes an opaque source as it is and keeps the
// destination under a wholly see-through one. And SDL's own blend of a
// straight colour, as its software renderer lays down a see-through
// triangle. Eight pixels go at a time where the processor has 256-bit
// integer lanes, four where it has 128-bit ones (every x86-64 has); the
// result is the same to the bit every way.
#pragma once

#include <cstdint>

namespace wb {

// Each d[i] under s[i].
void over_each(std::uint32_t* d, const std::uint32_t* s, int n);
// Every d[i] under the one colour s.
void over_all(std::uint32_t* d, std::uint32_t s, int n);
// Every d[i] made c: written a full lane at a time, which takes half the
// time of the narrower stores the compiler makes of a plain fill.
void fill_all(std::uint32_t* d, std::uint32_t c, int n);

// One pixel.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  constexpr std::uint32_t kLow = 0x00FF00FFu;  // blue and red: two channels at a time
  const std::uint32_t keep = 256 - (s >> 24);
  return s + (((d & kLow) * keep >> 8 & kLow) | ((d >> 8 & kLow) * keep & ~kLow));
}

// Straight colour s (0xAARRGGBB, not premultiplied) blended over d as SDL
// blends it: each channel (s * a >> 8) + (d * (255 - a) >> 8), alpha's as
// if s's were 255, so even an opaque d loses a little. An opaque s is
// written as it is; a wholly see-through one leaves d.
inline std::uint32_t blend_straight(std::uint32_t s, std::uint32_t d) {
  constexpr std::uint32_t kLow = 0x00FF00FFu;
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const std::uint32_t f = s | 0xFF000000u, keep = 255 - a;
  const std::uint32_t add = ((f & kLow) * a >> 8 & kLow) | ((f >> 8 & kLow) * a & ~kLow);
  return add + (((d & kLow) * keep >> 8 & kLow) | ((d >> 8 & kLow) * keep & ~kLow));
}
// Every d[i] under the one straight colour s, as blend_straight().
void blend_straight_all(std::uint32_t* d, std::uint32_t s, int n);

}  // namespace wb
