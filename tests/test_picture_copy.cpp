// A picture turned or scaled by the filtered copier lands on the same
// pixels in the same colours however much of it is drawn at once: drawn
// whole, where the inside of each row goes several pixels at a time, or
// in strips a pixel or a few wide, where it goes one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/raster/picture_copy.h"
#include "tests/processor_lanes.h"

namespace wb {
namespace {

constexpr int kW = 160, kH = 120;
constexpr int kPw = 9, kPh = 7;

std::vector<std::uint32_t> draw(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod, int strip) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  for (int x0 = 0; x0 < kW; x0 += strip) {
    PixelTarget to{px.data(), kW, x0, 0, std::min(kW, x0 + strip), kH};
    draw_picture(to, pic, at, mod);
  }
  return px;
}

// A small picture of every colour, opaque but for a see-through corner
// and a half-clear column.
std::shared_ptr<const PmPicture> test_picture() {
  std::mt19937 rng(3);
  std::vector<std::uint32_t> argb(kPw * kPh);
  for (int y = 0; y < kPh; ++y)
    for (int x = 0; x < kPw; ++x) {
      const std::uint32_t a = x == 0 && y == 0 ? 0 : x == 5 ? 128 : 255;
      argb[static_cast<std::size_t>(y * kPw + x)] = a << 24 | (rng() & 0xFFFFFFu);
    }
  return PmPicture::from_argb(argb.data(), kPw, kPh, kPw);
}

struct Case {
  const char* what;
  double scale, degrees, x, y;
  std::uint32_t mod;
};
const Case kCases[] = {
    {"shown larger, upright", 11.3, 0, 20.3, 10.6, 0xFFFFFFFFu},
    {"shown larger, turned a little", 10.1, 17, 60.7, 5.2, 0xFFFFFFFFu},
    {"shown larger, turned past a half", 9.4, 203, 120.1, 100.9, 0xFFFFFFFFu},
    {"shown larger, tinted and see-through", 10.7, 31, 55.5, 12.25, 0x9080C0FFu},
    {"shown smaller, turned", 0.6, 58, 70.2, 50.8, 0xFFFFFFFFu},
};

PlacedQuad placed(const Case& c) {
  const double r = c.degrees * 3.14159265358979 / 180, cs = std::cos(r) * c.scale, sn = std::sin(r) * c.scale;
  auto corner = [&](double u, double v) { return Point{c.x + u * cs - v * sn, c.y + u * sn + v * cs}; };
  return place_quad({corner(0, 0), corner(kPw, 0), corner(kPw, kPh), corner(0, kPh)});
}

TEST(PictureCopy, LandsTheSameDrawnWholeOrInStrips) {
  const auto pic = test_picture();
  for (const Case& c : kCases) {
    const PlacedQuad at = placed(c);
    ASSERT_GT(at.w, 0) << c.what;
    const std::vector<std::uint32_t> whole = draw(*pic, at, c.mod, kW);
    for (int strip : {1, 2, 3, 7}) EXPECT_EQ(draw(*pic, at, c.mod, strip), whole) << c.what << ", strips " << strip;
  }
}

// Its pixels made once and laid down later (as a picture kept from frame
// to frame is) land as drawing it anew does, whole or cut by a clip, its
// see-through column and soft edges blended alike.
TEST(PictureCopy, KeptPixelsLandAsTheDrawnPicture) {
  const auto pic = test_picture();
  for (const Case& c : kCases) {
    const PlacedQuad at = placed(c);
    const PmPixels kept = picture_pixels(*pic, at, c.mod);
    // Drawn below row 3; above it, the background alone (a modulation of
    // alpha 0 draws nothing).
    const std::vector<std::uint32_t> under = draw(*pic, at, 0, kW);
    std::vector<std::uint32_t> want = draw(*pic, at, c.mod, kW);
    std::copy_n(under.begin(), 3 * kW, want.begin());
    for (int strip : {kW, 1, 5, 37}) {
      std::vector<std::uint32_t> px = under;
      for (int x0 = 0; x0 < kW; x0 += strip)
        composite({px.data(), kW, x0, 3, std::min(kW, x0 + strip), kH}, kept, at.x, at.y);
      EXPECT_EQ(px, want) << c.what << ", strips " << strip;
    }
  }
}

// Made a part at a time into pixels that hold only part of its box (as a
// kept picture partly off screen is, grown as more of it shows), each
// pixel is the whole copy's, and laid down over that part it lands as the
// whole copy does.
TEST(PictureCopy, KeptPixelsMadeInPartsAreTheWholeCopys) {
  const auto pic = test_picture();
  for (const Case& c : kCases) {
    const PlacedQuad at = placed(c);
    const PmPixels whole = picture_pixels(*pic, at, c.mod);
    // The part held: all the box, its right half, a window inside it.
    const int parts[][4] = {{0, 0, at.w, at.h}, {at.w / 2, 0, at.w, at.h}, {at.w / 5, at.h / 3, at.w * 3 / 4, at.h * 4 / 5}};
    for (const auto& part : parts) {
      const int ox = part[0], oy = part[1], w = part[2] - ox, h = part[3] - oy;
      // Drawn as pieces cut at a point inside it, one of them a column wide.
      PmPixels made = picture_pixels_none(w, h);
      const int cx = ox + w / 3, cy = oy + h / 2;
      picture_pixels_part(made, ox, oy, *pic, at, c.mod, ox, oy, cx, cy);
      picture_pixels_part(made, ox, oy, *pic, at, c.mod, cx, oy, part[2], cy);
      picture_pixels_part(made, ox, oy, *pic, at, c.mod, ox, cy, cx, part[3]);
      picture_pixels_part(made, ox, oy, *pic, at, c.mod, cx, cy, cx + 1, part[3]);
      picture_pixels_part(made, ox, oy, *pic, at, c.mod, cx + 1, cy, part[2], part[3]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(made.px[static_cast<std::size_t>(y * w + x)],
                    whole.px[static_cast<std::size_t>((oy + y) * at.w + ox + x)])
              << c.what << ", part from " << ox << "," << oy << ", pixel " << x << "," << y;
      const std::vector<std::uint32_t> under = draw(*pic, at, 0, kW);
      std::vector<std::uint32_t> want = under, got = under;
      const PixelTarget clip{nullptr, kW, std::max(0, at.x + ox), std::max(0, at.y + oy), std::min(kW, at.x + part[2]),
                             std::min(kH, at.y + part[3])};
      PixelTarget to = clip;
      to.px = want.data();
      composite(to, whole, at.x, at.y);
      to.px = got.data();
      composite(to, made, at.x + ox, at.y + oy);
      EXPECT_EQ(got, want) << c.what << ", part from " << ox << "," << oy;
    }
  }
}

// Drawn in the processor's wide lanes, a picture lands on the very pixels,
// in the very colours, the plain way gives: turned any way, quarter turns and
// mirror images among them, shown larger and smaller, thinner than a
// pixel, tinted and faded, cut by the target's edges, from pictures a texel
// wide or high up; white pictures faded toward their edges (as particles
// are) among them.
TEST(PictureCopy, WideLanesDrawAsThePlainWay) {
  if (!test::processor_has_avx2()) GTEST_SKIP() << "this processor has no 256-bit lanes (AVX2)";
  std::mt19937 rng(11);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const std::uint32_t mods[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0x8C593F66u, 0xFF264019u, 0x01FFFFFFu, 0xFFFF0000u};
  const double quarter[] = {0, 90, 180, 270};
  int drawn = 0;
  for (int i = 0; i < 900; ++i) {
    const int pw = i % 7 == 0 ? 1 : 1 + static_cast<int>(rng() % 40), ph = i % 11 == 0 ? 1 : 1 + static_cast<int>(rng() % 40);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(pw) * ph);
    const bool white = i % 3 == 2;
    for (std::uint32_t& p : argb) {
      const std::uint32_t pick = rng() % 4;
      p = (pick == 0 ? 0u : pick == 1 ? 255u : rng() % 256) << 24 | (white ? 0xFFFFFFu : rng() & 0xFFFFFFu);
    }
    const auto pic = PmPicture::from_argb(argb.data(), pw, ph, pw);
    const double scale = i % 5 == 0 ? uni(0.05, 0.9) : uni(0.5, 12);
    const double degrees = i % 3 == 0 ? quarter[rng() % 4] : uni(0, 360);
    const double r = degrees * 3.14159265358979 / 180, cs = std::cos(r) * scale, sn = std::sin(r) * scale;
    const double sx = i % 4 == 0 ? -1 : 1, sy = i % 9 == 0 ? uni(0.02, 0.3) : 1;  // mirrored; squashed thin
    const double x = uni(-20, kW), y = uni(-20, kH);
    auto corner = [&](double u, double v) { return Point{x + sx * u * cs - sy * v * sn, y + sx * u * sn + sy * v * cs}; };
    const PlacedQuad at = place_quad({corner(0, 0), corner(pw, 0), corner(pw, ph), corner(0, ph)});
    const std::uint32_t mod = mods[rng() % std::size(mods)];
    std::vector<std::uint32_t> under(static_cast<std::size_t>(kW) * kH);
    for (std::uint32_t& p : under) p = (rng() % 3 == 0 ? rng() % 256 : 255u) << 24 | (rng() & 0xFFFFFFu);
    // Premultiplied, as a frame holds its pixels.
    for (std::uint32_t& p : under) {
      const std::uint32_t a = p >> 24;
      auto ch = [a](std::uint32_t c) { return c * a / 255; };
      p = a << 24 | ch(p >> 16 & 255) << 16 | ch(p >> 8 & 255) << 8 | ch(p & 255);
    }
    const int cx0 = static_cast<int>(rng() % 40), cy0 = static_cast<int>(rng() % 30);
    const PixelTarget clip{nullptr, kW, cx0, cy0, kW - static_cast<int>(rng() % 40), kH - static_cast<int>(rng() % 30)};
    std::vector<std::uint32_t> plain = under;
    draw_picture({plain.data(), kW, clip.x0, clip.y0, clip.x1, clip.y1}, *pic, at, mod, PictureLanes::Plain);
    drawn += plain != under;
    const PmPixels alone = picture_pixels(*pic, at, mod, PictureLanes::Plain);
    std::vector<std::uint32_t> wide = under;
    draw_picture({wide.data(), kW, clip.x0, clip.y0, clip.x1, clip.y1}, *pic, at, mod, PictureLanes::Widest);
    ASSERT_EQ(wide, plain) << "case " << i << ": " << pw << "x" << ph << " at " << scale << " turned " << degrees;
    ASSERT_EQ(picture_pixels(*pic, at, mod, PictureLanes::Widest).px, alone.px) << "case " << i;
  }
  EXPECT_GT(drawn, 450);  // most cases draw something to compare
}

// The lanes tint each channel by one multiply, which must give what the
// plain way's division gives for every tint a channel can take, grey
// pictures (as a smoke trail's puffs) and coloured ones alike.
TEST(PictureCopy, WideLanesTintAsThePlainWayAtEveryChannelValue) {
  if (!test::processor_has_avx2()) GTEST_SKIP() << "this processor has no 256-bit lanes (AVX2)";
  constexpr int kSide = 24;
  std::vector<std::uint32_t> grey(kSide * kSide), colour(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const std::uint32_t g = static_cast<std::uint32_t>(i * 255 / (kSide * kSide - 1));
    grey[static_cast<std::size_t>(i)] = g << 24 | 0xFFFFFFu;
    colour[static_cast<std::size_t>(i)] = (255 - g) << 24 | g << 16 | (i * 37 & 255) << 8 | (255 - (i * 11 & 255));
  }
  const auto grey_pic = PmPicture::from_argb(grey.data(), kSide, kSide, kSide);
  const auto colour_pic = PmPicture::from_argb(colour.data(), kSide, kSide, kSide);
  ASSERT_FALSE(grey_pic->levels[0].quads.empty());  // drawn the grey way
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < under.size(); ++i)
    under[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  for (std::uint32_t t = 0; t < 256; ++t) {
    const std::uint32_t a = t % 2 ? 255 : 128 + t / 2;  // faded, and not
    const std::uint32_t mod = a << 24 | t << 16 | (255 - t) << 8 | (t * 7 & 255);
    const Case c{"tinted", 3.1 + t % 5 * 0.37, 11.0 + t, 40.3 + t % 7, 20.6 + t % 3, mod};
    const double r = c.degrees * 3.14159265358979 / 180, cs = std::cos(r) * c.scale, sn = std::sin(r) * c.scale;
    auto corner = [&](double u, double v) { return Point{c.x + u * cs - v * sn, c.y + u * sn + v * cs}; };
    const PlacedQuad at = place_quad({corner(0, 0), corner(kSide, 0), corner(kSide, kSide), corner(0, kSide)});
    for (const PmPicture* pic : {grey_pic.get(), colour_pic.get()}) {
      std::vector<std::uint32_t> plain = under, wide = under;
      draw_picture({plain.data(), kW, 0, 0, kW, kH}, *pic, at, mod, PictureLanes::Plain);
      draw_picture({wide.data(), kW, 0, 0, kW, kH}, *pic, at, mod, PictureLanes::Widest);
      ASSERT_NE(plain, under) << "tint " << t;
      ASSERT_EQ(wide, plain) << "tint " << t << (pic == grey_pic.get() ? ", grey" : ", coloured");
    }
  }
}
}  // namespace
}  // namespace wb
