// Our one-to-one copy of a texture's pixels must leave exactly what SDL's
// software renderer leaves copying that texture: every blend, modulation,
// clip and size a frame's pieces of pictures come in.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/draw_queue.h"
#include "engine/raster/upright_copy.h"
#include "tests/software_target.h"

namespace wb {
namespace {

constexpr int kW = 300, kH = 200;

// Pixels whose colour and alpha change from one to the next, so every
// alpha and many colours meet every destination.
TexturePixels pattern(int w, int h, bool opaque) {
  TexturePixels p;
  p.w = w, p.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = opaque ? 255 : (x * 5 + y * 11) & 255;
      p.px.push_back(a << 24 | std::uint32_t((x * 3 + y) & 255) << 16 | std::uint32_t((y * 7) & 255) << 8 |
                     std::uint32_t((x ^ y) & 255));
    }
  return p;
}

// A texture of the pixels, held by SDL in `held` (ARGB8888 as given, or
// ABGR8888 as images load).
SDL_Texture* texture_of(SDL_Renderer* r, const TexturePixels& p, Uint32 held) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(p.px.data()), p.w, p.h, 32,
                                                      p.w * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* as = s && held != SDL_PIXELFORMAT_ARGB8888 ? SDL_ConvertSurfaceFormat(s, held, 0) : nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, as ? as : s);
  Uint32 format = 0;
  if (t && (SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0 || format != held)) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (as) SDL_FreeSurface(as);
  SDL_FreeSurface(s);
  return t;
}

struct Case {
  std::string name;
  int pw, ph;  // the texture
  bool opaque;
  SDL_Rect src;
  int x, y;
  SDL_Color mod;
  SDL_BlendMode mode;
  std::optional<SDL_Rect> clip = std::nullopt;
  Uint32 held = SDL_PIXELFORMAT_ARGB8888;
};

