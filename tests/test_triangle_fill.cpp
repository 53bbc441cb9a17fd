// Triangles filled straight into the surface, opaque or blended, land on
// exactly the pixels SDL's software renderer gives them, in exactly its
// colours.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster/triangle_fill.h"
#include "tests/software_target.h"

namespace wb {
namespace {

// Cleared the same before each way of drawing, so only the drawing differs:
// to one colour, or (under blended triangles) to bands of every colour,
// some of them partly or wholly see-through.
void clear(SoftwareTarget& t, bool banded = false) {
  SDL_SetRenderDrawBlendMode(t.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(t.ren, 10, 20, 30, 255);
  SDL_RenderClear(t.ren);
  if (!banded) return;
  for (int y = 0; y < t.surf->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t.surf->pixels) + y * t.surf->pitch);
    for (int x = 0; x < t.surf->w; ++x) {
      const Uint32 a = (x / 7 + y / 5) % 5 == 0 ? (x * 37 + y) % 256 : 255;
      row[x] = a << 24 | static_cast<Uint32>(x * 3 % 256) << 16 | static_cast<Uint32>(y * 5 % 256) << 8 |
               static_cast<Uint32>((x + y) % 256);
    }
  }
}

struct Batch {
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
};

// How a batch's corners are coloured: all one colour, each its own, or
// each a few steps off one colour (a gradient, where a colour holds over
// runs of pixels and changes by one step).
enum class Shading { Flat, Shaded, Gentle };
const char* name(Shading s) { return s == Shading::Flat ? "flat" : s == Shading::Shaded ? "shaded" : "gentle"; }

SDL_Color near_colour(std::mt19937& rng, SDL_Color c) {
  std::uniform_int_distribution<int> off(-6, 6);
  auto near = [&](Uint8 v) { return static_cast<Uint8>(std::clamp(v + off(rng), 0, 255)); };
  return {near(c.r), near(c.g), near(c.b), c.a == 255 ? Uint8{255} : near(c.a)};
}

// Shapes as the renderer sends them: fans of rings, strokes of upright
// boxes (pairs SDL fills as rectangles) and of turned rings (quads, thin and
// thick, sharp corners folding over), loose triangles with fractional,
// negative and off-target corners, in each shading.
// See-through ones take every alpha, now and then none or a whole one.
Batch random_batch(std::mt19937& rng, Shading shading, bool see_through = false) {
  std::uniform_real_distribution<float> pos(-40, 360), size(0.3f, 90), frac(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  auto alpha = [&] {
    if (!see_through) return Uint8{255};
    const int k = byte(rng);
    return static_cast<Uint8>(k < 20 ? 0 : k < 40 ? 255 : byte(rng));
  };
  auto colour = [&] { return SDL_Color{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                                       static_cast<Uint8>(byte(rng)), alpha()}; };
  Batch b;
  auto add = [&](float x, float y, SDL_Color c) {
    b.v.push_back({{x, y}, c, {0, 0}});
    return static_cast<int>(b.v.size() - 1);
  };
  for (int shape = 0; shape < 12; ++shape) {
    const SDL_Color c = colour();
    auto corner = [&] {
      return shading == Shading::Flat ? c : shading == Shading::Shaded ? colour() : near_colour(rng, c);
    };
    const int kind = shape % 6;
    const float cx = pos(rng), cy = pos(rng) * 0.7f, s = size(rng);
    if (kind == 0) {  // a ring, fanned from its first point
      const int n = 8 + static_cast<int>(frac(rng) * 40);
      const int first = static_cast<int>(b.v.size());
      for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        add(cx + s * static_cast<float>(std::cos(a)), cy + 0.6f * s * static_cast<float>(std::sin(a)),
            corner());
      }
      for (int i = 1; i + 1 < n; ++i) b.idx.insert(b.idx.end(), {first, first + i, first + i + 1});
    } else if (kind == 1) {  // an upright box's stroke, a quad per side
      const float w = s, h = s * 0.5f, t = 1 + frac(rng) * 3;
      const float xs[4] = {cx, cx + w, cx + w, cx}, ys[4] = {cy, cy, cy + h, cy + h};
      const int first = static_cast<int>(b.v.size());
      for (int i = 0; i < 4; ++i) {
        const float ox = (i == 0 || i == 3) ? -t : t, oy = i < 2 ? -t : t;
        add(xs[i] + ox, ys[i] + oy, c);
        add(xs[i] - ox, ys[i] - oy, c);
      }
      for (int i = 0; i < 4; ++i) {
        const int a = first + 2 * i, n = first + 2 * ((i + 1) % 4);
        b.idx.insert(b.idx.end(), {a, n, a + 1, n, n + 1, a + 1});
      }
    } else if (kind == 2) {  // an upright box as two triangles
      const int a = add(cx, cy, c), q = add(cx + s, cy, c), r = add(cx + s, cy + s, c), d = add(cx, cy + s, c);
      b.idx.insert(b.idx.end(), {a, q, r, a, r, d});
    } else if (kind == 4) {  // a ring as a strip between its two sides, thin pairs of whole pixels among them
      const int n = 6 + static_cast<int>(frac(rng) * 30);
      const float thin = frac(rng) < 0.5f ? 1.0f : s;
      const int first = static_cast<int>(b.v.size());
      for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        add(std::floor(cx + thin * static_cast<float>(std::cos(a))), std::floor(cy + s * static_cast<float>(std::sin(a))),
            corner());
      }
      std::vector<int> zig{first};  // 0, 1, n-1, 2, n-2, ...: each triangle three in a row of it
      for (int lo = 1, hi = n - 1; lo <= hi;) {
        zig.push_back(first + lo++);
        if (lo <= hi) zig.push_back(first + hi--);
      }
      for (std::size_t k = 0; k + 2 < zig.size(); ++k) b.idx.insert(b.idx.end(), {zig[k], zig[k + 1], zig[k + 2]});
    } else if (kind == 5) {  // a turned ring's stroke, a quad per side, as the renderer makes it
      const int n = 3 + static_cast<int>(frac(rng) * 30);
      const float t = 0.5f + frac(rng) * 4, turn = frac(rng) * 6.3f;
      const int first = static_cast<int>(b.v.size());
      for (int i = 0; i < n; ++i) {
        const double a = turn + 2 * 3.14159265358979 * i / n;
        const float ox = t * static_cast<float>(std::cos(a)), oy = t * static_cast<float>(std::sin(a));
        const float px = cx + s * static_cast<float>(std::cos(a)), py = cy + 0.7f * s * static_cast<float>(std::sin(a));
        add(px + ox, py + oy, c);
        add(px - ox, py - oy, c);
      }
      for (int i = 0; i < n; ++i) {
        const int a = first + 2 * i, q = first + 2 * ((i + 1) % n);
        b.idx.insert(b.idx.end(), {a, q, a + 1, q, q + 1, a + 1});
      }
    } else {  // loose triangles, either winding
      for (int k = 0; k < 3; ++k) {
        const int a = add(cx + frac(rng) * s, cy + frac(rng) * s, corner());
        const int q = add(cx - frac(rng) * s, cy + frac(rng) * s, corner());
        const int r = add(cx + (frac(rng) - 0.5f) * s, cy - frac(rng) * s, corner());
        b.idx.insert(b.idx.end(), {a, q, r});
      }
    }
  }
  return b;
}

