// Cost of copying the many small pieces a frame's upright pictures are cut
// into onto a 960 by 640 view: copied in the processor's widest lanes
// (ours), one pixel at a time (plain), and by SDL's own software copy of the
// same texture (sdl, queued and set up for every piece, as the game once
// drew them), in alternating batches of one run so load on the machine
// falls on all alike; ratio_plain = ours / plain, ratio_sdl = ours / sdl.
// BM_UprightPieces/0 copies unmodulated pieces, /1 pieces whose colour and
// alpha are modulated (a picture fading out).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"
#include "engine/raster/upright_copy.h"

namespace {

constexpr int kW = 960, kH = 640;

struct Piece {
  SDL_Rect src;
  int x, y;
};

void BM_UprightPieces(benchmark::State& state) {
  constexpr int kBatch = 5, kPieces = 830;
  const SDL_Color mod = state.range(0) ? SDL_Color{200, 160, 255, 170} : SDL_Color{255, 255, 255, 255};
  std::mt19937 rng(5);
  // A picture with see-through edges and a solid middle, as most are.
  wb::TexturePixels pic;
  pic.w = 256, pic.h = 128;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const std::uint32_t pick = rng() % 4, a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 255;
      pic.px.push_back(a << 24 | (rng() & 0xFFFFFFu));
    }
  // Short rows mostly, as the pieces round a picture's outline are.
  std::vector<Piece> pieces;
  for (int i = 0; i < kPieces; ++i) {
    const int w = 1 + static_cast<int>(rng() % 24), h = 1 + static_cast<int>(rng() % 12);
    pieces.push_back({{static_cast<int>(rng() % (pic.w - w)), static_cast<int>(rng() % (pic.h - h)), w, h},
                      static_cast<int>(rng() % (kW - w)), static_cast<int>(rng() % (kH - h))});
  }
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* ren = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pic.px.data(), pic.w, pic.h, 32, pic.w * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* tex = ren && from ? SDL_CreateTextureFromSurface(ren, from) : nullptr;
  if (!tex) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(tex, mod.a);
    auto* const px = static_cast<std::uint32_t*>(surf->pixels);
    const int stride = surf->pitch / 4;
    std::vector<double> ours, plain, sdl;
    auto time = [&](std::vector<double>& ms, auto&& draw) {
      for (int i = 0; i < kBatch; ++i) {
        const double t0 = wb::bench::cpu_ms();
        draw();
        ms.push_back(wb::bench::cpu_ms() - t0);
      }
    };
    auto copy = [&](wb::CopyLanes lanes) {
      for (const Piece& p : pieces)
        wb::copy_upright(px, stride, pic, p.src, p.x, p.y, mod, SDL_BLENDMODE_BLEND, lanes);
    };
    for (auto _ : state) {
      time(ours, [&] { copy(wb::CopyLanes::Widest); });
      time(plain, [&] { copy(wb::CopyLanes::Plain); });
      time(sdl, [&] {
        for (const Piece& p : pieces) {
          const SDL_Rect to{p.x, p.y, p.src.w, p.src.h};
          SDL_RenderCopy(ren, tex, &p.src, &to);
        }
        SDL_RenderFlush(ren);
      });
      benchmark::DoNotOptimize(px[0]);
    }
    const double a = wb::bench::median(ours), b = wb::bench::median(plain), c = wb::bench::median(sdl);
    state.counters["ms_ours"] = a;
    state.counters["ms_plain"] = b;
    state.counters["ms_sdl"] = c;
    state.counters["ratio_plain"] = b > 0 ? a / b : 0;
    state.counters["ratio_sdl"] = c > 0 ? a / c : 0;
#if defined(WB_BLEND_AVX2)
    state.counters["wide_lanes"] = wb::has_wide_lanes() ? 1 : 0;
#else
    state.counters["wide_lanes"] = 0;
#endif
  }
  if (tex) SDL_DestroyTexture(tex);
  if (from) SDL_FreeSurface(from);
  if (ren) SDL_DestroyRenderer(ren);
  if (surf) SDL_FreeSurface(surf);
}
BENCHMARK(BM_UprightPieces)->Arg(0)->Arg(1)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
