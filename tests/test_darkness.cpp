// A dark level's shade is one seamless layer: no line of it is darker (or
// lighter) than the shade on either side, wherever the light stands, drawn
// headless or scaled as in a window; and it leaves an opaque screen opaque.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "engine/raster/light_shade.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "flow/game.h"
#include "tests/drawn_pixels.h"
#include "tests/processor_lanes.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

// Columns (or rows) darker than both their neighbours in most of the
// lines across the overlay: a seam, not the picture under it (whose dark
// outlines are neither one pixel wide nor as long as the screen).
struct Seams {
  std::vector<int> columns, rows;
};

Seams find_seams(const std::vector<Uint8>& px, int w, int h, int margin) {
  auto lum = [&](int x, int y) {
    const Uint8* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
    return p[0] + p[1] + p[2];
  };
  Seams s;
  for (int x = 1; x + 1 < w; ++x) {
    int dark = 0;
    for (int y = 0; y < h; ++y) dark += lum(x, y) + margin < std::min(lum(x - 1, y), lum(x + 1, y));
    if (dark * 10 >= h * 6) s.columns.push_back(x);
  }
  for (int y = 1; y + 1 < h; ++y) {
    int dark = 0;
    for (int x = 0; x < w; ++x) dark += lum(x, y) + margin < std::min(lum(x, y - 1), lum(x, y + 1));
    if (dark * 10 >= w * 6) s.rows.push_back(y);
  }
  return s;
}

std::string listed(const std::vector<int>& v) {
  std::string out;
  for (int i : v) {
    if (!out.empty()) out += ',';
    out += std::to_string(i);
  }
  return out;
}

class Darkness : public DrawnFramesTest {};

// Level 13 flown by the autopilot (kept alive), drawn at a few frames as
// the light moves with the hero across the screen.
TEST_F(Darkness, CaveFramesShowNoSeamInTheShade) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  game.startup();
  PlayOptions o;
  o.layout = "Level13";
  o.autopilot = true;
  o.never_die = true;
  int looked = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t f) {
    if (f % 150 != 0) return true;
    if (!game.session->darkness_shade) return true;
    const std::vector<Uint8> px = frame_pixels(engine, dir_ / "frame.png");
    EXPECT_EQ(px.size(), 960u * 640u * 4u);
    if (px.size() != 960u * 640u * 4u) return false;
    const Seams s = find_seams(px, 960, 640, 6);
    EXPECT_TRUE(s.columns.empty()) << "frame " << f << ": dark lines down the shade at x " << listed(s.columns);
    EXPECT_TRUE(s.rows.empty()) << "frame " << f << ": dark lines across the shade at y " << listed(s.rows);
    return ++looked < 6;
  }, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(looked, 6);
}

// Draws the shade alone over a flat grey, as custom drawing does.
class ShadeOnly : public DisplayObject {
 public:
  ShadeOnly(Point at, double lit, double fade) : DisplayObject(Kind::Custom), at_(at), lit_(lit), fade_(fade) {}
  void draw_custom(Painter& p, const Affine& m, double) override {
    p.shade_around(m.apply(at_), lit_, fade_, Color{0, 0, 0.04, 0.82});
  }

 private:
  Point at_;
  double lit_, fade_;
};

// Over a flat grey the shade is the same everywhere past its fade radius,
// and along every row and column it only darkens away from the light: a
// pixel darker than both its neighbours is a seam. Headless (one output
// pixel a unit) and under a window's scaling, which draws it apart.
TEST(DarknessShade, FlatGreyDarkensSmoothlyAwayFromTheLight) {
  struct Case {
    const char* name;
    int out_w, out_h;  // output pixels for the 960 by 640 content
    Point light;
    double lit, fade;
  } cases[] = {
      {"headless, light at a fraction of a pixel", 960, 640, {633.37, 90.6}, 150, 340},
      {"headless, light near a corner", 960, 640, {12.5, 611.25}, 150, 340},
      {"headless, light off screen", 960, 640, {-500, 320}, 150, 340},
      {"scaled by 1.5", 1440, 960, {480.7, 147.2}, 150, 340},
      {"scaled by 1.25, a small light", 1200, 800, {300.2, 400.9}, 20, 60},
  };
  const Uint8 grey = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, c.out_w, c.out_h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surf, nullptr);
    SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surf);
    ASSERT_NE(ren, nullptr);
    const double scale = c.out_w / 960.0;
    if (scale != 1) {
      ASSERT_EQ(SDL_RenderSetLogicalSize(ren, 960, 640), 0);
    }
    {
      SdlResources res(ren, ".");
      SdlRenderer draw(ren, res);
      draw.pixel_scale = scale;
      if (scale == 1) draw.set_surface(surf);
      Stage stage;
      stage.background = {grey / 255.0, grey / 255.0, grey / 255.0, 1};
      stage.root()->insert(std::make_shared<ShadeOnly>(c.light, c.lit, c.fade));
      draw.draw(stage);
      SDL_RenderPresent(ren);
    }
    std::vector<Uint8> px;
    for (int y = 0; y < c.out_h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch;
      for (int x = 0; x < c.out_w; ++x) {
        const Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
        px.insert(px.end(), {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v),
                             static_cast<Uint8>(v >> 24)});
      }
    }
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(surf);
    auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * c.out_w + x) * 4]; };
    auto lum = [&](int x, int y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
    // Past the fade radius (and a pixel of filtering), one colour.
    const Uint8* far = nullptr;
    int off = 0, pits = 0, clear = 0;
    for (int y = 0; y < c.out_h; ++y)
      for (int x = 0; x < c.out_w; ++x) {
        const double d = std::hypot((x + 0.5) / scale - c.light.x, (y + 0.5) / scale - c.light.y);
        if (at(x, y)[3] != 255) ++clear;
        if (d > c.fade + 2) {
          if (!far) far = at(x, y);
          off += std::abs(at(x, y)[0] - far[0]) + std::abs(at(x, y)[1] - far[1]) + std::abs(at(x, y)[2] - far[2]) > 0;
        }
        if (x > 0 && x + 1 < c.out_w) pits += lum(x, y) + 1 < std::min(lum(x - 1, y), lum(x + 1, y));
        if (y > 0 && y + 1 < c.out_h) pits += lum(x, y) + 1 < std::min(lum(x, y - 1), lum(x, y + 1));
      }
    ASSERT_NE(far, nullptr);
    EXPECT_LT(far[0] + far[1] + far[2], 3 * grey / 3) << "the shade is not dark";
    EXPECT_EQ(off, 0) << "the shade differs from itself past the light";
    EXPECT_EQ(pits, 0) << "pixels darker than both neighbours: a seam";
    // Headless, blending keeps an opaque screen opaque (SDL's blending, scaled, need not).
    if (scale == 1) {
      EXPECT_EQ(clear, 0) << "the shade left pixels see-through";
    }
    // And the light is lit: its centre shows the grey itself.
    const int lx = static_cast<int>(c.light.x * scale), ly = static_cast<int>(c.light.y * scale);
    if (lx >= 0 && ly >= 0 && lx < c.out_w && ly < c.out_h) {
      EXPECT_EQ(at(lx, ly)[0], grey);
    }
  }
}