// Where the batch filled here differs from SDL's own fill of it under
// `clip`, unblended or blended: empty when not a pixel does, else the
// first that does.
std::string differs_from_sdl(SoftwareTarget& t, const Batch& b, const SDL_Rect* clip, bool blend = false) {
  const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  clear(t, blend);
  SDL_RenderSetClipRect(t.ren, clip);
  SDL_SetRenderDrawBlendMode(t.ren, mode);
  SDL_RenderGeometry(t.ren, nullptr, b.v.data(), static_cast<int>(b.v.size()), b.idx.data(),
                     static_cast<int>(b.idx.size()));
  const auto want = t.pixels();
  clear(t, blend);
  SDL_SetRenderDrawBlendMode(t.ren, mode);
  const bool filled = fill_triangles(t.ren, t.surf, clip, b.v.data(), static_cast<int>(b.v.size()), b.idx.data(),
                                     static_cast<int>(b.idx.size()), blend);
  SDL_RenderSetClipRect(t.ren, nullptr);
  if (!filled) return "left to SDL";
  const auto got = t.pixels();
  std::size_t differ = 0, first = 0;
  for (std::size_t k = 0; k < want.size(); ++k)
    if (want[k] != got[k] && differ++ == 0) first = k;
  if (differ == 0) return "";
  std::ostringstream out;
  out << differ << " pixels differ, the first at " << first % static_cast<std::size_t>(t.surf->w) << ","
      << first / static_cast<std::size_t>(t.surf->w) << ": want " << std::hex << want[first] << " got " << got[first];
  return out.str();
}

