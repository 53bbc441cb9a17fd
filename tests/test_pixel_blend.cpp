// Runs of pixels blended (or filled) eight or four at a time (the last few of eight
// through a mask) give what one pixel at a time gives, and leave the
// pixels either side alone, whatever the run's length and wherever it starts, for
// see-through, opaque and partly covered sources alike, premultiplied or
// straight.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/raster/pixel_blend.h"

namespace wb {
namespace {

// A premultiplied pixel: no channel above its alpha. Some wholly see-through
// and some opaque, in runs, as pictures have them.
std::uint32_t premultiplied(std::mt19937& rng) {
  const std::uint32_t kind = rng() % 4;
  if (kind == 0) return 0;
  const std::uint32_t a = kind == 1 ? 255 : rng() % 256;
  auto ch = [&] { return a == 0 ? 0u : static_cast<std::uint32_t>(rng() % (a + 1)); };
  return a << 24 | ch() << 16 | ch() << 8 | ch();
}

TEST(PixelBlend, RunsMatchOnePixelAtATime) {
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    const int n = static_cast<int>(rng() % 40), start = static_cast<int>(rng() % 4);
    // Pixels after the run too, which must stay as they are.
    std::vector<std::uint32_t> s(static_cast<std::size_t>(start + n + 9)), d(s.size());
    for (auto& p : s) p = premultiplied(rng);
    for (auto& p : d) p = rng() % 2 ? rng() | 0xFF000000u : premultiplied(rng);
    std::vector<std::uint32_t> want = d, got = d;
    for (int i = start; i < start + n; ++i) want[static_cast<std::size_t>(i)] = over(s[i], d[i]);
    over_each(got.data() + start, s.data() + start, n);
    EXPECT_EQ(got, want) << "over_each, round " << round << ", " << n << " from " << start;

    const std::uint32_t one = premultiplied(rng);
    want = d, got = d;
    for (int i = start; i < start + n; ++i) want[static_cast<std::size_t>(i)] = over(one, d[i]);
    over_all(got.data() + start, one, n);
    EXPECT_EQ(got, want) << "over_all, round " << round << ", " << n << " from " << start << " of " << std::hex << one;

    // A straight colour, any alpha.
    const std::uint32_t straight = static_cast<std::uint32_t>(rng());
    want = d, got = d;
    for (int i = start; i < start + n; ++i) want[static_cast<std::size_t>(i)] = blend_straight(straight, d[i]);
    blend_straight_all(got.data() + start, straight, n);
    EXPECT_EQ(got, want) << "blend_straight_all, round " << round << ", " << n << " from " << start << " of "
                         << std::hex << straight;

    // The same colour written over the run, whatever its alpha.
    want = d, got = d;
    for (int i = start; i < start + n; ++i) want[static_cast<std::size_t>(i)] = straight;
    fill_all(got.data() + start, straight, n);
    EXPECT_EQ(got, want) << "fill_all, round " << round << ", " << n << " from " << start;
  }
}

TEST(PixelBlend, OverKeepsOpaqueAndSeeThroughExact) {
  struct Case {
    std::uint32_t s, d, want;
  } cases[] = {
      {0x00000000u, 0xFF123456u, 0xFF123456u},  // nothing over anything
      {0xFF654321u, 0xFF123456u, 0xFF654321u},  // opaque hides what is under it
      {0x80402010u, 0xFF000000u, 0xFF402010u},  // half over black stays opaque
      {0x80404040u, 0xFFFFFFFFu, 0xFFBFBFBFu},  // half grey over white
      {0x80404040u, 0x00000000u, 0x80404040u},  // over nothing it stays itself
  };
  for (const Case& c : cases) EXPECT_EQ(over(c.s, c.d), c.want) << std::hex << c.s << " over " << c.d;
}

}  // namespace
}  // namespace wb
