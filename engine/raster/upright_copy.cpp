#include "engine/raster/upright_copy.h"

#include <cstring>

#include "engine/raster/pixel_blend.h"
#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

namespace wb {

namespace {

using u32 = std::uint32_t;

#if defined(WB_BLEND_AVX2)
// Eight pixels at a time, each channel widened to a 16-bit lane (the low
// and high four channels of each 128-bit half apart, as the lanes unpack);
// a row's last few are read masked and go through the lanes too, so a short
// row costs one pass.

// x / 255, rounded down, for any 16-bit x.
__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Half the lanes of converted8(): each colour (s * a + d * (256 - a)) / 256,
// the alpha (a * 256 + d * (255 - a)) / 256 (no sum passes 16 bits).
__attribute__((target("avx2"))) inline __m256i converted_half(__m256i sc, __m256i dc) {
  const __m256i a = alpha_across(sc);
  const __m256i by = _mm256_or_si256(_mm256_andnot_si256(alpha_lanes(), a),
                                     _mm256_set1_epi64x(static_cast<long long>(0x0100000000000000ull)));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi64x(static_cast<long long>(0x00FF010001000100ull)), a);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sc, by), _mm256_mullo_epi16(dc, keep)), 8);
}

// Blended, unmodulated, converted: blend_converted() of eight.
__attribute__((target("avx2"))) inline __m256i converted8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i r =
      _mm256_packus_epi16(converted_half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                          converted_half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
  return keep_or_write(r, s, d);
}

template <bool kConverted>
__attribute__((target("avx2"))) inline __m256i blend8(__m256i s, __m256i d) {
  if constexpr (kConverted)
    return converted8(s, d);
  else
    return straight8(s, d);
}

// All the rows of a copy, `n` pixels each, in one call: the many small
// pieces of a frame's pictures are a few rows of a few pixels each, which
// a call and a mask for each row cost a good share of.
template <bool kConverted>
__attribute__((target("avx2"))) void blend_rows8(u32* d, int d_stride, const u32* s, int s_stride, int n, int h) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const int whole = n & ~7, tail = n - whole;
  const __m256i m = first_lanes(tail);
  for (int k = 0; k < h; ++k, d += d_stride, s += s_stride) {
    for (int i = 0; i < whole; i += 8) {
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      __m256i* dp = reinterpret_cast<__m256i*>(d + i);
      const __m256i sa = _mm256_and_si256(sv, opaque);
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, opaque)) == -1) {
        _mm256_storeu_si256(dp, sv);
        continue;
      }
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
      _mm256_storeu_si256(dp, blend8<kConverted>(sv, _mm256_loadu_si256(dp)));
    }
    if (tail == 0) continue;
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + whole), m);
    store_first(d + whole, blend8<kConverted>(sv, _mm256_maskload_epi32(reinterpret_cast<const int*>(d + whole), m)),
                tail);
  }
}

// Modulated, as modulated_row() below, eight at a time: `mod` holds the
// modulation in each pixel's four lanes.
template <bool kBlend>
__attribute__((target("avx2"))) inline __m256i modulated_half(__m256i sc, __m256i dc, __m256i mod) {
  const __m256i c = div255(_mm256_mullo_epi16(sc, mod));
  if constexpr (!kBlend) {
    (void)dc;
    return c;
  } else {
    // The colour over its alpha, the alpha kept (times 255 / 255), and
    // the destination over 255 - alpha: a see-through pixel leaves it.
    const __m256i top = alpha_lanes(), a = alpha_across(c);
    const __m256i by = _mm256_or_si256(_mm256_andnot_si256(top, a), top);
    return _mm256_add_epi16(div255(_mm256_mullo_epi16(c, by)),
                            div255(_mm256_mullo_epi16(dc, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
  }
}

template <bool kBlend>
__attribute__((target("avx2"))) inline __m256i modulated8(__m256i s, __m256i d, __m256i mod) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(
      modulated_half<kBlend>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod),
      modulated_half<kBlend>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod));
}

template <bool kBlend>
__attribute__((target("avx2"))) void modulated_row8(u32* d, const u32* s, int n, SDL_Color m) {
  const __m256i mod = _mm256_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(dp, modulated8<kBlend>(sv, kBlend ? _mm256_loadu_si256(dp) : sv, mod));
  }
  if (i == n) return;
  const __m256i mk = first_lanes(n - i);
  const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mk);
  const __m256i dv = kBlend ? _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mk) : sv;
  store_first(d + i, modulated8<kBlend>(sv, dv, mod), n - i);
}
#endif

// Converted s blended over d as SDL blends it: each colour
// (s * a + d * (256 - a)) / 256, the alpha a + d * (255 - a) / 256, rounded
// down; an opaque s is written as it is, a wholly see-through one leaves d.
u32 blend_converted(u32 s, u32 d) {
  const u32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const u32 r = ((s >> 16 & 255) * a + (d >> 16 & 255) * (256 - a)) >> 8;
  const u32 g = ((s >> 8 & 255) * a + (d >> 8 & 255) * (256 - a)) >> 8;
  const u32 b = ((s & 255) * a + (d & 255) * (256 - a)) >> 8;
  return (a + ((d >> 24) * (255 - a) >> 8)) << 24 | r << 16 | g << 8 | b;
}

// Blended, unmodulated: as SDL blends straight colour (engine/raster/pixel_blend.h),
// or converted pixels.
template <bool kConverted>
void blend_row(u32* d, const u32* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = kConverted ? blend_converted(s[i], d[i]) : blend_straight(s[i], d[i]);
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
                  SDL_Color mod, SDL_BlendMode mode, CopyLanes lanes) {
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const bool converted = from.converted;
  // The way is chosen once for all the rows.
  auto rows = [&](auto&& row) {
    for (int k = 0; k < src.h; ++k)
      row(dst + static_cast<std::ptrdiff_t>(y + k) * stride + x,
          from.px.data() + static_cast<std::ptrdiff_t>(src.y + k) * from.w + src.x, src.w);
  };
  if (mode == SDL_BLENDMODE_NONE && plain) {
    const std::size_t bytes = sizeof(u32) * static_cast<std::size_t>(src.w);
    return rows([bytes](u32* to, const u32* at, int) { std::memcpy(to, at, bytes); });
  }
#if defined(WB_BLEND_AVX2)
  if (lanes == CopyLanes::Widest && has_wide_lanes()) {
    if (plain) {
      u32* const to = dst + static_cast<std::ptrdiff_t>(y) * stride + x;
      const u32* const at = from.px.data() + static_cast<std::ptrdiff_t>(src.y) * from.w + src.x;
      return converted ? blend_rows8<true>(to, stride, at, from.w, src.w, src.h)
                       : blend_rows8<false>(to, stride, at, from.w, src.w, src.h);
    }
    if (mode == SDL_BLENDMODE_NONE)
      return rows([mod](u32* to, const u32* at, int n) { modulated_row8<false>(to, at, n, mod); });
    return rows([mod](u32* to, const u32* at, int n) { modulated_row8<true>(to, at, n, mod); });
  }
#endif
  if (plain) return converted ? rows(blend_row<true>) : rows(blend_row<false>);
  if (mode == SDL_BLENDMODE_NONE)
    return rows([mod](u32* to, const u32* at, int n) { modulated_row<false>(to, at, n, mod); });
  rows([mod](u32* to, const u32* at, int n) { modulated_row<true>(to, at, n, mod); });
}

}  // namespace wb
