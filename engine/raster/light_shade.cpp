#include "engine/raster/light_shade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/raster/pixel_blend.h"

#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

#if defined(WB_BLEND_AVX2)
#define WB_SHADE_X86 1
#endif

namespace wb {

double LightShade::share(double d) const {
  if (d <= lit) return 0;
  if (d >= fade || fade <= lit) return 1;
  const double t = (d - lit) / (fade - lit);
  return t * t * (3 - 2 * t);  // eases in and out: no ring where it starts or ends
}

namespace {

// The shade's colour at alpha `a` (0 to 255), premultiplied.
std::uint32_t premultiplied(std::uint32_t c, std::uint32_t a) {
  auto ch = [a](std::uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | ch(c >> 16 & 255) << 16 | ch(c >> 8 & 255) << 8 | ch(c & 255);
}

// The shade's premultiplied colour by distance from the light, a quarter
// pixel a step: `at[i]` for distances [i / kSteps, (i + 1) / kSteps).
constexpr int kSteps = 4;

struct Falloff {
  double lit = -1, fade = -1;
  std::uint32_t colour = 0;
  std::vector<std::uint32_t> at;
};

// A dark level draws the same light every frame: its table is made once.
const Falloff& falloff(const LightShade& s, double fade) {
  static thread_local Falloff kept;
  if (kept.lit == s.lit && kept.fade == s.fade && kept.colour == s.colour && !kept.at.empty()) return kept;
  const std::uint32_t alpha = s.colour >> 24;
  const int n = static_cast<int>(std::ceil(std::min(fade, 1e5) * kSteps)) + 2;
  kept.at.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    kept.at[static_cast<std::size_t>(i)] =
        premultiplied(s.colour, static_cast<std::uint32_t>(std::lround(alpha * s.share((i + 0.5) / kSteps))));
  kept.lit = s.lit, kept.fade = s.fade, kept.colour = s.colour;
  return kept;
}

// What a stretch of a row needs: the squared distance across from the
// light of each column (`dx2[x]`), the row's squared distance down, and the
// falloff. A pixel's distance is the square root of their sum, as doubles:
// every way of drawing it sums and rounds alike, so each gives the same
// pixels.
struct Ring {
  const double* dx2;
  double dy2, lit2;
  const std::uint32_t* at;
  int n;
  // The same distances across as floats times 16, for a quick guess at
  // each entry (see colours8), and the row's down.
  const float* dx2f;
  float dy2f;
  std::uint32_t colour(int x) const {
    const double d2 = dx2[x] + dy2;
    return d2 <= lit2 ? 0u : at[std::min(n - 1, static_cast<int>(std::sqrt(d2) * kSteps))];
  }
};

// Every processor: each column's colour into a run, blended in one go.
void ring_plain(std::uint32_t* row, int x, int x1, const Ring& r, std::vector<std::uint32_t>& run) {
  if (x1 <= x) return;
  run.resize(static_cast<std::size_t>(x1 - x));
  for (int i = x; i < x1; ++i) run[static_cast<std::size_t>(i - x)] = r.colour(i);
  over_each(row + x, run.data(), x1 - x);
}

// A whole column `c` kept within [lo, hi], before it becomes an int: a
// light however far off makes no number out of range.
int column(double c, int lo, int hi) { return static_cast<int>(std::clamp(c, double(lo), double(hi))); }

#if WB_SHADE_X86
// Four columns' squared distances to their falloff entries, as 32-bit lanes:
// a lit one (within the lit radius) takes entry -1, which `colours` clears.
__attribute__((target("avx2"))) inline __m128i entries4(__m256d d2, __m256d lit2, __m128i last) {
  const __m128i i = _mm_min_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sqrt_pd(d2), _mm256_set1_pd(kSteps))), last);
  const __m256i lit = _mm256_castpd_si256(_mm256_cmp_pd(d2, lit2, _CMP_LE_OQ));
  // The low half of each 64-bit mask, four in a row.
  const __m128i lit4 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(lit, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
  return _mm_or_si128(i, lit4);
}

// Eight columns' entries as the plain way finds them, by double square
// roots, a lit column's as -1.
__attribute__((target("avx2"))) inline __m256i exact8(const Ring& r, int x) {
  const __m256d dy2 = _mm256_set1_pd(r.dy2), lit2 = _mm256_set1_pd(r.lit2);
  const __m128i last = _mm_set1_epi32(r.n - 1);
  const __m128i lo = entries4(_mm256_add_pd(_mm256_loadu_pd(r.dx2 + x), dy2), lit2, last);
  const __m128i hi = entries4(_mm256_add_pd(_mm256_loadu_pd(r.dx2 + x + 4), dy2), lit2, last);
  return _mm256_set_m128i(hi, lo);
}

// What the quick guess needs: a float square root is several times
// cheaper than a double one, and within a few parts in ten million of it.
struct Guess {
  float lo, hi;  // how far from a step a guess must lie, either side
  float lit;     // a squared distance (times 16) past which no column can be lit
};

// Eight columns' colours from x on. Each entry is first guessed from float
// distances. Where every guess lies clear of a step between entries by
// more than a float's error, and clear of the lit radius, the guesses are
// the entries the double roots would give; else the eight go the exact way.
// The floats are squared distances times 16 (kSteps squared): their root is
// the root of the distance's times 4, to the bit, with no step between.
struct Wide {
  const float* dx2f;
  const std::uint32_t* at;
  __m256 dy2, lo, hi, lit;
  __m256i last;
};

template <bool MaybeLit>
__attribute__((target("avx2"))) inline __m256i colours8(const Ring& r, const Wide& w, int x) {
  const __m256 d2 = _mm256_add_ps(_mm256_loadu_ps(w.dx2f + x), w.dy2);
  const __m256 v = _mm256_sqrt_ps(d2);
  const __m256i k = _mm256_cvttps_epi32(v);
  const __m256 frac = _mm256_sub_ps(v, _mm256_cvtepi32_ps(k));
  // Ordered compares: a guess that is not a number is never trusted.
  __m256 sure = _mm256_and_ps(_mm256_cmp_ps(frac, w.lo, _CMP_GE_OQ), _mm256_cmp_ps(frac, w.hi, _CMP_LE_OQ));
  if constexpr (MaybeLit) sure = _mm256_and_ps(sure, _mm256_cmp_ps(d2, w.lit, _CMP_GT_OQ));
  if (_mm256_movemask_ps(sure) == 0xFF)
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(w.at), _mm256_min_epi32(k, w.last), 4);
  const __m256i e = exact8(r, x), none = _mm256_set1_epi32(-1);
  // Lit lanes gather nothing and stay 0.
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(w.at), e,
                                     _mm256_xor_si256(_mm256_cmpeq_epi32(e, none), none), 4);
}

