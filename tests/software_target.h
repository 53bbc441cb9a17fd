// An ARGB surface with SDL's software renderer drawing into it, for tests
// that compare what two ways of drawing leave, pixel for pixel.
#pragma once

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

namespace wb {

struct SoftwareTarget {
  explicit SoftwareTarget(int w = 960, int h = 640)
      : surf(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        ren(surf ? SDL_CreateSoftwareRenderer(surf) : nullptr) {}
  ~SoftwareTarget() {
    if (ren) SDL_DestroyRenderer(ren);
    if (surf) SDL_FreeSurface(surf);
  }
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;
  std::vector<Uint32> pixels() const {
    std::vector<Uint32> v(static_cast<std::size_t>(surf->w * surf->h));
    for (int y = 0; y < surf->h; ++y)
      std::memcpy(&v[static_cast<std::size_t>(y * surf->w)], static_cast<const Uint8*>(surf->pixels) + y * surf->pitch,
                  4 * static_cast<std::size_t>(surf->w));
    return v;
  }
  SDL_Surface* surf;
  SDL_Renderer* ren;
};

}  // namespace wb
