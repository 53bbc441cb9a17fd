#include "engine/raster/text_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

namespace wb {

TextGlyphs glyphs_of(const std::uint32_t* coverage, int w, int h, int stride) {
  TextGlyphs g;
  if (!coverage || w <= 0 || h <= 0 || stride < w) return g;
  g.w = w, g.h = h;
  const std::size_t cn = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  g.a.resize(cn), g.r.resize(cn), g.g.resize(cn), g.b.resize(cn);
  g.rows.assign(static_cast<std::size_t>(h), {0, 0});
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = coverage + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    const std::size_t k0 = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    // The channels in one pass, which goes in the processor's lanes; the
    // covered columns in another, from either end.
    float* __restrict a = g.a.data() + k0;
    float* __restrict r = g.r.data() + k0;
    float* __restrict gg = g.g.data() + k0;
    float* __restrict b = g.b.data() + k0;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = row[x];
      a[x] = static_cast<float>(c >> 24) / 255.f;
      r[x] = static_cast<float>((c >> 16) & 255) / 255.f;
      gg[x] = static_cast<float>((c >> 8) & 255) / 255.f;
      b[x] = static_cast<float>(c & 255) / 255.f;
    }
    TextGlyphs::Span& shows = g.rows[static_cast<std::size_t>(y)];
    int first = 0, past = w;
    while (first < w && (row[first] >> 24) == 0) ++first;
    while (past > first && (row[past - 1] >> 24) == 0) --past;
    if (first < past) shows.first = first, shows.past = past;
  }
  return g;
}

ComposedText compose_layers(const std::uint32_t* coverage, int w, int h, int stride,
                            const std::vector<TextLayer>& layers) {
  return compose_layers(glyphs_of(coverage, w, h, stride), layers);
}

namespace {

// A layer in colour l over `n` of the sums d, from the text's pixels s.
// Each pointer is the only way to its pixels, where the compiler sees it:
// they go in the processor's lanes, each pixel's sums the same whatever
// their width.
inline __attribute__((always_inline)) void layer_row(const float* __restrict sa, const float* __restrict sr,
                                                     const float* __restrict sg, const float* __restrict sb,
                                                     float* __restrict dr, float* __restrict dg, float* __restrict db,
                                                     float* __restrict da, int n, float lr, float lg, float lb,
                                                     float la) {
  for (int x = 0; x < n; ++x) {
    const float a = sa[x] * la, keep = 1 - a;
    dr[x] = sr[x] * lr * a + dr[x] * keep;
    dg[x] = sg[x] * lg * a + dg[x] * keep;
    db[x] = sb[x] * lb * a + db[x] * keep;
    da[x] = a + da[x] * keep;
  }
}

#if defined(WB_BLEND_AVX2)
// Eight pixels at a time: the same products and sums (the lanes have no
// fused multiply-add here), so the same to the bit.
__attribute__((target("avx2"))) void layer_row_wide(const float* __restrict sa, const float* __restrict sr,
                                                    const float* __restrict sg, const float* __restrict sb,
                                                    float* __restrict dr, float* __restrict dg, float* __restrict db,
                                                    float* __restrict da, int n, float lr, float lg, float lb,
                                                    float la) {
  layer_row(sa, sr, sg, sb, dr, dg, db, da, n, lr, lg, lb, la);
}
#endif

// The sums of `n` pixels made ARGB8888 bytes, colours divided back out of
// alpha: nearest, halves away from zero (a float and a half fit a double
// exactly). A pixel whose alpha makes no byte is left as it is (clear).
void bytes_of(const float* pr, const float* pg, const float* pb, const float* pa, int n, std::uint32_t* out) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(static_cast<double>(std::clamp(v, 0.f, 1.f) * 255.f) + 0.5);
  };
  int k = 0;
#if defined(__SSE2__)
  // Four pixels at a time, each step the very one of the loop below (the
  // channels are never NaN: an alpha that makes no byte leaves its pixel
  // empty, whatever its quotients), so the same to the bit.
  {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f), full = _mm_set1_ps(255.f);
    const __m128d half = _mm_set1_pd(0.5);
    auto bytes = [&](__m128 v) {
      const __m128 m = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, zero), one), full);
      const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(m), half));
      const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(m, m)), half));
      return _mm_unpacklo_epi64(lo, hi);
    };
    for (; k + 4 <= n; k += 4) {
      const __m128 va = _mm_loadu_ps(pa + k);
      const __m128i a = bytes(va);
      const __m128i none = _mm_cmpeq_epi32(a, _mm_setzero_si128());
      if (_mm_movemask_epi8(none) == 0xffff) continue;
      const __m128 inv = _mm_div_ps(one, va);
      const __m128i r = bytes(_mm_mul_ps(_mm_loadu_ps(pr + k), inv));
      const __m128i g = bytes(_mm_mul_ps(_mm_loadu_ps(pg + k), inv));
      const __m128i b = bytes(_mm_mul_ps(_mm_loadu_ps(pb + k), inv));
      const __m128i px = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                      _mm_or_si128(_mm_slli_epi32(g, 8), b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_andnot_si128(none, px));
    }
  }
