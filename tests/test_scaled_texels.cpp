// A picture scaled by nearest texel and drawn straight from its own texels
// must leave exactly what a copy of it made at that size, then copied one
// to one, leaves: blended or not, modulated, mirrored, cut at the target's
// edges and its clip, and under or over other draws that cover it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/draw_queue.h"
#include "engine/raster/nearest_scale.h"
#include "tests/software_target.h"

namespace wb {
namespace {

// Each case paints the same background on two software targets and queues the same frame on both
// through DrawQueue, apart from one call: the first target takes a picture made by scale_nearest,
// the second takes the source texels with the column and row tables of nearest_texels. After send,
// the two surfaces are compared pixel by pixel. The last test covers two frames in which
// copy_scaled must return false and leave the target as it was.
constexpr int kW = 320, kH = 240;

// Texels of every alpha, with wholly see-through and wholly opaque runs.
TexturePixels texels(int w, int h) {
  TexturePixels p;
  p.w = w, p.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = (x * 23 + y * 41) & 255;
      if ((x / 3 + y / 2) % 5 == 0) a = 0;
      // This comes after the zero runs, so opaque wins where both hold: at x = 32, y = 0 the sum
      // gives 224, 10 % 5 makes it 0, and 8 % 7 makes it 255.
      if ((x / 4 + y / 3) % 7 == 1) a = 255;
      p.px.push_back(a << 24 | std::uint32_t((x * 9 + y) & 255) << 16 | std::uint32_t((y * 13) & 255) << 8 |
                     std::uint32_t((x ^ (y * 3)) & 255));
    }
  return p;
}

// Gives both targets the same varied colour and alpha, so a wrong blend shows up as a difference.
// The pitch is in bytes, hence the division by 4 to step rows of 32-bit pixels.
void paint_under(SoftwareTarget& t) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      static_cast<std::uint32_t*>(t.surf->pixels)[y * t.surf->pitch / 4 + x] =
          std::uint32_t((x * 7 + y * 3) & 255) << 24 | std::uint32_t(x & 255) << 16 |
          std::uint32_t((x + y) & 255) << 8 | std::uint32_t((y * 5) & 255);
}

struct Case {
  std::string name;
  SDL_Rect src;  // of the texels
  int w, h, flip;
  SDL_Rect part;  // of the scaled picture
  // Where the whole scaled picture's corner goes, not the part's. A part at 37,21 of a picture at
  // -10,5 is therefore copied to 27,26.
  int x, y;
  SDL_Color mod;
  SDL_BlendMode mode;
  std::optional<SDL_Rect> clip = std::nullopt;
  std::optional<SDL_Rect> over = std::nullopt;   // an opaque fill drawn after it
  std::optional<SDL_Rect> under = std::nullopt;  // and one before it
};

