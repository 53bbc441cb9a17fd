/*
 * Paints one coverage picture once per layer, shifted and tinted, into a single larger ARGB
 * picture. Later layers go over earlier ones in float buffers, which are turned into 8-bit pixels
 * at the end. Unusable sizes or a layer moved too far return the result before anything is written
 * to it.
 */
#include "engine/text_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wb {

ComposedText compose_layers(const std::uint32_t* coverage, int w, int h, int stride,
                            const std::vector<TextLayer>& layers) {
  ComposedText out;
  if (!coverage || w <= 0 || h <= 0 || stride < w) return out;
  // Far-moved layers would only make a huge, mostly empty picture: none is made.
  constexpr int kMaxMove = 256;
  int m = 0;
  for (const TextLayer& l : layers) {
    if (l.dx < -kMaxMove || l.dx > kMaxMove || l.dy < -kMaxMove || l.dy > kMaxMove) return out;
    m = std::max({m, std::abs(l.dx), std::abs(l.dy)});
  }
  out.margin = m;
  // The margin goes on all four sides: a width of 100 with a largest move of 3 gives 106.
  out.w = w + 2 * m;
  out.h = h + 2 * m;
  const std::size_t n = static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h);
  // Colour multiplied by alpha while layers go over each other ("over" is
  // then a sum), divided back out at the end.
  std::vector<float> pr(n, 0.f), pg(n, 0.f), pb(n, 0.f), pa(n, 0.f);
  for (const TextLayer& l : layers) {
    if (l.a == 0) continue;
    // m is at least as large as each move, so both offsets lie between 0 and 2 * m and writes stay
    // inside the buffers.
    const int ox = m + l.dx, oy = m + l.dy;
    const float lr = l.r / 255.f, lg = l.g / 255.f, lb = l.b / 255.f, la = l.a / 255.f;
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = coverage + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      const std::size_t base = static_cast<std::size_t>(y + oy) * static_cast<std::size_t>(out.w) + ox;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = row[x];
        const float a = static_cast<float>(c >> 24) / 255.f * la;
        if (a <= 0) continue;
        // The tint multiplies the coverage colour, so white coverage takes the layer's colour and
        // black stays black.
        const float r = static_cast<float>((c >> 16) & 255) / 255.f * lr;
        const float g = static_cast<float>((c >> 8) & 255) / 255.f * lg;
        const float b = static_cast<float>(c & 255) / 255.f * lb;
        const std::size_t k = base + static_cast<std::size_t>(x);
        const float keep = 1 - a;
        pr[k] = r * a + pr[k] * keep;
        pg[k] = g * a + pg[k] * keep;
        pb[k] = b * a + pb[k] * keep;
        // Half-opaque over opaque gives 0.5 + 1 * 0.5 = 1.
        pa[k] = a + pa[k] * keep;
      }
    }
  }
  out.argb.assign(n, 0);
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t a = byte(pa[k]);
    // Also keeps the division below from meeting a zero alpha.
    if (a == 0) continue;
    const float inv = 1 / pa[k];
    out.argb[k] = a << 24 | byte(pr[k] * inv) << 16 | byte(pg[k] * inv) << 8 | byte(pb[k] * inv);
  }
  return out;
}

}  // namespace wb