#endif
  for (; k < n; ++k) {
    const std::uint32_t a = byte(pa[k]);
    if (a == 0) continue;
    const float inv = 1 / pa[k];
    out[k] = a << 24 | byte(pr[k] * inv) << 16 | byte(pg[k] * inv) << 8 | byte(pb[k] * inv);
  }
}

}  // namespace

ComposedText compose_layers(const TextGlyphs& glyphs, const std::vector<TextLayer>& layers) {
  ComposedText out;
#if defined(WB_BLEND_AVX2)
  const bool wide = has_wide_lanes();
#endif
  const int w = glyphs.w, h = glyphs.h;
  if (w <= 0 || h <= 0) return out;
  // Read where they lie, the channels and rows must be the text's own size.
  const std::size_t cn = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (glyphs.a.size() != cn || glyphs.r.size() != cn || glyphs.g.size() != cn || glyphs.b.size() != cn ||
      glyphs.rows.size() != static_cast<std::size_t>(h) ||
      std::any_of(glyphs.rows.begin(), glyphs.rows.end(),
                  [w](const TextGlyphs::Span& r) { return r.first < 0 || r.first > r.past || r.past > w; }))
    return out;
  // Far-moved layers would only make a huge, mostly empty picture: none is made.
  constexpr int kMaxMove = 256;
  int m = 0;
  for (const TextLayer& l : layers) {
    if (l.dx < -kMaxMove || l.dx > kMaxMove || l.dy < -kMaxMove || l.dy > kMaxMove) return out;
    m = std::max({m, std::abs(l.dx), std::abs(l.dy)});
  }
  out.margin = m;
  out.w = w + 2 * m;
  out.h = h + 2 * m;
  const std::size_t n = static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h);
  // The text's channels, read where they are: each row's pointers are
  // the only way to their pixels (see layer_row()).
  const float* const ca = glyphs.a.data();
  const float* const cr = glyphs.r.data();
  const float* const cg = glyphs.g.data();
  const float* const cb = glyphs.b.data();
  // Colour multiplied by alpha while layers go over each other ("over" is
  // then a sum), divided back out at the end. Where a layer covers nothing
  // the sums keep what they hold exactly, so within a row's covered columns
  // no pixel is passed by: they go in the processor's lanes. Outside them
  // nothing would change.
  //
  // Row by row: each composed row takes every layer in turn, the first
  // lowest, in one row of sums, and is made bytes there and then. The sums
  // stay in the cache, where a whole picture of them (sixteen bytes a
  // pixel) was cleared and passed over once a layer.
  std::vector<float> sums(4 * static_cast<std::size_t>(out.w));
  float* const pr = sums.data();
  float* const pg = pr + out.w;
  float* const pb = pg + out.w;
  float* const pa = pb + out.w;
  out.argb.assign(n, 0);
  // The text's row that layer `l` lays over composed row `yo`: null where
  // it lays nothing there.
  auto row_under = [&](const TextLayer& l, int yo) -> const TextGlyphs::Span* {
    const int y = yo - (m + l.dy);
    if (l.a == 0 || y < 0 || y >= h) return nullptr;
    const TextGlyphs::Span& row = glyphs.rows[static_cast<std::size_t>(y)];
    return row.first == row.past ? nullptr : &row;
  };
  // Each layer's colour as the sums take it, made once, not once a row.
  struct Tone {
    float r, g, b, a;
  };
  std::vector<Tone> tones;
  tones.reserve(layers.size());
  for (const TextLayer& l : layers) tones.push_back({l.r / 255.f, l.g / 255.f, l.b / 255.f, l.a / 255.f});
  for (int yo = 0; yo < out.h; ++yo) {
    // The columns some layer covers in this row; the rest stay clear.
    int lo = out.w, hi = 0;
    for (const TextLayer& l : layers)
      if (const TextGlyphs::Span* row = row_under(l, yo))
        lo = std::min(lo, m + l.dx + row->first), hi = std::max(hi, m + l.dx + row->past);
    if (lo >= hi) continue;
    for (float* plane : {pr, pg, pb, pa}) std::fill(plane + lo, plane + hi, 0.f);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const TextLayer& l = layers[i];
      const TextGlyphs::Span* const row = row_under(l, yo);
      if (!row) continue;
      const int y = yo - (m + l.dy);
      const float lr = tones[i].r, lg = tones[i].g, lb = tones[i].b, la = tones[i].a;
      const int count = row->past - row->first;
      const std::size_t from =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(row->first);
      const int at = m + l.dx + row->first;
#if defined(WB_BLEND_AVX2)
      if (wide) {
        layer_row_wide(ca + from, cr + from, cg + from, cb + from, pr + at, pg + at, pb + at, pa + at, count, lr, lg,
                       lb, la);
        continue;
      }
#endif
      layer_row(ca + from, cr + from, cg + from, cb + from, pr + at, pg + at, pb + at, pa + at, count, lr, lg, lb, la);
    }
    bytes_of(pr + lo, pg + lo, pb + lo, pa + lo, hi - lo,
             out.argb.data() + static_cast<std::size_t>(yo) * static_cast<std::size_t>(out.w) + lo);
  }
  return out;
}

}  // namespace wb
