#include "engine/light_shade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wb {

double LightShade::share(double d) const {
  if (d <= lit) return 0;
  if (d >= fade || fade <= lit) return 1;
  const double t = (d - lit) / (fade - lit);
  return t * t * (3 - 2 * t);  // eases in and out: no ring where it starts or ends
}

namespace {

// The shade's colour at alpha `a` (0 to 255), premultiplied.
std::uint32_t premultiplied(std::uint32_t c, std::uint32_t a) {
  auto ch = [a](std::uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | ch(c >> 16 & 255) << 16 | ch(c >> 8 & 255) << 8 | ch(c & 255);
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
  // A row's colours within the fade radius, blended in one go.
  std::vector<std::uint32_t> run(static_cast<std::size_t>(to.x1 - to.x0));
  const double lit2 = lit * lit;
  // out[x] for columns [x0, x1) of a row dy2 from the light's, squared.
  auto colours = [&](std::uint32_t* out, int x, int x1, double dy2) {
    auto at = [&](double d2, int i) {
      return d2 <= lit2 ? 0u : by_distance[static_cast<std::size_t>(std::min(n - 1, i))];
    };
#if defined(__SSE2__)
    // Two columns at a time, by the same sums as one at a time.
    const __m128d half = _mm_set1_pd(0.5), sx = _mm_set1_pd(s.x), vdy2 = _mm_set1_pd(dy2),
                  steps = _mm_set1_pd(kSteps);
    for (; x + 2 <= x1; x += 2) {
      const __m128d dx = _mm_sub_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, x + 1, x)), half), sx);
      const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), vdy2);
      const __m128i i = _mm_cvttpd_epi32(_mm_mul_pd(_mm_sqrt_pd(d2), steps));
      out[x] = at(_mm_cvtsd_f64(d2), _mm_cvtsi128_si32(i));
      out[x + 1] = at(_mm_cvtsd_f64(_mm_unpackhi_pd(d2, d2)), _mm_cvtsi128_si32(_mm_srli_si128(i, 4)));
    }
#endif
    for (; x < x1; ++x) {
      const double dx = x + 0.5 - s.x, d2 = dx * dx + dy2;
      out[x] = at(d2, static_cast<int>(std::sqrt(d2) * kSteps));
    }
  };
  for (int y = to.y0; y < to.y1; ++y) {
    std::uint32_t* row = to.px + static_cast<std::ptrdiff_t>(y) * to.stride;
    const double dy = y + 0.5 - s.y;
    if (std::abs(dy) >= fade) {
      over_all(row + to.x0, dark, to.x1 - to.x0);
      continue;
    }
    // Columns whose centres lie within the fade radius.
    const double half = std::sqrt(fade * fade - dy * dy);
    const int a = std::clamp(static_cast<int>(std::ceil(s.x - half - 0.5)), to.x0, to.x1);
    const int b = std::clamp(static_cast<int>(std::floor(s.x + half - 0.5)) + 1, a, to.x1);
    over_all(row + to.x0, dark, a - to.x0);
    over_all(row + b, dark, to.x1 - b);
    const double dy2 = dy * dy;
    // Wholly lit columns (a column to spare on each side) take no shade.
    int in0 = b, in1 = b;
    if (dy2 < lit2) {
      const double l = std::sqrt(lit2 - dy2);
      in0 = std::clamp(static_cast<int>(std::ceil(s.x - l - 0.5)) + 1, a, b);
      in1 = std::clamp(static_cast<int>(std::floor(s.x + l - 0.5)), in0, b);
    }
    std::uint32_t* out = run.data() - a;  // indexed by column
    std::fill(out + in0, out + in1, 0u);
    colours(out, a, in0, dy2);
    colours(out, in1, b, dy2);
    over_each(row + a, run.data(), b - a);
  }
}

}  // namespace wb