// Eight columns at a time: their colours looked up and blended at once;
// the last few through a mask (the distances across reach 8 columns past
// the clip, so all eight lanes have some).
template <bool MaybeLit>
__attribute__((target("avx2"))) void ring_lanes(std::uint32_t* row, int x, int x1, const Ring& r, const Guess& g) {
  const Wide w{r.dx2f, r.at, _mm256_set1_ps(r.dy2f), _mm256_set1_ps(g.lo), _mm256_set1_ps(g.hi),
               _mm256_set1_ps(g.lit), _mm256_set1_epi32(r.n - 1)};
  for (; x + 8 <= x1; x += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(row + x);
    _mm256_storeu_si256(p, over8_spread(colours8<MaybeLit>(r, w, x), _mm256_loadu_si256(p)));
  }
  if (x < x1) {
    const __m256i mask = first_lanes(x1 - x);
    int* p = reinterpret_cast<int*>(row + x);
    _mm256_maskstore_epi32(p, mask, over8_spread(colours8<MaybeLit>(r, w, x), _mm256_maskload_epi32(p, mask)));
  }
}

// The shade's full colour over a run, as over_all() lays it, sixteen
// pixels a step.
__attribute__((target("avx2"))) void dark_wide(std::uint32_t* d, int n, std::uint32_t dark) {
  const __m256i c = _mm256_set1_epi32(static_cast<int>(dark));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
    _mm256_storeu_si256(p, over8_spread(c, a));
    _mm256_storeu_si256(p + 1, over8_spread(c, b));
  }
  if (i + 8 <= n) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(p, over8_spread(c, _mm256_loadu_si256(p)));
    i += 8;
  }
  if (i < n) {
    const __m256i mask = first_lanes(n - i);
    int* p = reinterpret_cast<int*>(d + i);
    _mm256_maskstore_epi32(p, mask, over8_spread(c, _mm256_maskload_epi32(p, mask)));
  }
}

// A row wholly past the lit radius needs no look for lit columns.
void ring_wide(std::uint32_t* row, int x, int x1, const Ring& r, const Guess& g) {
  if (x1 <= x) return;
  if (r.dy2f > g.lit)
    ring_lanes<false>(row, x, x1, r, g);
  else
    ring_lanes<true>(row, x, x1, r, g);
}
#endif

}  // namespace


