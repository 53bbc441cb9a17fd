// A shade over the whole view with a round pool of light in it: clear
// within the lit radius, darkening smoothly to the shade's colour at the
// fade radius and beyond. Drawn as one layer in one pass, so nothing inside
// it meets an edge of its own (pieces of a shade drawn apart leave lines
// where they meet, darker where both blend, lighter where neither does).
#pragma once

#include <cstdint>

#include "engine/raster/picture_copy.h"

namespace wb {

struct LightShade {
  double x = 0, y = 0;          // the light's centre, pixels
  double lit = 0, fade = 0;     // fully lit within `lit`, fully shaded from `fade` on
  std::uint32_t colour = 0;     // the shade, straight ARGB (its alpha: how dark)
  // How much of the shade lies at `d` pixels from the centre, 0 to 1.
  double share(double d) const;
};

// Which of the processor's lanes draw it: its wide ones where it has them
// (engine/raster/lanes.h), or those every processor has. Both give the
// same pixels.
enum class ShadeLanes { Widest, Plain };

// Blends the shade over the target's clip (premultiplied "over": an opaque
// target stays opaque).
void draw_shade(const PixelTarget& to, const LightShade& s, ShadeLanes lanes = ShadeLanes::Widest);

}  // namespace wb
