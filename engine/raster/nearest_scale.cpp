#include "engine/raster/nearest_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wb {

bool scale_nearest(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, TexturePixels& to,
                   std::vector<std::uint8_t>* same_as_above) {
  return scale_nearest_columns(from, src, w, h, flip, 0, w, to, same_as_above);
}

namespace {

bool inside(const TexturePixels& from, const SDL_Rect& src, int w, int h) {
  return w > 0 && h > 0 && src.w > 0 && src.h > 0 && src.x >= 0 && src.y >= 0 && src.x + src.w <= from.w &&
         src.y + src.h <= from.h &&
         from.px.size() == static_cast<std::size_t>(from.w) * static_cast<std::size_t>(from.h);
}

// 16.16 fixed point steps of `texels` / `size`.
std::uint64_t step_of(int texels, int size) {
  return (std::uint64_t{static_cast<std::uint32_t>(texels)} << 16) / static_cast<std::uint32_t>(size);
}

// The texel of step `i` from `first`: half a step in, then whole steps.
int texel_at(int first, std::uint64_t step, int i) {
  return first + static_cast<int>((step / 2 + step * static_cast<std::uint64_t>(i)) >> 16);
}

}  // namespace

bool nearest_texels(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, std::vector<int>& cols,
                    std::vector<int>& rows) {
  if (!inside(from, src, w, h)) return false;
  const std::uint64_t step_x = step_of(src.w, w), step_y = step_of(src.h, h);
  cols.resize(static_cast<std::size_t>(w));
  rows.resize(static_cast<std::size_t>(h));
  // Mirrored, pixel c takes the texel of step w - 1 - c, as the copy does.
  for (int c = 0; c < w; ++c)
    cols[static_cast<std::size_t>(c)] = texel_at(src.x, step_x, flip & SDL_FLIP_HORIZONTAL ? w - 1 - c : c);
  for (int r = 0; r < h; ++r)
    rows[static_cast<std::size_t>(r)] = texel_at(src.y, step_y, flip & SDL_FLIP_VERTICAL ? h - 1 - r : r);
  return true;
}

bool scale_nearest_columns(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, int x0, int x1,
                           TexturePixels& to, std::vector<std::uint8_t>* same_as_above) {
  if (!inside(from, src, w, h) || x0 < 0 || x1 > w || x0 >= x1 || to.w < x1 - x0 || to.h != h ||
      to.px.size() != static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h))
    return false;
  const std::uint64_t step_x = step_of(src.w, w), step_y = step_of(src.h, h);
  // The texel column of each pixel column asked for, mirrored as asked:
  // column c of the whole copy takes the texel of step c, or of step
  // w - 1 - c mirrored.
  const int n = x1 - x0;
  std::vector<int> column(static_cast<std::size_t>(n));
  for (int c = x0; c < x1; ++c)
    column[static_cast<std::size_t>(c - x0)] = texel_at(src.x, step_x, flip & SDL_FLIP_HORIZONTAL ? w - 1 - c : c);
  if (same_as_above) same_as_above->assign(static_cast<std::size_t>(h), 0);
  // Grown taller, rows take the texel row of the row before: copied whole.
  int last_ty = -1, last_oy = -1;
  const std::uint32_t* last_out = nullptr;
  for (int y = 0; y < h; ++y) {
    const int ty = texel_at(src.y, step_y, y);
    const std::uint32_t* row = from.px.data() + static_cast<std::ptrdiff_t>(ty) * from.w;
    const int oy = flip & SDL_FLIP_VERTICAL ? h - 1 - y : y;
    std::uint32_t* out = to.px.data() + static_cast<std::ptrdiff_t>(oy) * to.w;
    if (ty == last_ty) {
      std::copy_n(last_out, n, out);
      if (same_as_above) (*same_as_above)[static_cast<std::size_t>(std::max(oy, last_oy))] = 1;
    } else {
      for (int x = 0; x < n; ++x) out[x] = row[column[static_cast<std::size_t>(x)]];
    }
    last_ty = ty, last_out = out, last_oy = oy;
  }
  return true;
}

}  // namespace wb
