// A part of a texture's pixels scaled to another size, nearest texel, as
// SDL's software renderer scales a copy (to the bit): made so by us it
// costs a pass over the pixels, where SDL, drawing into a texture of its
// own and read back, costs many.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "engine/raster/upright_copy.h"

namespace wb {

// The texels `src` (inside `from`) scaled to w by h into the first w
// columns of `to` (`to.w` at least w, `to.h` h), mirrored by
// SDL_RendererFlip bits; its other columns are left as they are. Each
// pixel takes the texel under its centre as SDL finds it: 16.16 fixed
// point steps of src.w / w texels from half a step in. False, with
// nothing done, when `src` does not lie inside `from` or a size is none.
// With `same_as_above`, it is given h flags: whether each row took the
// texel row of the row above it (so holds the same pixels).
bool scale_nearest(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, TexturePixels& to,
                   std::vector<std::uint8_t>* same_as_above = nullptr);

// Columns [x0, x1) of that copy alone, into the first x1 - x0 columns of
// `to` (`to.w` at least that many): each pixel exactly as the whole copy
// has it, so a large picture can be made a part at a time, as it shows.
// False, with nothing done, as above or when the columns are none or
// reach outside [0, w).
bool scale_nearest_columns(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, int x0, int x1,
                           TexturePixels& to, std::vector<std::uint8_t>* same_as_above = nullptr);

// The texel of each pixel of that copy, without making it: `cols` gets
// w texel columns (x in `from`), `rows` h texel rows (y), so pixel (x, y)
// of the copy is texel (cols[x], rows[y]). A picture magnified many times
// is drawn from its own few texels so, not from a copy many times its
// size. False, with nothing done, as scale_nearest() is.
bool nearest_texels(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, std::vector<int>& cols,
                    std::vector<int>& rows);

}  // namespace wb
