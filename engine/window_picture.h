// A content frame shown in a window drawn in software: copied once over the
// whole window, scaled there (filtered, each axis on its own, so stretched
// where the window is not 3:2) when the window is not 960 by 640. Each fill
// and copy scaled on its own by SDL lands on whole pixels apart from its
// neighbours, which left a line of what lay behind between strips, and gave
// up the one-to-one paths that make a software frame cheap.
#pragma once

#include <SDL2/SDL.h>

namespace wb {

class WindowPicture {
 public:
  // `out` draws into the window, unscaled and with no logical size;
  // `format` is the pixel format of what it draws into (the window's).
  WindowPicture(SDL_Renderer* out, Uint32 format, int w, int h);
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  bool ok() const { return tex_ != nullptr; }
  // Copies `frame` (ARGB8888, the size given) over the whole output; no
  // present. False when it cannot.
  bool show(const SDL_Surface& frame);

 private:
  SDL_Renderer* out_;
  SDL_Texture* tex_ = nullptr;
  int w_, h_;
};

}  // namespace wb