// The shade drawn eight columns at a time gives exactly the pixels the
// plain way does, over any background and wherever the light stands:
// lights at fractions of a pixel, off every side, with a clip whose edges
// leave odd columns over, a lit radius of nothing, distances exactly on a
// step, a sharp edge and no fade at all.
TEST(DarknessShade, WideLanesDrawWhatPlainOnesDo) {
  if (!test::processor_has_avx2()) GTEST_SKIP() << "this processor has no 256-bit lanes (AVX2)";
  struct Case {
    const char* name;
    LightShade s;
    int x0, y0, x1, y1;
  } cases[] = {
      {"the game's light", {288.0001068, 575.6496048, 150, 340, 0xD100000Au}, 0, 0, 960, 640},
      {"at a fraction, clipped oddly", {633.37, 90.6, 150, 340, 0xD100000Au}, 3, 1, 957, 637},
      {"near a corner", {12.5, 611.25, 150, 340, 0xFF102030u}, 0, 0, 960, 640},
      {"off the left", {-200.25, 320, 150, 340, 0x80FFFFFFu}, 0, 0, 960, 640},
      {"off the right and top", {1100.7, -90.1, 150, 340, 0xD100000Au}, 5, 0, 960, 611},
      {"wholly off", {-5000, 320, 150, 340, 0xD100000Au}, 0, 0, 960, 640},
      {"absurdly far off", {1e300, 320, 150, 340, 0xD100000Au}, 0, 0, 960, 640},
      {"small", {300.2, 400.9, 20, 60, 0x40808080u}, 1, 2, 19, 640},
      {"lit radius of nothing", {480.5, 320.5, 0, 100, 0xD100000Au}, 0, 0, 960, 640},
      // Whole distances from a pixel's centre, and quarter ones: many
      // columns lie exactly on a step between entries or on the lit radius.
      {"on a pixel's centre", {480.5, 320.5, 150, 340, 0xD100000Au}, 0, 0, 960, 640},
      {"a quarter off a centre", {480.5, 320.25, 150, 340, 0xD100000Au}, 0, 0, 960, 640},
      {"no fade", {480.3, 320.8, 120, 120, 0xD100000Au}, 0, 0, 960, 640},
      {"a wide light with a sharp edge", {480.3, 1300.8, 1000.06, 1000.56, 0xFF000000u}, 0, 0, 960, 640},
  };
  constexpr int kW = 960, kH = 640;
  std::mt19937 rng(11);
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kW) * kH);
  // Opaque pictures and see-through overlays both lie under a shade.
  for (std::uint32_t& p : under) {
    const std::uint32_t a = rng() % 3 ? 255 : rng() % 256;
    auto ch = [&] { return static_cast<std::uint32_t>(rng() % (a + 1)); };
    p = a << 24 | ch() << 16 | ch() << 8 | ch();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> wide = under, plain = under;
    PixelTarget to{wide.data(), kW, c.x0, c.y0, c.x1, c.y1};
    draw_shade(to, c.s, ShadeLanes::Widest);
    to.px = plain.data();
    draw_shade(to, c.s, ShadeLanes::Plain);
    int differ = 0, first = -1;
    for (std::size_t i = 0; i < wide.size(); ++i)
      if (wide[i] != plain[i] && differ++ == 0) first = static_cast<int>(i);
    EXPECT_EQ(differ, 0) << "first at x " << first % kW << ", y " << first / kW;
    EXPECT_NE(wide, under) << "nothing was shaded";
  }
}

}  // namespace
}  // namespace wb
