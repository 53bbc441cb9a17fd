// The rasteriser draws in the lanes the processor has: its choice, and the
// way a picture is drawn, are held to what the processor itself says. The
// wide paths' tests compare them with the plain ones pixel for pixel, which
// two plain ways would pass as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/raster/picture_copy.h"
#include "engine/raster/lanes.h"
#include "tests/processor_lanes.h"

namespace wb {
namespace {

TEST(RasterLanes, APictureIsDrawnInTheLanesTheProcessorHas) {
  const bool avx2 = test::processor_has_avx2();
  EXPECT_EQ(has_wide_lanes(), avx2) << "the rasteriser's choice differs from the processor's own word";
  std::vector<std::uint32_t> argb(12 * 10, 0xFF336699u);
  const auto pic = PmPicture::from_argb(argb.data(), 12, 10, 12);
  const PlacedQuad at = place_quad({Point{5.3, 4.1}, Point{40.2, 9.7}, Point{35.1, 41.6}, Point{0.2, 36.0}});
  std::vector<std::uint32_t> px(64 * 64, 0xFF000000u);
  const PixelTarget to{px.data(), 64, 0, 0, 64, 64};
  EXPECT_EQ(draw_picture(to, *pic, at, 0xFFFFFFFFu), avx2 ? PictureLanes::Widest : PictureLanes::Plain);
  EXPECT_EQ(draw_picture(to, *pic, at, 0x80FF8040u, PictureLanes::Widest),
            avx2 ? PictureLanes::Widest : PictureLanes::Plain);
  EXPECT_EQ(draw_picture(to, *pic, at, 0xFFFFFFFFu, PictureLanes::Plain), PictureLanes::Plain);
  if (!avx2) GTEST_SKIP() << "this processor has no 256-bit lanes (AVX2): only the plain ways were drawn";
}

}  // namespace
}  // namespace wb
