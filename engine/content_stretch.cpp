/*
 * Computes one scale per axis between content units and the window, for drawing and for the mouse.
 */
#include "engine/content_stretch.h"

namespace wb {

SDL_FPoint stretch_over_output(SDL_Renderer* r, int content_w, int content_h) {
  int ow = 0, oh = 0;
  if (!r || content_w <= 0 || content_h <= 0 || SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
    return {0, 0};
  const SDL_FPoint s{static_cast<float>(ow) / static_cast<float>(content_w),
                     static_cast<float>(oh) / static_cast<float>(content_h)};
  if (SDL_RenderSetScale(r, s.x, s.y) != 0) return {0, 0};
  return s;
}

Point window_to_content(SDL_Window* window, double x, double y, int content_w, int content_h) {
  int w = 0, h = 0;
  if (window) SDL_GetWindowSize(window, &w, &h);
  // Without a size there is nothing to divide by.
  if (w <= 0 || h <= 0) return {x, y};
  // In a window 1920 wide showing 960 content units, x 480 maps to 240.
  return {x * content_w / w, y * content_h / h};
}

}  // namespace wb
