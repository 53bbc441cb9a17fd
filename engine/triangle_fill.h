// Opaque untextured triangles written straight into a 32-bit ARGB surface,
// pixel for pixel as SDL 2's software renderer fills them. SDL sends each
// triangle of a batch through its command queue on its own, which costs
// more than filling a small one; a character drawn of a few hundred
// triangles spent most of its time there.
#pragma once

#include <SDL2/SDL.h>

namespace wb {

// Fills triangles `idx` (three per triangle, into `v`) on `target`, cut to
// `clip` (null: none), unblended, exactly as SDL_RenderGeometry would with
// a software renderer drawing unscaled into `target` without a viewport
// offset; `r` is that renderer, which still draws the pairs SDL would turn
// into a filled rectangle. False, with nothing drawn, when the target or
// the triangles are not of that kind.
bool fill_opaque_triangles(SDL_Renderer* r, SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex* v, int nv,
                           const int* idx, int ni);

}  // namespace wb
