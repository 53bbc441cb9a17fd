// A part of a picture scaled by us, nearest texel, is what SDL's software
// renderer makes of the same copy into a texture, pixel for pixel: shown
// larger and smaller, by whole and odd factors, from pictures a texel wide
// or high, mirrored either way or both, from pixels held as images load
// (ABGR) or as the renderer draws (ARGB); any run of its columns made
// alone is those columns of the whole; and the texels it says each pixel
// takes, without making it, are the pixels it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/raster/nearest_scale.h"
#include "tests/software_target.h"

namespace wb {
namespace {

struct Scaled {
  int tw, th;  // the picture
  SDL_Rect src;
  int w, h, flip;
};

// What SDL makes of the copy, read back as ARGB.
std::vector<std::uint32_t> sdl_scaled(SDL_Renderer* ren, const std::vector<std::uint32_t>& argb, Uint32 format,
                                      const Scaled& c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.tw, c.th, 32, format);
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), c.tw, c.th, 32,
                                                         c.tw * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(from, nullptr, s, nullptr);  // as a file's pixels load, in its format
  SDL_FreeSurface(from);
  SDL_Texture* t = SDL_CreateTextureFromSurface(ren, s);
  SDL_FreeSurface(s);
  SDL_Texture* target = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(c.w) * c.h);
  if (t && target && SDL_SetRenderTarget(ren, target) == 0) {
    SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 0);
    SDL_RenderClear(ren);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    const SDL_Rect whole{0, 0, c.w, c.h};
    SDL_RenderCopyEx(ren, t, &c.src, &whole, 0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
    SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), c.w * 4);
    SDL_SetRenderTarget(ren, nullptr);
  }
  if (target) SDL_DestroyTexture(target);
  if (t) SDL_DestroyTexture(t);
  return out;
}

TEST(NearestScale, ScalesAsSdlsSoftwareRenderer) {
  SoftwareTarget screen(64, 64);
  ASSERT_TRUE(screen.ren);
  std::vector<Scaled> cases = {
      {16, 16, {0, 0, 16, 16}, 32, 32, 0},           // twice the size
      {16, 16, {0, 0, 16, 16}, 8, 8, 0},             // half
      {1, 1, {0, 0, 1, 1}, 7, 5, 0},                 // one texel blown up
      {1, 40, {0, 3, 1, 30}, 9, 61, SDL_FLIP_VERTICAL},
      {40, 1, {5, 0, 30, 1}, 61, 3, SDL_FLIP_HORIZONTAL},
      {300, 200, {17, 9, 250, 180}, 333, 97, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL},
      {512, 256, {0, 0, 512, 256}, 960, 640, 0},     // a backdrop over the view
  };
  std::mt19937 rng(5);
  for (int i = 0; i < 60; ++i) {
    Scaled c;
    c.tw = 1 + static_cast<int>(rng() % 200), c.th = 1 + static_cast<int>(rng() % 200);
    c.src.x = static_cast<int>(rng() % c.tw), c.src.y = static_cast<int>(rng() % c.th);
    c.src.w = 1 + static_cast<int>(rng() % (c.tw - c.src.x)), c.src.h = 1 + static_cast<int>(rng() % (c.th - c.src.y));
    c.w = 1 + static_cast<int>(rng() % 300), c.h = 1 + static_cast<int>(rng() % 300);
    c.flip = static_cast<int>(rng() % 4);
    cases.push_back(c);
  }
  for (const Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
    for (const Scaled& c : cases) {
      TexturePixels from;
      from.w = c.tw, from.h = c.th;
      from.px.resize(static_cast<std::size_t>(c.tw) * c.th);
      for (std::uint32_t& p : from.px) p = rng() % 4 == 0 ? rng() & 0xFFFFFFu : rng();  // some see-through
      TexturePixels ours;
      ours.w = c.w, ours.h = c.h;
      ours.px.assign(static_cast<std::size_t>(c.w) * c.h, 0);
      std::vector<std::uint8_t> same;
      ASSERT_TRUE(scale_nearest(from, c.src, c.w, c.h, c.flip, ours, &same));
      ASSERT_EQ(ours.px, sdl_scaled(screen.ren, from.px, format, c))
          << c.tw << "x" << c.th << " part " << c.src.x << "," << c.src.y << " " << c.src.w << "x" << c.src.h << " to "
          << c.w << "x" << c.h << " flip " << c.flip << " format " << SDL_GetPixelFormatName(format);
      // The texel each pixel takes, told without making the copy, is the
      // copy's pixel.
      std::vector<int> cols, rows;
      ASSERT_TRUE(nearest_texels(from, c.src, c.w, c.h, c.flip, cols, rows));
      ASSERT_EQ(cols.size(), static_cast<std::size_t>(c.w));
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.h));
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          ASSERT_EQ(from.px[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * c.tw +
                            static_cast<std::size_t>(cols[static_cast<std::size_t>(x)])],
                    ours.px[static_cast<std::size_t>(y) * c.w + x])
              << "pixel " << x << "," << y << " of " << c.w << "x" << c.h << " flip " << c.flip;
      // Rows said to repeat the row above do; grown taller, every texel row
      // is taken once and each further row repeats one.
      ASSERT_EQ(same.size(), static_cast<std::size_t>(c.h));
      EXPECT_EQ(same[0], 0);
      int repeats = 0;
      for (int y = 1; y < c.h; ++y) {
        if (!same[static_cast<std::size_t>(y)]) continue;
        ++repeats;
        EXPECT_TRUE(std::equal(ours.px.begin() + y * c.w, ours.px.begin() + (y + 1) * c.w, ours.px.begin() + (y - 1) * c.w))
            << "row " << y << " of " << c.w << "x" << c.h << " flip " << c.flip;
      }
      EXPECT_EQ(repeats, std::max(0, c.h - c.src.h)) << c.src.h << " texel rows to " << c.h << " flip " << c.flip;
      // Made a part at a time, columns [x0, x1) are those of the whole
      // copy, and so are the rows said to repeat.
      for (int k = 0; k < 3; ++k) {
        const int x0 = static_cast<int>(rng() % c.w), x1 = x0 + 1 + static_cast<int>(rng() % (c.w - x0));
        TexturePixels part;
        part.w = x1 - x0 + 1, part.h = c.h;  // a column more, left alone
        part.px.assign(static_cast<std::size_t>(part.w) * c.h, 7);
        std::vector<std::uint8_t> part_same;
        ASSERT_TRUE(scale_nearest_columns(from, c.src, c.w, c.h, c.flip, x0, x1, part, &part_same));
        for (int y = 0; y < c.h; ++y) {
          ASSERT_TRUE(std::equal(part.px.begin() + y * part.w, part.px.begin() + y * part.w + (x1 - x0),
                                 ours.px.begin() + y * c.w + x0))
              << "row " << y << " of columns " << x0 << "-" << x1 << " of " << c.w << "x" << c.h << " flip " << c.flip;
          EXPECT_EQ(part.px[static_cast<std::size_t>(y) * part.w + (x1 - x0)], 7u);
        }
        EXPECT_EQ(part_same, same);
      }
    }
  }
}

