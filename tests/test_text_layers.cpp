// Layered texts composed into one picture: blended over any background the
// picture must show what its layers blended one after another would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/raster/text_layers.h"

using namespace wb;

namespace {

struct Rgba {
  double r, g, b, a;
};

Rgba unpack(std::uint32_t p) {
  return {((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0, (p >> 24) / 255.0};
}

// `src` (colour not multiplied by alpha) over an opaque `dst`.
Rgba over(Rgba src, Rgba dst) {
  return {src.r * src.a + dst.r * (1 - src.a), src.g * src.a + dst.g * (1 - src.a),
          src.b * src.a + dst.b * (1 - src.a), 1};
}

// A white coverage mask with soft edges, holes and a solid middle.
std::vector<std::uint32_t> mask(int w, int h) {
  std::vector<std::uint32_t> m(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = (x * 37 + y * 91) % 7 == 0 ? 0 : (x > 3 && x < w - 4 && y > 2 && y < h - 3) ? 255 : (x * 53 + y * 29) % 256;
      m[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint32_t>(a) << 24 | 0xffffffu;
    }
  return m;
}

// The same inside blank rows above and below and blank columns at either
// side, as a text's box holds room for the letters it does not have.
std::vector<std::uint32_t> framed(int w, int h) {
  const auto inner = mask(w - 9, h - 7);
  std::vector<std::uint32_t> m(static_cast<std::size_t>(w * h), 0xffffffu);
  for (int y = 0; y < h - 7; ++y)
    for (int x = 0; x < w - 9; ++x)
      m[static_cast<std::size_t>((y + 3) * w + x + 5)] = inner[static_cast<std::size_t>(y * (w - 9) + x)];
  return m;
}

}  // namespace

TEST(TextLayers, BlendedOverABackgroundShowWhatTheLayersOneByOneWould) {
  constexpr int kW = 23, kH = 17;
  for (const auto& cover : {mask(kW, kH), framed(kW, kH)}) {
    struct Case {
      const char* name;
      std::vector<TextLayer> layers;
    };
    const std::vector<Case> cases = {
        {"the fill alone", {{0, 0, 255, 230, 50, 255}}},
        {"an outline all around under an opaque fill",
         {{2, 0, 40, 20, 10, 255}, {1, 1, 40, 20, 10, 255}, {0, 2, 40, 20, 10, 255}, {-1, 1, 40, 20, 10, 255},
          {-2, 0, 40, 20, 10, 255}, {-1, -1, 40, 20, 10, 255}, {0, -2, 40, 20, 10, 255}, {1, -1, 40, 20, 10, 255},
          {0, 0, 255, 230, 50, 255}}},
        {"emboss and a half see-through fill",
         {{1, 1, 0, 0, 0, 255}, {-1, -1, 150, 255, 255, 255}, {0, 0, 0, 255, 255, 128}}},
        {"every layer half see-through", {{3, -2, 200, 0, 0, 100}, {-1, 2, 0, 200, 0, 150}, {0, 0, 0, 0, 200, 60}}},
        {"a layer that adds nothing", {{1, 0, 9, 9, 9, 0}, {0, 0, 255, 255, 255, 255}}},
    };
    const std::vector<Rgba> backgrounds = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.3, 0.6, 0.9, 1}};
    for (const Case& c : cases) {
      const ComposedText made = compose_layers(cover.data(), kW, kH, kW, c.layers);
      int m = 0;
      for (const TextLayer& l : c.layers) m = std::max({m, std::abs(l.dx), std::abs(l.dy)});
      ASSERT_EQ(made.margin, m) << c.name;
      ASSERT_EQ(made.w, kW + 2 * m) << c.name;
      ASSERT_EQ(made.h, kH + 2 * m) << c.name;
      ASSERT_EQ(made.argb.size(), static_cast<std::size_t>(made.w * made.h)) << c.name;
      for (const Rgba& bg : backgrounds) {
        double worst = 0;
        for (int y = 0; y < made.h; ++y)
          for (int x = 0; x < made.w; ++x) {
            Rgba want = bg;
            for (const TextLayer& l : c.layers) {
              const int sx = x - m - l.dx, sy = y - m - l.dy;
              if (sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;
              const Rgba k = unpack(cover[static_cast<std::size_t>(sy * kW + sx)]);
              want = over({l.r / 255.0, l.g / 255.0, l.b / 255.0, k.a * l.a / 255.0}, want);
            }
            const Rgba got = over(unpack(made.argb[static_cast<std::size_t>(y * made.w + x)]), bg);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
          }
        // Colour and alpha are each rounded to a byte once.
        EXPECT_LE(worst * 255, 1.5) << c.name;
      }
    }
  }
}

TEST(TextLayers, NothingIsMadeOfNothingOrOfFarMovedLayers) {
  const auto cover = mask(8, 8);
  EXPECT_EQ(compose_layers(nullptr, 8, 8, 8, {{0, 0}}).w, 0);
  EXPECT_EQ(compose_layers(cover.data(), 0, 8, 8, {{0, 0}}).w, 0);
  EXPECT_EQ(compose_layers(cover.data(), 8, -3, 8, {{0, 0}}).w, 0);
  EXPECT_EQ(compose_layers(cover.data(), 8, 8, 4, {{0, 0}}).w, 0);  // rows overlapping each other
  EXPECT_EQ(compose_layers(cover.data(), 8, 8, 8, {{257, 0}}).w, 0);
  EXPECT_EQ(compose_layers(cover.data(), 8, 8, 8, {{0, -2147483647 - 1}}).w, 0);
  // Glyphs whose channels or rows are not the text's size, or whose rows
  // reach past it.
  const TextGlyphs glyphs = glyphs_of(cover.data(), 8, 8, 8);
  ASSERT_GT(compose_layers(glyphs, {{0, 0}}).w, 0);
  for (int bad = 0; bad < 3; ++bad) {
    TextGlyphs g = glyphs;
    if (bad == 0) g.b.pop_back();
    if (bad == 1) g.rows.pop_back();
    if (bad == 2) g.rows[3].past = 9;
    EXPECT_EQ(compose_layers(g, {{0, 0}}).w, 0) << bad;
  }
  // No layer: the text's box, wholly see-through.
  const ComposedText none = compose_layers(cover.data(), 8, 8, 8, {});
  ASSERT_EQ(none.w, 8);
  for (std::uint32_t p : none.argb) EXPECT_EQ(p >> 24, 0u);
}

// A pixel's composed value depends on what lies under it alone, not on where
// it falls in the picture: the same text with one to three blank columns
// more on its left gives each of its pixels to the bit, moved along, the
// last ones of its last row too.
TEST(TextLayers, APixelIsTheSameWhereverItFallsInThePicture) {
  constexpr int kW = 15, kH = 9;
  const auto cover = mask(kW, kH);
  // Unmoved, so the picture has no margin and its last pixels are the text's.
  const std::vector<TextLayer> layers = {
      {0, 0, 41, 23, 10, 255}, {0, 0, 0, 0, 0, 128}, {0, 0, 255, 255, 255, 90}, {0, 0, 255, 230, 51, 200}};
  const ComposedText plain = compose_layers(cover.data(), kW, kH, kW, layers);
  ASSERT_EQ(plain.w, kW);
  ASSERT_EQ(plain.h, kH);
  for (int extra = 1; extra <= 3; ++extra) {
    const int w = kW + extra;
    std::vector<std::uint32_t> wider(static_cast<std::size_t>(w * kH), 0xffffffu);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        wider[static_cast<std::size_t>(y * w + x + extra)] = cover[static_cast<std::size_t>(y * kW + x)];
    const ComposedText moved = compose_layers(wider.data(), w, kH, w, layers);
    ASSERT_EQ(moved.w, w);
    ASSERT_EQ(moved.h, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(plain.argb[static_cast<std::size_t>(y * kW + x)],
                  moved.argb[static_cast<std::size_t>(y * w + x + extra)])
            << "pixel " << x << ", " << y << " with " << extra << " blank columns more";
  }
}
