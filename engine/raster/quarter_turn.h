// A picture turned a quarter clockwise without filtering, as SDL's software
// renderer turns a copy: every pixel moves whole, each column of the
// picture becoming a row, its first row the last column, inside a box with
// room for SDL's rounding on every side.
#pragma once

#include <SDL2/SDL.h>

#include "engine/raster/upright_copy.h"

namespace wb {

// Where a w by h picture lies, turned a quarter, in the box SDL turns it
// into: the box is tw by th, the unturned picture's top left corner lies at
// `origin` in it (as SDL is asked to copy it there), and the turned picture
// (h wide, w high) has its top left at (x0, y0).
struct QuarterTurn {
  int tw = 0, th = 0;
  SDL_Point origin{0, 0};
  int x0 = 0, y0 = 0;
};
QuarterTurn quarter_turn(int w, int h);

// The part `part` (of the box of quarter_turn(w, h)) of the texels `src` of
// `from` scaled, nearest texel, to w by h and mirrored by SDL_RendererFlip
// bits as scale_nearest() scales them, then turned a quarter: into `to`,
// part.w by part.h, see-through outside the picture. Only what is asked
// for is picked, so a large picture of which a little shows costs that
// little. False, with `to` left as it was, when `src` does not lie inside
// `from`, a size is none or `part` leaves the box.
bool turn_scaled_part(const TexturePixels& from, const SDL_Rect& src, int w, int h, int flip, const SDL_Rect& part,
                      TexturePixels& to);

}  // namespace wb
