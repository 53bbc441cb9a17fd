#include "engine/raster/quarter_turn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wb {

QuarterTurn quarter_turn(int w, int h) {
  QuarterTurn q;
  // The turned box, with room for SDL's rounding on every side.
  const double rad = 90 * 3.14159265358979323846 / 180;
  const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
  q.tw = static_cast<int>(std::ceil(w * c + h * s)) + 4, q.th = static_cast<int>(std::ceil(w * s + h * c)) + 4;
  q.origin = {(q.tw - w) / 2, (q.th - h) / 2};
  // Its pixel centres turned about the picture's centre by SDL's own sums
  // (their least, rounded down).
  const double sdl_rad = 90 * (3.14159265358979323846 / 180.0), sn = std::sin(sdl_rad), cs = std::cos(sdl_rad);
  const double cx = static_cast<double>(static_cast<float>(w) / 2.0f), cy = static_cast<double>(static_cast<float>(h) / 2.0f);
  double least_x = 0, least_y = 0;
  bool any = false;
  for (const double px : {0.5 - cx, w - 0.5 - cx})
    for (const double py : {0.5 - cy, h - 0.5 - cy}) {
      const double x = px * cs - py * sn, y = px * sn + py * cs;
      least_x = any ? std::min(least_x, x) : x, least_y = any ? std::min(least_y, y) : y;
      any = true;
    }
  q.x0 = q.origin.x + static_cast<int>(std::floor(least_x + cx));
  q.y0 = q.origin.y + static_cast<int>(std::floor(least_y + cy));
  return q;
}

bool turn_scaled_part(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, const SDL_Rect& part,
                      TexturePixels& to) {
  if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > from.w ||
      src.y + src.h > from.h || part.w <= 0 || part.h <= 0 ||
      from.px.size() != static_cast<std::size_t>(from.w) * static_cast<std::size_t>(from.h))
    return false;
  const QuarterTurn q = quarter_turn(w, h);
  if (part.x < 0 || part.y < 0 || part.x + part.w > q.tw || part.y + part.h > q.th) return false;
  to.w = part.w, to.h = part.h, to.converted = false;
  to.px.assign(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h), 0);
  // Scaled as scale_nearest() scales: 16.16 fixed point steps from half a step in.
  const std::uint64_t step_x = (std::uint64_t{static_cast<std::uint32_t>(src.w)} << 16) / static_cast<std::uint32_t>(w);
  const std::uint64_t step_y = (std::uint64_t{static_cast<std::uint32_t>(src.h)} << 16) / static_cast<std::uint32_t>(h);
  auto texel_column = [&](int x) {  // of the scaled picture's column x
    const int sx = flip & SDL_FLIP_HORIZONTAL ? w - 1 - x : x;
    return src.x + static_cast<int>((step_x / 2 + step_x * static_cast<std::uint64_t>(sx)) >> 16);
  };
  auto texel_row = [&](int y) {  // of the scaled picture's row y
    const int sy = flip & SDL_FLIP_VERTICAL ? h - 1 - y : y;
    return src.y + static_cast<int>((step_y / 2 + step_y * static_cast<std::uint64_t>(sy)) >> 16);
  };
  // The turned picture's columns X take the scaled picture's rows h - 1 -
  // (X - x0), its rows Y the scaled picture's columns Y - y0.
  const int cx0 = std::max(part.x, q.x0), cx1 = std::min(part.x + part.w, q.x0 + h);
  const int ry0 = std::max(part.y, q.y0), ry1 = std::min(part.y + part.h, q.y0 + w);
  if (cx1 <= cx0 || ry1 <= ry0) return true;
  std::vector<std::ptrdiff_t> row_at(static_cast<std::size_t>(cx1 - cx0));  // texel row offsets along a row
  for (int X = cx0; X < cx1; ++X)
    row_at[static_cast<std::size_t>(X - cx0)] = static_cast<std::ptrdiff_t>(texel_row(h - 1 - (X - q.x0))) * from.w;
  // Grown wider, rows take the texel column of the row before: copied whole.
  int last_column = -1;
  const std::uint32_t* last_out = nullptr;
  const std::size_t n = static_cast<std::size_t>(cx1 - cx0);
  for (int Y = ry0; Y < ry1; ++Y) {
    const int column = texel_column(Y - q.y0);
    std::uint32_t* out = to.px.data() + static_cast<std::ptrdiff_t>(Y - part.y) * part.w + (cx0 - part.x);
    if (column == last_column) {
      std::copy_n(last_out, n, out);
    } else {
      const std::uint32_t* texels = from.px.data() + column;
      for (std::size_t i = 0; i < n; ++i) out[i] = texels[row_at[i]];
    }
    last_column = column, last_out = out;
  }
  return true;
}

}  // namespace wb
