#include "engine/window_picture.h"

namespace wb {

WindowPicture::WindowPicture(SDL_Renderer* out, Uint32 format, int w, int h) : out_(out), w_(w), h_(h) {
  // Held in the format drawn into, SDL scales it in one filtered pass of
  // its own (a format to convert goes through scratch surfaces each time).
  // The frame's ARGB pixels are those of XRGB as they lie.
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) format = SDL_PIXELFORMAT_ARGB8888;
  if (out_) tex_ = SDL_CreateTexture(out_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!tex_) return;
  SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(tex_, SDL_ScaleModeLinear);
}

WindowPicture::~WindowPicture() {
  if (tex_) SDL_DestroyTexture(tex_);
}

bool WindowPicture::show(const SDL_Surface& frame) {
  if (!tex_ || frame.w != w_ || frame.h != h_ || frame.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  if (SDL_UpdateTexture(tex_, nullptr, frame.pixels, frame.pitch) != 0) return false;
  // Over the whole output, which it covers: nothing to clear first.
  return SDL_RenderCopy(out_, tex_, nullptr, nullptr) == 0;
}

}  // namespace wb
