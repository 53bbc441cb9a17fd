/*
 * Resizes a rectangle of texels to w by h pixels by picking the nearest texel, optionally
 * mirrored. Source columns are worked out once into a table, then each row is either picked
 * through it or copied from the previous output row when both come from the same texel row. Bad
 * sizes or mismatched buffers return false before anything is written.
 */
#include "engine/nearest_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wb {

bool scale_nearest(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, TexturePixels& to,
                   std::vector<std::uint8_t>* same_as_above) {
  if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > from.w ||
      src.y + src.h > from.h || to.w < w || to.h != h ||
      from.px.size() != static_cast<std::size_t>(from.w) * static_cast<std::size_t>(from.h) ||
      to.px.size() != static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h))
    return false;
  // 16.16 fixed point, sampled half a step in. From 2 texels to 4 pixels the step is 32768, and x
  // of 0 to 3 gives columns 0, 0, 1, 1.
  const std::uint64_t step_x = (std::uint64_t{static_cast<std::uint32_t>(src.w)} << 16) / static_cast<std::uint32_t>(w);
  const std::uint64_t step_y = (std::uint64_t{static_cast<std::uint32_t>(src.h)} << 16) / static_cast<std::uint32_t>(h);
  // The texel column of each pixel column, mirrored as asked.
  std::vector<int> column(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    const int at = src.x + static_cast<int>((step_x / 2 + step_x * static_cast<std::uint64_t>(x)) >> 16);
    column[static_cast<std::size_t>(flip & SDL_FLIP_HORIZONTAL ? w - 1 - x : x)] = at;
  }
  if (same_as_above) same_as_above->assign(static_cast<std::size_t>(h), 0);
  // Grown taller, rows take the texel row of the row before: copied whole.
  int last_ty = -1, last_oy = -1;
  const std::uint32_t* last_out = nullptr;
  for (int y = 0; y < h; ++y) {
    const int ty = src.y + static_cast<int>((step_y / 2 + step_y * static_cast<std::uint64_t>(y)) >> 16);
    const std::uint32_t* row = from.px.data() + static_cast<std::ptrdiff_t>(ty) * from.w;
    const int oy = flip & SDL_FLIP_VERTICAL ? h - 1 - y : y;
    std::uint32_t* out = to.px.data() + static_cast<std::ptrdiff_t>(oy) * to.w;
    if (ty == last_ty) {
      std::copy_n(last_out, w, out);
      // Flipped vertically, rows are written bottom up, so the mark goes to the lower of the two,
      // the larger index.
      if (same_as_above) (*same_as_above)[static_cast<std::size_t>(std::max(oy, last_oy))] = 1;
    } else {
      for (int x = 0; x < w; ++x) out[x] = row[column[static_cast<std::size_t>(x)]];
    }
    last_ty = ty, last_out = out, last_oy = oy;
  }
  return true;
}

}  // namespace wb
