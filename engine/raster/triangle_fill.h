// Untextured triangles written straight into a 32-bit ARGB surface, pixel
// for pixel as SDL 2's software renderer fills them, opaque or blended.
// SDL sends each triangle of a batch through its command queue on its own,
// which costs more than filling a small one (a character drawn of a few
// hundred triangles spent most of its time there), and blends each
// see-through one through a scratch surface made for it alone.
#pragma once

#include <SDL2/SDL.h>

namespace wb {

// Fills triangles `idx` (three per triangle, into `v`) on `target`, cut to
// `clip` (null: none), unblended or (`blend`) blended, exactly as
// SDL_RenderGeometry would with a software renderer drawing unscaled into
// `target` without a viewport offset, in SDL_BLENDMODE_NONE or
// SDL_BLENDMODE_BLEND; `r` is that renderer, set to that mode, which still
// draws the pairs SDL would turn into a filled rectangle. False, with
// nothing drawn, when the target or the triangles are not of that kind.
bool fill_triangles(SDL_Renderer* r, SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex* v, int nv,
                    const int* idx, int ni, bool blend);

}  // namespace wb