void draw_shade(const PixelTarget& to, const LightShade& s, ShadeLanes lanes) {
  if (!to.px || to.x1 <= to.x0 || to.y1 <= to.y0) return;
  const std::uint32_t alpha = s.colour >> 24;
  if (alpha == 0) return;
  const std::uint32_t dark = premultiplied(s.colour, alpha);
  const double fade = std::max(s.fade, s.lit), lit = std::max(s.lit, 0.0);
  if (!std::isfinite(s.x + s.y + fade)) return;
  const bool wide = lanes == ShadeLanes::Widest && has_wide_lanes();
  auto darken = [&](std::uint32_t* d, int n) {
#if WB_SHADE_X86
    if (wide) {
      if (n > 0) dark_wide(d, n, dark);
      return;
    }
#endif
    over_all(d, dark, n);
  };
  const Falloff& f = falloff(s, fade);
  // Each column's squared distance across, indexed by column, and 8 more
  // past the clip (the last again) for the wide lanes' last few.
  static thread_local std::vector<double> across;
  across.resize(static_cast<std::size_t>(to.x1 - to.x0) + 8);
  for (int x = to.x0; x < to.x1; ++x) {
    const double dx = x + 0.5 - s.x;
    across[static_cast<std::size_t>(x - to.x0)] = dx * dx;
  }
  std::fill(across.end() - 8, across.end(), across[static_cast<std::size_t>(to.x1 - to.x0 - 1)]);
  static thread_local std::vector<float> across_f;
  across_f.resize(across.size());
  // Kept finite: a light however far off makes no float out of range.
  for (std::size_t i = 0; i < across.size(); ++i)
    across_f[i] = static_cast<float>(std::min(across[i], 1e30) * (kSteps * kSteps));
  static thread_local std::vector<std::uint32_t> run;
  Ring ring{across.data() - to.x0, 0, lit * lit, f.at.data(), static_cast<int>(f.at.size()),
            across_f.data() - to.x0, 0};
#if WB_SHADE_X86
  // A guess's error stays under 2^-23 of it (two float roundings of the
  // squared distance, halved by the root, and the root's own); it is
  // trusted only 4 times as far from a step. Past the fade radius (and 16
  // pixels) every entry is the last, however far off the guess.
  const float eps = static_cast<float>(std::ldexp(4 * (std::min(fade, 1e6) + 16), -21));
  const Guess g{eps, 1 - eps,
                static_cast<float>(std::min(lit * lit * (1 + std::ldexp(1.0, -18)), 1e30) * (kSteps * kSteps))};
#endif
  auto colour = [&](std::uint32_t* row, int x, int x1) {
#if WB_SHADE_X86
    if (wide) return ring_wide(row, x, x1, ring, g);
#endif
    ring_plain(row, x, x1, ring, run);
  };
  // Where the ring's own colours lie. Before the falloff's first entry
  // with any shade nothing shows, and from the start of its last run every
  // entry is the full shade (the ease in and out leaves a few pixels of
  // each): the wide lanes blend only between, with a hair to spare for
  // rounding. The plain way, the reference, takes every pixel within the
  // fade radius.
  double clear = lit, full = fade;
  if (wide) {
    const int n = static_cast<int>(f.at.size());
    int k0 = 0, k1 = n - 1;
    while (k0 < n && f.at[static_cast<std::size_t>(k0)] == 0) ++k0;
    while (k1 > 0 && f.at[static_cast<std::size_t>(k1 - 1)] == dark) --k1;
    full = std::min(fade, k1 / double(kSteps) * (1 + 1e-9) + 1e-9);
    clear = std::clamp(k0 / double(kSteps) * (1 - 1e-9) - 1e-9, lit, full);
  }
  const double clear2 = clear * clear;
  for (int y = to.y0; y < to.y1; ++y) {
    std::uint32_t* row = to.px + static_cast<std::ptrdiff_t>(y) * to.stride;
    const double dy = y + 0.5 - s.y;
    if (std::abs(dy) >= full) {
      darken(row + to.x0, to.x1 - to.x0);
      continue;
    }
    // Columns whose centres lie within the ring's outer radius.
    const double half = std::sqrt(full * full - dy * dy);
    const int a = column(std::ceil(s.x - half - 0.5), to.x0, to.x1);
    const int b = column(std::floor(s.x + half - 0.5) + 1, a, to.x1);
    darken(row + to.x0, a - to.x0);
    darken(row + b, to.x1 - b);
    ring.dy2 = dy * dy;
    ring.dy2f = static_cast<float>(std::min(ring.dy2, 1e30) * (kSteps * kSteps));
    // Wholly clear columns (a column to spare on each side) take no shade.
    int in0 = b, in1 = b;
    if (ring.dy2 < clear2) {
      const double l = std::sqrt(clear2 - ring.dy2);
      in0 = column(std::ceil(s.x - l - 0.5) + 1, a, b);
      in1 = column(std::floor(s.x + l - 0.5), in0, b);
    }
    colour(row, a, in0);
    colour(row, in1, b);
  }
}

}  // namespace wb
