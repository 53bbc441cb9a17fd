// The content area shown over the whole window, each axis scaled on its
// own: a window whose shape is not 3:2 shows the picture stretched, with no
// bars, and a point of the window maps back to the content by the same two
// scales.
#pragma once

#include <SDL2/SDL.h>

#include "engine/display.h"

namespace wb {

// Sets `r` to draw content units stretched over its whole output, and says
// by how much (output pixels per content unit on each axis); {0, 0} and the
// scale left as it was when the output has no size.
SDL_FPoint stretch_over_output(SDL_Renderer* r, int content_w, int content_h);

// A point of `window` (in its own units, as SDL reports the mouse: points,
// not pixels, on a high-DPI screen) in content units.
Point window_to_content(SDL_Window* window, double x, double y, int content_w, int content_h);

}  // namespace wb
