// Texture pixels copied one to one onto 32-bit ARGB pixels as SDL's
// software renderer copies them (SDL_RenderCopy unscaled, blended or not,
// with the texture's colour and alpha modulation), to the bit, without
// SDL's cost of queueing and setting up every copy, which for the many
// small pieces of a frame's pictures is most of what a copy costs.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace wb {

// A texture's pixels as ARGB8888, w by h, row after row. SDL holds them so,
// or, `converted`, in the other order of colours (ABGR8888, as images load),
// which it blends by other sums as it converts them.
struct TexturePixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  bool converted = false;
};

// Whether copy_upright() copies in `mode` (no blending, or blending).
inline bool copies_upright(SDL_BlendMode mode) { return mode == SDL_BLENDMODE_NONE || mode == SDL_BLENDMODE_BLEND; }

// Blended or modulated rows go eight pixels at a time where the processor
// has 256-bit integer lanes (Widest), else one by one (Plain, also there to
// compare with); the pixels are the same to the bit either way.
enum class CopyLanes { Widest, Plain };

// The texture pixels `src` (inside `from`) with their top left at (x, y) of
// `dst` (`stride` pixels a row; the caller keeps the copy inside it),
// modulated by `mod`, in `mode` (one copies_upright() takes).
void copy_upright(std::uint32_t* dst, int stride, const TexturePixels& from, const SDL_Rect& src, int x, int y,
                  SDL_Color mod, SDL_BlendMode mode, CopyLanes lanes = CopyLanes::Widest);

}  // namespace wb