TEST(TriangleFill, LandsExactlyAsSdlFillsIt) {
  SoftwareTarget t(320, 240);
  ASSERT_NE(t.ren, nullptr);
  std::mt19937 rng(7);
  const SDL_Rect clips[] = {{0, 0, 0, 0}, {37, 21, 150, 101}};
  for (int round = 0; round < 300; ++round) {
    const Shading shading = static_cast<Shading>(round % 3);
    const Batch b = random_batch(rng, shading);
    const SDL_Rect* clip = round / 3 % 3 == 2 ? &clips[1] : nullptr;
    EXPECT_EQ(differs_from_sdl(t, b, clip), "") << "round " << round << ", " << name(shading)
                                                << (clip ? ", clipped" : "");
  }
}

// See-through triangles of every shape, shading and alpha, clipped and
// not, over pixels of every colour and alpha: each blended as SDL blends
// it (through a scratch surface of its own), to the bit, alpha included.
TEST(TriangleFill, SeeThroughLandsExactlyAsSdlBlendsIt) {
  SoftwareTarget t(320, 240);
  ASSERT_NE(t.ren, nullptr);
  std::mt19937 rng(13);
  const SDL_Rect clip{37, 21, 150, 101};
  for (int round = 0; round < 300; ++round) {
    const Shading shading = static_cast<Shading>(round % 3);
    const Batch b = random_batch(rng, shading, true);
    const bool clipped = round / 3 % 3 == 2;
    EXPECT_EQ(differs_from_sdl(t, b, clipped ? &clip : nullptr, true), "")
        << "round " << round << ", " << name(shading) << (clipped ? ", clipped" : "");
  }
}

