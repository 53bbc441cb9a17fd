#include "engine/upright_copy.h"

#include <cstring>

#include "engine/pixel_blend.h"

namespace wb {

namespace {

using u32 = std::uint32_t;

// Blended, unmodulated: as SDL blends straight colour (engine/pixel_blend.h).
void blend_row(u32* d, const u32* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = blend_straight(s[i], d[i]);
}

// Modulated, in whole 255ths: the colour by `mod`, the alpha by its alpha,
// then, blended, the colour by that alpha (which keeps it when opaque) and
// each channel over the destination's (255 - alpha) 255ths, so a wholly
// see-through pixel leaves it; unblended, written as it is.
template <bool kBlend>
void modulated_row(u32* d, const u32* s, int n, SDL_Color mod) {
  const u32 mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
  for (int i = 0; i < n; ++i) {
    const u32 p = s[i];
    u32 a = (p >> 24) * ma / 255;
    if (kBlend && a == 0) continue;
    u32 r = (p >> 16 & 255) * mr / 255, g = (p >> 8 & 255) * mg / 255, b = (p & 255) * mb / 255;
    if constexpr (kBlend) {
      const u32 q = d[i], k = 255 - a;
      r = r * a / 255 + k * (q >> 16 & 255) / 255;
      g = g * a / 255 + k * (q >> 8 & 255) / 255;
      b = b * a / 255 + k * (q & 255) / 255;
      a += k * (q >> 24) / 255;
    }
    d[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

}  // namespace

void copy_upright(std::uint32_t* dst, int stride, const TexturePixels& from, const SDL_Rect& src, int x, int y,
                  SDL_Color mod, SDL_BlendMode mode) {
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  for (int row = 0; row < src.h; ++row) {
    u32* d = dst + static_cast<std::ptrdiff_t>(y + row) * stride + x;
    const u32* s = from.px.data() + static_cast<std::ptrdiff_t>(src.y + row) * from.w + src.x;
    if (mode == SDL_BLENDMODE_NONE) {
      if (plain)
        std::memcpy(d, s, sizeof(u32) * static_cast<std::size_t>(src.w));
      else
        modulated_row<false>(d, s, src.w, mod);
    } else if (plain) {
      blend_row(d, s, src.w);
    } else {
      modulated_row<true>(d, s, src.w, mod);
    }
  }
}

}  // namespace wb