TEST(ScaledTexels, LeaveWhatTheirMadeCopyLeaves) {
  constexpr SDL_Color kWhite{255, 255, 255, 255};
  constexpr auto kBlend = SDL_BLENDMODE_BLEND, kNone = SDL_BLENDMODE_NONE;
  const TexturePixels pic = texels(96, 64);
  // The sizes are mostly not whole multiples: 32 texels over 103 pixels gives some texels 3 pixels
  // and others 4, where a rounding difference would show. The picture at -61,-47 keeps only its
  // columns from 61 and rows from 47.
  const std::vector<Case> cases = {
      {"magnified, whole", {0, 0, 32, 32}, 103, 104, 0, {0, 0, 103, 104}, 20, 30, kWhite, kBlend},
      {"mirrored both ways", {40, 8, 32, 32}, 103, 104, 3, {0, 0, 103, 104}, 20, 30, kWhite, kBlend},
      {"mirrored across", {40, 8, 30, 20}, 97, 61, SDL_FLIP_HORIZONTAL, {0, 0, 97, 61}, 5, 150, kWhite, kBlend},
      {"colour and alpha modulated", {8, 8, 24, 24}, 77, 80, 0, {0, 0, 77, 80}, 40, 40, {200, 90, 30, 170}, kBlend},
      {"unblended", {8, 8, 24, 24}, 77, 80, 0, {0, 0, 77, 80}, 40, 40, kWhite, kNone},
      {"unblended, modulated", {8, 8, 24, 24}, 77, 80, 2, {0, 0, 77, 80}, 40, 40, {90, 180, 255, 128}, kNone},
      {"a part of it", {0, 0, 96, 64}, 300, 200, 0, {37, 21, 150, 90}, -10, 5, kWhite, kBlend},
      {"past the left and top edges", {0, 0, 40, 40}, 160, 160, 1, {0, 0, 160, 160}, -61, -47, kWhite, kBlend},
      {"past the right and bottom edges", {0, 0, 40, 40}, 160, 160, 0, {0, 0, 160, 160}, 250, 170, kWhite, kBlend},
      {"inside a clip", {0, 0, 40, 40}, 160, 160, 0, {0, 0, 160, 160}, 30, 20, kWhite, kBlend, SDL_Rect{61, 43, 77, 50}},
      {"partly hidden by a later fill", {0, 0, 40, 40}, 160, 160, 0, {0, 0, 160, 160}, 30, 20, kWhite, kNone,
       std::nullopt, SDL_Rect{50, 41, 90, 60}},
      {"unblended over an earlier fill", {0, 0, 40, 40}, 160, 160, 0, {0, 0, 160, 160}, 30, 20, kWhite, kNone,
       std::nullopt, std::nullopt, SDL_Rect{10, 10, 200, 150}},
      {"shrunk", {0, 0, 96, 64}, 41, 30, 3, {0, 0, 41, 30}, 100, 100, kWhite, kBlend},
      {"one texel blown up", {17, 5, 1, 1}, 13, 9, 0, {0, 0, 13, 9}, 7, 3, {255, 255, 255, 200}, kBlend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexturePixels made;
    made.w = c.w, made.h = c.h;
    made.px.assign(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h), 0);
    ASSERT_TRUE(scale_nearest(pic, c.src, c.w, c.h, c.flip, made));
    std::vector<int> cols, rows;
    // Uses the same arguments as the made copy. The sizes are checked next because copy_scaled
    // gets bare pointers, without lengths.
    ASSERT_TRUE(nearest_texels(pic, c.src, c.w, c.h, c.flip, cols, rows));
    ASSERT_EQ(cols.size(), static_cast<std::size_t>(c.w));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.h));
    SoftwareTarget copied(kW, kH), straight(kW, kH);
    ASSERT_NE(copied.ren, nullptr);
    ASSERT_NE(straight.ren, nullptr);
    for (SoftwareTarget* t : {&copied, &straight}) {
      paint_under(*t);
      DrawQueue q(t->ren);
      q.set_surface(t->surf);
      q.begin(kW, kH, true, true);
      if (c.clip) q.clip(&*c.clip);
      if (c.under) q.fill(*c.under, {10, 200, 30, 255}, kNone);
      // The queue is handed pointers to made, cols and rows before send, so all three are declared
      // outside this loop and outlive it.
      if (t == &copied)
        q.copy(nullptr, c.part, c.x + c.part.x, c.y + c.part.y, c.mod, c.mode, &made);
      else
        EXPECT_TRUE(q.copy_scaled(pic, cols.data(), rows.data(), c.part, c.x, c.y, c.mod, c.mode));
      if (c.over) q.fill(*c.over, {200, 20, 90, 255}, kNone);
      q.send();
    }
    const std::vector<Uint32> want = copied.pixels(), got = straight.pixels();
    std::size_t differ = 0, first = 0;
    // The increment inside the condition keeps only the first mismatch. Index 650 is reported as
    // 10,2, since 650 % 320 is 10 and 650 / 320 is 2.
    for (std::size_t k = 0; k < want.size(); ++k)
      if (want[k] != got[k] && differ++ == 0) first = k;
    EXPECT_EQ(differ, 0u) << "first at " << first % kW << "," << first / kW << ": copied " << std::hex << want[first]
                          << ", straight " << got[first];
  }
}

// Only a frame copied by us, straight into its known pixels, can take them;
// any other leaves the draw to the caller's own way.
TEST(ScaledTexels, AreRefusedWhereTheFrameIsNotCopiedByUs) {
  const TexturePixels pic = texels(8, 8);
  std::vector<int> cols, rows;
  ASSERT_TRUE(nearest_texels(pic, {0, 0, 8, 8}, 24, 24, 0, cols, rows));
  SoftwareTarget t(kW, kH);
  ASSERT_NE(t.ren, nullptr);
  paint_under(t);
  const std::vector<Uint32> before = t.pixels();
  DrawQueue q(t.ren);
  q.set_surface(t.surf);
  q.begin(kW, kH, true, false);
  EXPECT_FALSE(q.copy_scaled(pic, cols.data(), rows.data(), {0, 0, 24, 24}, 10, 10, {255, 255, 255, 255},
                             SDL_BLENDMODE_BLEND));
  q.begin(kW, kH, true, true);
  EXPECT_FALSE(q.copy_scaled(pic, cols.data(), rows.data(), {0, 0, 24, 24}, 10, 10, {255, 255, 255, 255},
                             SDL_BLENDMODE_ADD));
  // Comparing after send also catches a draw that was reported as refused but queued all the same.
  q.send();
  EXPECT_EQ(t.pixels(), before);
}

}  // namespace
}  // namespace wb