// A cave wall or ground reaching far past the screen, as long slivers with
// corners thousands of pixels off it, in each shading: filled here too,
// not left to SDL, and just as SDL fills them.
TEST(TriangleFill, FarCornersLandAsSdlFillsThem) {
  SoftwareTarget t(320, 240);
  ASSERT_NE(t.ren, nullptr);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> far(-8000, 8000), near(-20, 340), frac(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  auto colour = [&] { return SDL_Color{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                                       static_cast<Uint8>(byte(rng)), 255}; };
  for (int round = 0; round < 150; ++round) {
    const Shading shading = static_cast<Shading>(round % 3);
    Batch b;
    const SDL_Color flat = colour();
    for (int k = 0; k < 6; ++k) {
      // One corner near the screen, the others far off it, or all three far.
      const bool one_near = k % 3 != 2;
      for (int c = 0; c < 3; ++c) {
        const bool here = one_near && c == 0;
        b.v.push_back({{here ? near(rng) : far(rng), here ? near(rng) : far(rng) * 0.2f + frac(rng) * 240},
                       shading == Shading::Flat     ? flat
                       : shading == Shading::Shaded ? colour()
                                                    : near_colour(rng, flat),
                       {0, 0}});
        b.idx.push_back(static_cast<int>(b.v.size() - 1));
      }
    }
    EXPECT_EQ(differs_from_sdl(t, b, nullptr), "") << "round " << round << ", " << name(shading);
  }
}

// Cave walls as the renderer sends them: an outline's triangles whose
// corners take a gradient across the wall, left to right, top to bottom
// or corner to corner, rounded to whole steps, on rows thousands of pixels
// long (where a colour's step, summed pixel after pixel, must not drift),
// opaque and see-through: each pixel takes SDL's colour.
TEST(TriangleFill, WideGradientsLandAsSdlFillsThem) {
  SoftwareTarget t(2400, 48);
  ASSERT_NE(t.ren, nullptr);
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> down(-300, 340), frac(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 60; ++round) {
    const bool blend = round % 4 == 3;
    const SDL_Color from{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                         static_cast<Uint8>(blend ? byte(rng) : 255)};
    const SDL_Color to{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                       static_cast<Uint8>(blend ? byte(rng) : 255)};
    const int direction = round % 3;
    // Reaching past both sides of the target, at most as far as SDL's sums stay in range.
    const float x0 = -7000 + frac(rng) * 6900, x1 = 2500 + frac(rng) * 5400, y0 = down(rng), y1 = y0 + 50 + frac(rng) * 300;
    auto shade = [&](float x, float y) {
      const float fx = (x - x0) / (x1 - x0), fy = (y - y0) / (y1 - y0);
      const float k = std::clamp(direction == 0 ? fx : direction == 1 ? fy : (fx + fy) / 2, 0.0f, 1.0f);
      auto mix = [k](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(a + (b - a) * k)); };
      return SDL_Color{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
    };
    // A jagged top edge over a straight bottom one, fanned from the bottom corners.
    Batch b;
    const int n = 4 + static_cast<int>(frac(rng) * 12);
    for (int i = 0; i <= n; ++i) {
      const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n) + frac(rng) * 40;
      const float y = y0 + frac(rng) * (y1 - y0) / 2;
      b.v.push_back({{x, y}, shade(x, y), {0, 0}});
    }
    b.v.push_back({{x1, y1}, shade(x1, y1), {0, 0}});
    b.v.push_back({{x0, y1}, shade(x0, y1), {0, 0}});
    for (int i = 0; i < n; ++i) {
      const int low = i < n / 2 ? n + 2 : n + 1;
      b.idx.insert(b.idx.end(), {i, i + 1, low});
    }
    b.idx.insert(b.idx.end(), {n / 2, n + 1, n + 2});
    EXPECT_EQ(differs_from_sdl(t, b, nullptr, blend), "") << "round " << round << ", direction " << direction
                                                          << (blend ? ", see-through" : "");
  }
}

