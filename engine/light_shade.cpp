#include "engine/light_shade.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wb {

double LightShade::share(double d) const {
  if (d <= lit) return 0;
  if (d >= fade || fade <= lit) return 1;
  const double t = (d - lit) / (fade - lit);
  return t * t * (3 - 2 * t);  // eases in and out: no ring where it starts or ends
}

namespace {

constexpr std::uint32_t kLow = 0x00FF00FFu;

// The shade's colour at alpha `a` (0 to 255), premultiplied.
std::uint32_t premultiplied(std::uint32_t c, std::uint32_t a) {
  auto ch = [a](std::uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | ch(c >> 16 & 255) << 16 | ch(c >> 8 & 255) << 8 | ch(c & 255);
}

inline std::uint32_t over(std::uint32_t s, std::uint32_t keep, std::uint32_t d) {
  return s + (((d & kLow) * keep >> 8 & kLow) | ((d >> 8 & kLow) * keep & ~kLow));
}

// A run of pixels under one alpha of the shade.
void blend_run(std::uint32_t* p, int n, std::uint32_t s) {
  const std::uint32_t keep = 256 - (s >> 24);
  for (int i = 0; i < n; ++i) p[i] = over(s, keep, p[i]);
}

}  // namespace

void draw_shade(const PixelTarget& to, const LightShade& s) {
  if (!to.px || to.x1 <= to.x0 || to.y1 <= to.y0) return;
  const std::uint32_t alpha = s.colour >> 24;
  if (alpha == 0) return;
  const std::uint32_t dark = premultiplied(s.colour, alpha);
  const double fade = std::max(s.fade, s.lit), lit = std::max(s.lit, 0.0);
  if (!std::isfinite(s.x + s.y + fade)) return;
  // The shade's premultiplied colour by distance, a quarter pixel a step.
  constexpr int kSteps = 4;
  const int n = static_cast<int>(std::ceil(std::min(fade, 1e5) * kSteps)) + 2;
  std::vector<std::uint32_t> by_distance(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    by_distance[static_cast<std::size_t>(i)] =
        premultiplied(s.colour, static_cast<std::uint32_t>(std::lround(alpha * s.share((i + 0.5) / kSteps))));
  for (int y = to.y0; y < to.y1; ++y) {
    std::uint32_t* row = to.px + static_cast<std::ptrdiff_t>(y) * to.stride;
    const double dy = y + 0.5 - s.y;
    if (std::abs(dy) >= fade) {
      blend_run(row + to.x0, to.x1 - to.x0, dark);
      continue;
    }
    // Columns whose centres lie within the fade radius.
    const double half = std::sqrt(fade * fade - dy * dy);
    const int a = std::clamp(static_cast<int>(std::ceil(s.x - half - 0.5)), to.x0, to.x1);
    const int b = std::clamp(static_cast<int>(std::floor(s.x + half - 0.5)) + 1, a, to.x1);
    blend_run(row + to.x0, a - to.x0, dark);
    blend_run(row + b, to.x1 - b, dark);
    const double lit2 = lit * lit, dy2 = dy * dy;
    for (int x = a; x < b; ++x) {
      const double dx = x + 0.5 - s.x, d2 = dx * dx + dy2;
      if (d2 <= lit2) continue;
      const int i = std::min(n - 1, static_cast<int>(std::sqrt(d2) * kSteps));
      const std::uint32_t c = by_distance[static_cast<std::size_t>(i)];
      if (c != 0) row[x] = over(c, 256 - (c >> 24), row[x]);
    }
  }
}

}  // namespace wb