TEST(UprightCopy, LeavesWhatSdlsOwnCopyLeaves) {
  constexpr SDL_Color kWhite{255, 255, 255, 255};
  constexpr auto kBlend = SDL_BLENDMODE_BLEND, kNone = SDL_BLENDMODE_NONE;
  constexpr Uint32 kAbgr = SDL_PIXELFORMAT_ABGR8888;
  const std::vector<Case> cases = {
      {"blended, every alpha", 256, 64, false, {0, 0, 256, 64}, 20, 30, kWhite, kBlend},
      {"blended, colour modulated", 256, 64, false, {0, 0, 256, 64}, 20, 30, {200, 120, 40, 255}, kBlend},
      {"blended, alpha modulated", 256, 64, false, {0, 0, 256, 64}, 20, 30, {255, 255, 255, 99}, kBlend},
      {"blended, both modulated", 256, 64, false, {0, 0, 256, 64}, 20, 30, {10, 250, 128, 200}, kBlend},
      {"blended, modulated to nothing", 64, 64, false, {0, 0, 64, 64}, 5, 5, {0, 0, 0, 0}, kBlend},
      {"blended opaque picture", 90, 40, true, {0, 0, 90, 40}, 100, 100, kWhite, kBlend},
      {"unblended", 90, 40, false, {0, 0, 90, 40}, 100, 100, kWhite, kNone},
      {"unblended, colour modulated", 90, 40, false, {0, 0, 90, 40}, 100, 100, {90, 180, 255, 255}, kNone},
      {"unblended, alpha modulated", 90, 40, false, {0, 0, 90, 40}, 100, 100, {255, 255, 255, 128}, kNone},
      {"past the right and bottom edges", 256, 64, false, {0, 0, 256, 64}, 200, 170, kWhite, kBlend},
      {"past the left and top edges", 256, 64, false, {0, 0, 256, 64}, -37, -9, {200, 120, 40, 180}, kBlend},
      {"inside a clip", 256, 64, false, {0, 0, 256, 64}, 20, 30, kWhite, kBlend, SDL_Rect{60, 41, 77, 13}},
      {"a clip it misses", 64, 64, false, {0, 0, 64, 64}, 20, 30, kWhite, kBlend, SDL_Rect{200, 150, 30, 30}},
      {"part of a picture", 120, 90, false, {17, 23, 61, 29}, 11, 13, kWhite, kBlend},
      {"one pixel", 9, 9, false, {4, 4, 1, 1}, 150, 60, kWhite, kBlend},
      {"odd sizes", 255, 7, false, {0, 0, 255, 7}, 3, 1, {77, 255, 255, 255}, kBlend},
      {"one column", 3, 120, false, {1, 0, 1, 120}, 299, 10, kWhite, kNone},
      // Held in the other order of colours, as images load.
      {"image, blended", 256, 64, false, {0, 0, 256, 64}, 20, 30, kWhite, kBlend, std::nullopt, kAbgr},
      {"image, blended, modulated", 256, 64, false, {0, 0, 256, 64}, 20, 30, {10, 250, 128, 200}, kBlend,
       std::nullopt, kAbgr},
      {"image, blended opaque", 90, 40, true, {0, 0, 90, 40}, 100, 100, kWhite, kBlend, std::nullopt, kAbgr},
      {"image, unblended", 90, 40, false, {0, 0, 90, 40}, 100, 100, kWhite, kNone, std::nullopt, kAbgr},
      {"image, unblended, modulated", 90, 40, false, {0, 0, 90, 40}, 100, 100, {90, 180, 255, 128}, kNone,
       std::nullopt, kAbgr},
      {"image, part, past the edges", 120, 90, false, {17, 23, 61, 29}, -5, 180, {200, 120, 40, 180}, kBlend,
       std::nullopt, kAbgr},
      {"image, odd sizes in a clip", 255, 7, false, {0, 0, 255, 7}, 3, 1, kWhite, kBlend, SDL_Rect{2, 0, 37, 5},
       kAbgr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexturePixels pic = pattern(c.pw, c.ph, c.opaque);
    pic.converted = c.held != SDL_PIXELFORMAT_ARGB8888;
    SoftwareTarget sdl(kW, kH), ours(kW, kH);
    ASSERT_NE(sdl.ren, nullptr);
    ASSERT_NE(ours.ren, nullptr);
    // Under it, colours and alphas of every kind, alike in both.
    for (SoftwareTarget* t : {&sdl, &ours})
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          static_cast<std::uint32_t*>(t->surf->pixels)[y * t->surf->pitch / 4 + x] =
              std::uint32_t((x * 7 + y * 3) & 255) << 24 | std::uint32_t(x & 255) << 16 |
              std::uint32_t((x + y) & 255) << 8 | std::uint32_t((y * 5) & 255);
    // SDL copies its texture of the pixels; ours is given them beside a
    // texture of nothing, so a copy SDL made in its place would show.
    const TexturePixels blank{c.pw, c.ph, std::vector<std::uint32_t>(pic.px.size(), 0)};
    SDL_Texture* const real = texture_of(sdl.ren, pic, c.held);
    SDL_Texture* const empty = texture_of(ours.ren, blank, c.held);
    ASSERT_NE(real, nullptr);
    ASSERT_NE(empty, nullptr);
    for (SoftwareTarget* t : {&sdl, &ours}) {
      DrawQueue q(t->ren);
      q.set_surface(t->surf);
      q.begin(kW, kH, true, true);
      if (c.clip) q.clip(&*c.clip);
      if (t == &sdl)
        q.copy(real, c.src, c.x, c.y, c.mod, c.mode);
      else
        q.copy(empty, c.src, c.x, c.y, c.mod, c.mode, &pic);
      q.send();
    }
    const std::vector<Uint32> want = sdl.pixels(), got = ours.pixels();
    std::size_t differ = 0, first = 0;
    for (std::size_t k = 0; k < want.size(); ++k)
      if (want[k] != got[k] && differ++ == 0) first = k;
    EXPECT_EQ(differ, 0u) << "first at " << first % kW << "," << first / kW << ": SDL " << std::hex << want[first]
                          << ", ours " << got[first];
    SDL_DestroyTexture(real);
    SDL_DestroyTexture(empty);
  }
}

// The wide lanes against the plain ones, over rows of every length up to a
// few lanes and past, on pixels of every kind: wholly see-through, opaque
// and between, in runs and alone, over destinations of every alpha.
TEST(UprightCopy, WidestLanesLeaveWhatPlainOnesLeave) {
  constexpr int kPw = 70, kPh = 9, kStride = 80, kRows = 12;
  std::mt19937 rng(11);
  auto pixel = [&] {
    const std::uint32_t pick = rng() % 4, a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 255;
    return a << 24 | (rng() & 0xFFFFFFu);
  };
  TexturePixels pic;
  pic.w = kPw, pic.h = kPh;
  for (int i = 0; i < kPw * kPh; ++i) pic.px.push_back(pixel());
  // Runs of eight alike, so whole lanes that are opaque or see-through come too.
  for (int x = 16; x < 24; ++x) pic.px[static_cast<std::size_t>(kPw + x)] = 0xFF102030u;
  for (int x = 32; x < 48; ++x) pic.px[static_cast<std::size_t>(2 * kPw + x)] = 0x00FFFFFFu;
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kStride) * kRows);
  for (std::uint32_t& p : under) p = pixel();
  const SDL_Color mods[] = {{255, 255, 255, 255}, {200, 120, 40, 255}, {255, 255, 255, 99},
                            {10, 250, 128, 200}, {0, 0, 0, 0},         {255, 255, 255, 0}};
  for (const bool converted : {false, true})
    for (const SDL_BlendMode mode : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE})
      for (const SDL_Color& mod : mods)
        for (int w = 1; w <= 40; ++w) {
          SCOPED_TRACE(::testing::Message() << (converted ? "converted, " : "") << "mode " << mode << ", mod "
                                            << int(mod.r) << "," << int(mod.g) << "," << int(mod.b) << ","
                                            << int(mod.a) << ", width " << w);
          pic.converted = converted;
          const SDL_Rect src{w % 7, 0, w, kPh};
          std::vector<std::uint32_t> wide = under, plain = under;
          copy_upright(wide.data(), kStride, pic, src, 3, 1, mod, mode, CopyLanes::Widest);
          copy_upright(plain.data(), kStride, pic, src, 3, 1, mod, mode, CopyLanes::Plain);
          ASSERT_EQ(wide, plain);
        }
}

}  // namespace
}  // namespace wb