// One colour fanned from a ring's first corner, as an ellipse or a rounded
// box is filled: the fan is filled row by row when its corners make a convex
// ring gone round once, and triangle by triangle otherwise. Either way,
// under a clip and see-through (each pixel blended once), the pixels are
// SDL's.
TEST(TriangleFill, FansOfEveryShapeLandAsSdlFillsThem) {
  SoftwareTarget t(320, 240);
  ASSERT_NE(t.ren, nullptr);
  auto ring = [](int n, double cx, double cy, double rx, double ry, double turns, double dent) {
    std::vector<SDL_FPoint> p;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.14159265358979 * turns * i / n, k = i % 2 ? 1 - dent : 1;
      p.push_back({static_cast<float>(cx + k * rx * std::cos(a)), static_cast<float>(cy + k * ry * std::sin(a))});
    }
    return p;
  };
  struct Case {
    const char* what;
    std::vector<SDL_FPoint> p;
  };
  std::vector<Case> cases = {
      {"a big ellipse", ring(128, 160.3, 120.7, 150, 95, 1, 0)},
      {"a small circle, its corners cut to whole pixels", ring(16, 40.6, 50.2, 6.3, 6.3, 1, 0)},
      {"turned the other way", ring(40, 200.5, 100.5, -60, 40, 1, 0)},
      {"reaching past the target", ring(60, 10, 230, 80, 50, 1, 0)},
      {"a star", ring(18, 150, 120, 90, 90, 1, 0.5)},
      {"gone round twice", ring(31, 160, 120, 80, 60, 2, 0)},
      {"a rounded box",
       {{20.5f, 10}, {120, 10}, {125.9f, 12.1f}, {128, 18}, {128, 90.5f}, {121, 97}, {20, 97}, {14, 91}, {14, 16}}},
      {"all on one line", {{10, 10}, {50, 30}, {90, 50}, {130, 70}}},
      {"doubling back", {{10, 10}, {200, 10}, {100, 10}, {100, 100}, {10, 100}}},
      {"repeated corners", {{30, 30}, {30, 30}, {90, 30}, {90, 30}, {90, 90}, {30, 90}, {30, 90}}},
      {"a sliver one pixel high", {{5, 40}, {300, 40.9f}, {310, 41.5f}, {4, 41}}},
  };
  const SDL_Rect clip{37, 21, 150, 101};
  for (const Case& c : cases)
    for (bool clipped : {false, true})
      for (bool blend : {false, true}) {
        Batch b;
        const SDL_Color colour{200, 90, 40, static_cast<Uint8>(blend ? 150 : 255)};
        for (const SDL_FPoint& q : c.p) b.v.push_back({q, colour, {0, 0}});
        for (int i = 1; i + 1 < static_cast<int>(c.p.size()); ++i) b.idx.insert(b.idx.end(), {0, i, i + 1});
        EXPECT_EQ(differs_from_sdl(t, b, clipped ? &clip : nullptr, blend), "")
            << c.what << (clipped ? ", clipped" : "") << (blend ? ", see-through" : "");
      }
}

// Particles as the emitter draws them, batched as a frame batches them: a
// fan of twelve from a centre of one colour out to a rim of that colour
// wholly see-through, from a fraction of a pixel across to a hundred and
// more, so their rows run from one pixel to far past eight. Each lands as
// SDL blends it, over pixels of every colour and alpha, clipped or not.
TEST(TriangleFill, FadingParticlesLandAsSdlBlendsThem) {
  SoftwareTarget t(320, 240);
  ASSERT_NE(t.ren, nullptr);
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> pos(-20, 340), frac(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  const SDL_Rect clip{37, 21, 150, 101};
  for (int round = 0; round < 40; ++round) {
    Batch b;
    for (int particle = 0; particle < 25; ++particle) {
      const SDL_Color c{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                        static_cast<Uint8>(particle % 5 == 0 ? 255 : byte(rng))};
      const float cx = pos(rng), cy = pos(rng) * 0.75f, h = 0.2f + 70 * frac(rng) * frac(rng);
      const int base = static_cast<int>(b.v.size());
      b.v.push_back({{cx, cy}, c, {0, 0}});
      for (int i = 0; i <= 12; ++i) {
        const double a = 2 * 3.14159265358979 * i / 12;
        b.v.push_back({{cx + static_cast<float>(std::cos(a) * h), cy + static_cast<float>(std::sin(a) * h)},
                       {c.r, c.g, c.b, 0},
                       {0, 0}});
      }
      for (int i = 1; i <= 12; ++i) b.idx.insert(b.idx.end(), {base, base + i, base + i + 1});
    }
    const bool clipped = round % 2 == 1;
    EXPECT_EQ(differs_from_sdl(t, b, clipped ? &clip : nullptr, true), "")
        << "round " << round << (clipped ? ", clipped" : "");
  }
}

}  // namespace
}  // namespace wb
