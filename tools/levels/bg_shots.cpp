// Pictures of a background at several camera positions, to look at its
// parallax by eye. Not part of the build (tools/levels is not scanned):
//   g++ -std=c++20 -I. tools/levels/bg_shots.cpp build/libwb_layout.a build/libwb_engine.a \
//       $(pkg-config --libs sdl2 SDL2_image SDL2_ttf SDL2_mixer) -lbox2d -o /tmp/bg-shots
//   /tmp/bg-shots DATA_DIR "Forest BG" OUT_PREFIX X1 X2 ...
// writes OUT_PREFIX<X>.png for each camera x, and OUT_PREFIXall.png with all
// of them at half size, one under the other.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/engine.h"
#include "layout/runtime.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bg-shots DATA_DIR LAYOUT OUT_PREFIX X...\n");
    return 2;
  }
  wb::EngineOptions opts;
  opts.headless = true;
  opts.data_dir = argv[1];
  wb::Engine engine(opts);
  auto r = wb::load_layout(engine, argv[2]);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
  }
  std::vector<std::string> files;
  for (int i = 4; i < argc; ++i) {
    double x = std::atof(argv[i]);
    r.layout->move_layout(x - r.layout->cameraPos.x, 0);
    engine.run_frames(1);
    std::string out = std::string(argv[3]) + argv[i] + ".png";
    if (!engine.screenshot(out)) return 1;
    files.push_back(out);
  }
  // The contact strip.
  std::vector<SDL_Surface*> shots;
  for (const auto& f : files)
    if (SDL_Surface* s = IMG_Load(f.c_str())) shots.push_back(s);
  if (shots.empty()) return 1;
  const int w = shots[0]->w / 2, h = shots[0]->h / 2, gap = 4;
  SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, w, int(shots.size()) * (h + gap), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(all, nullptr, SDL_MapRGBA(all->format, 255, 0, 255, 255));
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SDL_Rect dst{0, int(i) * (h + gap), w, h};
    SDL_BlitScaled(shots[i], nullptr, all, &dst);
    SDL_FreeSurface(shots[i]);
  }
  std::string out = std::string(argv[3]) + "all.png";
  IMG_SavePNG(all, out.c_str());
  SDL_FreeSurface(all);
  std::printf("%s\n", out.c_str());
  return 0;
}