TEST(NearestScale, RefusesPartsOutsideThePicture) {
  TexturePixels from;
  from.w = 4, from.h = 4;
  from.px.assign(16, 0xFF102030u);
  TexturePixels to;
  to.w = 9, to.h = 8;  // a column more than asked is allowed
  to.px.assign(72, 7);
  EXPECT_FALSE(scale_nearest(from, {2, 0, 3, 4}, 8, 8, 0, to));   // past its right edge
  EXPECT_FALSE(scale_nearest(from, {-1, 0, 2, 2}, 8, 8, 0, to));  // before its left
  EXPECT_FALSE(scale_nearest(from, {0, 0, 4, 4}, 10, 8, 0, to));  // wider than what it goes to
  EXPECT_FALSE(scale_nearest(from, {0, 0, 0, 4}, 8, 8, 0, to));   // no texels
  EXPECT_FALSE(scale_nearest_columns(from, {0, 0, 4, 4}, 8, 8, 0, 6, 9, to));   // columns past the copy
  EXPECT_FALSE(scale_nearest_columns(from, {0, 0, 4, 4}, 8, 8, 0, -1, 2, to));  // and before it
  EXPECT_FALSE(scale_nearest_columns(from, {0, 0, 4, 4}, 8, 8, 0, 3, 3, to));   // none
  EXPECT_EQ(to.px, std::vector<std::uint32_t>(72, 7));            // nothing written
  std::vector<int> cols{1}, rows{2};
  EXPECT_FALSE(nearest_texels(from, {2, 0, 3, 4}, 8, 8, 0, cols, rows));
  EXPECT_FALSE(nearest_texels(from, {0, -1, 2, 2}, 8, 8, 0, cols, rows));
  EXPECT_FALSE(nearest_texels(from, {0, 0, 4, 4}, 0, 8, 0, cols, rows));
  EXPECT_EQ(cols, std::vector<int>{1});
  EXPECT_EQ(rows, std::vector<int>{2});
  ASSERT_TRUE(scale_nearest(from, {0, 0, 4, 4}, 8, 8, 0, to));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(to.px[static_cast<std::size_t>(y) * 9 + 8], 7u) << "the column past w is left";
}

}  // namespace
}  // namespace wb
