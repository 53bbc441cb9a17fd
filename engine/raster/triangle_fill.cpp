#include "engine/raster/triangle_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/raster/pixel_blend.h"
#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

namespace wb {

namespace {

// SDL keeps triangle corners as whole pixels (truncated) with one bit more
// for the pixel centres.
constexpr int kFpBits = 1;
// SDL's sums of corners 16384 pixels or more apart overflow its ints;
// batches reaching that far are left to it. Within that, its sums and
// ours agree, however far off the target a corner lies.
constexpr float kFar = 8192;

struct Fp {
  int x, y;
};

std::int64_t cross(Fp a, Fp b, int cx, int cy) {
  return static_cast<std::int64_t>(b.x - a.x) * (cy - a.y) - static_cast<std::int64_t>(b.y - a.y) * (cx - a.x);
}

bool top_left(Fp a, Fp b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// The four bytes at once.
bool same(SDL_Color a, SDL_Color b) {
  static_assert(sizeof(SDL_Color) == 4);
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

Uint32 argb(int r, int g, int b, int a) {
  return static_cast<Uint32>(a) << 24 | static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 |
         static_cast<Uint32>(b);
}

Fp corner(const SDL_Vertex& v) {
  return {static_cast<int>(v.position.x) << kFpBits, static_cast<int>(v.position.y) << kFpBits};
}

// The columns of a row an edge lets through: SDL's test keeps w + bias >= 0,
// with w growing by `step` per column and `row_step` per row. The bound it
// sets is a quotient, carried from row to row as quotient and remainder, so
// no row divides.
struct Edge {
  int side;  // 0: a column step of 0 (a level edge); 1: a first column; 2: a last one
  std::int64_t q, r, d, dq, dr;
  // Whether the remainder wraps follows the edge's slope, which a branch
  // guesses badly: chosen instead. Each row waits on the remainder of the
  // row before, so it takes few steps.
  void next() {
    r += dr;
    const std::int64_t wrap = r >= d;
    q += dq + (side == 1 ? -wrap : wrap);
    // r lies in [0, 2d): it becomes r - d where that is not negative,
    // which, taken unsigned, is the smaller of r and r - d.
    r = static_cast<std::int64_t>(std::min(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(r - d)));
  }
};

// How a triangle's pixels go down: written over what is there, or blended
// over it as SDL blends a see-through triangle's scratch surface.
#if defined(WB_BLEND_AVX2)
// n (16 or more) copies of c, eight at a time, the last eight overlapping
// the eight before where n is no multiple of eight (they write the same).
__attribute__((target("avx2"))) void fill_run8(Uint32* out, int n, Uint32 c) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(c));
  for (int i = 0; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n - 8), v);
}
#endif

struct Lay {
  bool blend;
  bool wide = false;  // the processor has the 256-bit lanes
  void run(Uint32* out, std::int64_t n, Uint32 c) const {
    if (blend)
      blend_straight_all(out, c, static_cast<int>(n));
    else
      fill_run(out, static_cast<int>(n), c);
  }
  // n copies of c, four at a time, the last four overlapping the four
  // before where n is no multiple of four (they write the same).
  void fill_run(Uint32* out, int n, Uint32 c) const {
#if defined(WB_BLEND_AVX2)
    if (wide && n >= 16) return fill_run8(out, n, c);
#endif
#if defined(__SSE2__)
    if (n >= 4) {
      const __m128i v = _mm_set1_epi32(static_cast<int>(c));
      for (int i = 0; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 4), v);
      return;
    }
#endif
    std::fill(out, out + n, c);
  }
  void pixel(Uint32& d, Uint32 c) const { d = blend ? blend_straight(c, d) : c; }
};

std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// `box` cut to `bounds`, as SDL_IntersectRect cuts it; false when nothing is left.
bool cut(SDL_Rect& box, const SDL_Rect& bounds) {
  const int x0 = std::max(box.x, bounds.x), y0 = std::max(box.y, bounds.y);
  const int x1 = std::min(box.x + box.w, bounds.x + bounds.w), y1 = std::min(box.y + box.h, bounds.y + bounds.h);
  box = {x0, y0, x1 - x0, y1 - y0};
  return x1 > x0 && y1 > y0;
}

// `at`: w at column 0 of the first row.
Edge edge(std::int64_t at, int step, int row_step, int bias) {
  Edge e{};
  const std::int64_t v = at + bias;
  if (step == 0) {
    e.side = 0;
  } else if (step > 0) {  // x >= -v / step, rounded up: -v = q step - r
    e.side = 1, e.d = step;
    e.q = -floor_div(v, step), e.r = e.q * step + v;
    e.dq = -floor_div(row_step, step), e.dr = e.dq * step + row_step;
  } else {  // x <= v / -step, rounded down: v = q d + r
    e.side = 2, e.d = -static_cast<std::int64_t>(step);
    e.q = floor_div(v, e.d), e.r = v - e.q * e.d;
    e.dq = floor_div(row_step, e.d), e.dr = row_step - e.dq * e.d;
  }
  return e;
}

// A shaded row's channels, in the order of a pixel's bytes (blue, green,
// red, alpha): each one's value plus a half at the row's first pixel, and
// its step per pixel.
struct Shade {
  alignas(16) double at[4];
  alignas(16) double step[4];
};

// A shaded triangle's sums for each channel, as fill_one() makes them: n at
// column 0 of its first row, its steps along a row and down to the next,
// and the half and the scale that make a pixel's value of n.
using Sums = std::array<std::array<double, 4>, 5>;

#if defined(__SSE2__)
// Pixel j of the row: each channel's sum in a lane of its own, the four
// packed straight into the pixel's bytes (each lies in 0 to 255).
inline Uint32 shade_at(const Shade& sh, double j) {
  const __m128d jj = _mm_set1_pd(j);
  const __m128i bg = _mm_cvttpd_epi32(_mm_add_pd(_mm_load_pd(sh.at), _mm_mul_pd(jj, _mm_load_pd(sh.step))));
  const __m128i ra = _mm_cvttpd_epi32(_mm_add_pd(_mm_load_pd(sh.at + 2), _mm_mul_pd(jj, _mm_load_pd(sh.step + 2))));
  const __m128i w = _mm_packs_epi32(_mm_unpacklo_epi64(bg, ra), _mm_setzero_si128());
  return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}
#else
Uint32 shade_at(const Shade& sh, double j) {
  return argb(static_cast<int>(sh.at[2] + j * sh.step[2]), static_cast<int>(sh.at[1] + j * sh.step[1]),
              static_cast<int>(sh.at[0] + j * sh.step[0]), static_cast<int>(sh.at[3] + j * sh.step[3]));
}
#endif

// How many steps, all channels together, a row's colour takes from its
// first pixel to its last: each channel's value only ever goes one way
// along a row (a sum of a value and a multiple, each rounded, then cut to
// a whole number), so this is the most runs of one colour it falls into,
// less one.
int colour_steps(Uint32 a, Uint32 b) {
#if defined(__SSE2__)
  return _mm_cvtsi128_si32(_mm_sad_epu8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))));
#else
  int steps = 0;
  for (int k = 0; k < 32; k += 8) steps += std::abs(static_cast<int>(a >> k & 255) - static_cast<int>(b >> k & 255));
  return steps;
#endif
}

// A shaded row whose colour changes seldom along it (a gradient running
// mostly across the rows, as a wall's): each run of one colour found by
// halving, with the very sums of its pixels, and filled whole.
void shade_runs(Uint32* out, int n, const Shade& sh, Uint32 last, Lay lay) {
  int j = 0;
  Uint32 c = shade_at(sh, 0);
  while (j < n) {
    if (c == last) {
      lay.run(out + j, n - j, c);
      return;
    }
    // Pixel lo has colour c, pixel hi (the row's last, or a probe) not.
    int lo = j, hi = n - 1;
    Uint32 at_hi = last;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      const Uint32 m = shade_at(sh, mid);
      if (m == c)
        lo = mid;
      else
        hi = mid, at_hi = m;
    }
    lay.run(out + j, hi - j, c);
    j = hi, c = at_hi;
  }
}

// A run found costs some ten pixels' probes, each a pixel's sums; a long
// row of few runs takes far less that way than pixel by pixel.
constexpr int kRunsFrom = 32, kPixelsPerStep = 32;

// `n` pixels of a shaded row, laid as `lay` lays them, one by one, each
// pixel's four channels at once, or by runs where it has few.
void shade_row(Uint32* out, int n, const Shade& sh, Lay lay) {
  if (n >= kRunsFrom) {
    const Uint32 last = shade_at(sh, n - 1);
    if (colour_steps(shade_at(sh, 0), last) * kPixelsPerStep <= n) return shade_runs(out, n, sh, last, lay);
  }
  for (int i = 0; i < n; ++i) {
    const Uint32 c = shade_at(sh, i);
    out[i] = lay.blend ? blend_straight(c, out[i]) : c;
  }
}

#if defined(WB_BLEND_AVX2)
// A shaded triangle's rows as shade_row() lays them, to the bit, from three
// pixels on eight at a time (the last few too), with the lanes set up once
// for the triangle: a body's wedges are mostly rows of a few pixels, where
// setting up each row cost more than its pixels. Only the channels in
// `kVary` (bit k: channel k) change along a row; each of the others keeps
// its first pixel's value (its step is nothing).
// Row y (of h) runs from column lo[y] to hi[y] of `row`, pitch bytes
// apart, with `w` pixels from its column 0 to the end of the surface's
// row. Each channel's sums as fill_one() makes them start at column 0 of
// the first row.
template <bool kBlend, int kVary>
__attribute__((target("avx2"))) void shade_rows8(Uint8* row, int pitch, int w, int h, const std::int64_t* lo,
                                                 const std::int64_t* hi, const Sums& sums, Shade& sh, Lay lay) {
  __m256d nr = _mm256_loadu_pd(sums[0].data());
  const __m256d nx = _mm256_loadu_pd(sums[1].data()), ny = _mm256_loadu_pd(sums[2].data()),
                hf = _mm256_loadu_pd(sums[3].data()), sc = _mm256_loadu_pd(sums[4].data());
  __m256d step[4];
  for (int k = 0; k < 4; ++k) step[k] = _mm256_set1_pd(sh.step[k]);
  // The bytes of the channels that keep their first pixel's value.
  constexpr Uint32 kKept = (kVary & 1 ? 0 : 0xFFu) | (kVary & 2 ? 0 : 0xFF00u) | (kVary & 4 ? 0 : 0xFF0000u) |
                           (kVary & 8 ? 0 : 0xFF000000u);
  const __m256d eight = _mm256_set1_pd(8), j_lo0 = _mm256_setr_pd(0, 1, 2, 3), j_hi0 = _mm256_setr_pd(4, 5, 6, 7);
  for (int y = 0; y < h; ++y, row += pitch, nr = _mm256_add_pd(nr, ny)) {
    const std::int64_t first = lo[y], last = hi[y];
    if (first > last) continue;
    // The sums shade_row() takes from sh.at, channel by channel in the
    // same order.
    const __m256d at4 = _mm256_mul_pd(
        _mm256_add_pd(_mm256_add_pd(nr, _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(first)), nx)), hf), sc);
    Uint32* const out = reinterpret_cast<Uint32*>(row) + first;
    const int n = static_cast<int>(last - first + 1), room = static_cast<int>(w - first);
    if (n >= kRunsFrom || n < 3) {  // runs, or too short for the lanes to gain
      _mm256_storeu_pd(sh.at, at4);
      if (n >= kRunsFrom) {
        const Uint32 end = shade_at(sh, n - 1);
        if (colour_steps(shade_at(sh, 0), end) * kPixelsPerStep <= n) {
          shade_runs(out, n, sh, end, lay);
          continue;
        }
      } else {
        for (int i = 0; i < n; ++i) {
          const Uint32 c = shade_at(sh, i);
          out[i] = kBlend ? blend_straight(c, out[i]) : c;
        }
        continue;
      }
    }
    __m256d at[4];
    if (kVary & 1) at[0] = _mm256_permute4x64_pd(at4, 0x00);
    if (kVary & 2) at[1] = _mm256_permute4x64_pd(at4, 0x55);
    if (kVary & 4) at[2] = _mm256_permute4x64_pd(at4, 0xAA);
    if (kVary & 8) at[3] = _mm256_permute4x64_pd(at4, 0xFF);
    // The first pixel's channels, each in 0 to 255, packed into its bytes.
    const __m128i first4 = _mm256_cvttpd_epi32(at4);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first4, first4), _mm_setzero_si128());
    const __m256i kept = _mm256_set1_epi32(static_cast<int>(static_cast<Uint32>(_mm_cvtsi128_si32(bytes)) & kKept));
    __m256d j_lo = j_lo0, j_hi = j_hi0;
    for (int i = 0; i < n; i += 8) {
      __m256i px = kept;
      for (int k = 0; k < 4; ++k) {
        if (!(kVary >> k & 1)) continue;
        const __m128i lo4 = _mm256_cvttpd_epi32(_mm256_add_pd(at[k], _mm256_mul_pd(j_lo, step[k])));
        const __m128i hi4 = _mm256_cvttpd_epi32(_mm256_add_pd(at[k], _mm256_mul_pd(j_hi, step[k])));
        const __m256i c = _mm256_inserti128_si256(_mm256_castsi128_si256(lo4), hi4, 1);
        px = _mm256_or_si256(px, k == 0 ? c : _mm256_slli_epi32(c, 8 * k));
      }
      const int left = n - i;
      Uint32* o = out + i;
      __m256i* op = reinterpret_cast<__m256i*>(o);
      if (left >= 8) {
        _mm256_storeu_si256(op, kBlend ? straight8(px, _mm256_loadu_si256(op)) : px);
      } else if (room - i >= 8) {
        // The row's last few, the pixels after them in the surface's row
        // written back as read: a masked store costs far more.
        const __m256i under = _mm256_loadu_si256(op);
        _mm256_storeu_si256(op, _mm256_blendv_epi8(under, kBlend ? straight8(px, under) : px, first_lanes(left)));
      } else {  // at the surface's edge: only the row's own pixels
        if (kBlend) px = straight8(px, _mm256_maskload_epi32(reinterpret_cast<const int*>(o), first_lanes(left)));
        store_first(o, px, left);
      }
      j_lo = _mm256_add_pd(j_lo, eight), j_hi = _mm256_add_pd(j_hi, eight);
    }
  }
}
#endif

// Room for each row of a box's first and last column, on the stack for all
// but the tallest.
class RowSpans {
 public:
  explicit RowSpans(int h) {
    if (h > kRows) {
      thread_local std::vector<std::int64_t> lo_more, hi_more;
      lo_more.resize(static_cast<std::size_t>(h)), hi_more.resize(static_cast<std::size_t>(h));
      lo = lo_more.data(), hi = hi_more.data();
    }
  }
  static constexpr int kRows = 256;
  std::int64_t lo_rows[kRows], hi_rows[kRows];
  std::int64_t* lo = lo_rows;
  std::int64_t* hi = hi_rows;
};

// Each row of `box` gets the first and last column (first > last: none) the
// convex ring p, gone round once `clockwise` or not, covers there: each edge
// bounds the rows whose centres lie strictly between its ends (no centre lies
// on a corner's row), from the left or from the right, never both, and
// inside the ring the other edges on its side let all of those through.
// `box` lies within the ring's bounds, so every centre of its rows lies
// strictly between the ring's top and bottom, where the ring crosses it
// exactly twice: each row gets its first column from one edge and its last
// from another, and none needs setting beforehand.
void ring_rows(const Fp* p, int n, bool clockwise, const SDL_Rect& box, std::int64_t* lo, std::int64_t* hi) {
  const int px = (box.x << kFpBits) + (1 << kFpBits) / 2;
  const int sign = clockwise ? 1 : -1;
  const std::int64_t right_most = box.w - 1;
  for (int i = 0; i < n; ++i) {
    const Fp a = p[i], b = p[i + 1 < n ? i + 1 : 0];
    if (a.y == b.y) continue;  // level: it meets no row's centre
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const int r0 = std::max(0, ((top >> kFpBits) - box.y)), r1 = std::min(box.h, (bottom >> kFpBits) - box.y);
    if (r0 >= r1) continue;
    const int py = ((box.y + r0) << kFpBits) + (1 << kFpBits) / 2;
    Edge e = edge(sign * cross(a, b, px, py), sign * ((a.y - b.y) << kFpBits), sign * ((b.x - a.x) << kFpBits),
                  top_left(a, b, clockwise) ? 0 : -1);
    if (e.side == 1)
      for (int r = r0; r < r1; ++r, e.next()) lo[r] = std::max<std::int64_t>(e.q, 0);
    else
      for (int r = r0; r < r1; ++r, e.next()) hi[r] = std::min(e.q, right_most);
  }
}

void fill_one(SDL_Surface* s, const SDL_Rect& bounds, const SDL_Vertex& v0, const SDL_Vertex& v1,
              const SDL_Vertex& v2, Lay lay) {
  const Fp d0 = corner(v0), d1 = corner(v1), d2 = corner(v2);
  std::int64_t area = cross(d0, d1, d2.x, d2.y);
  if (area == 0) return;
  const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
  const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
  SDL_Rect box{min_x >> kFpBits, min_y >> kFpBits, (max_x - min_x) >> kFpBits, (max_y - min_y) >> kFpBits};
  if (!cut(box, bounds)) return;
  const bool clockwise = area > 0;
  area = std::abs(area);
  RowSpans rows(box.h);
  const Fp ring[3] = {d0, d1, d2};
  ring_rows(ring, 3, clockwise, box, rows.lo, rows.hi);
  Uint8* row = static_cast<Uint8*>(s->pixels) + box.y * s->pitch;
  const SDL_Color c0 = v0.color, c1 = v1.color, c2 = v2.color;
  // One colour: its rows are runs, with no sums to set up.
  if (same(c0, c1) && same(c1, c2)) {
    const Uint32 flat = argb(c0.r, c0.g, c0.b, c0.a);
    for (int y = 0; y < box.h; ++y, row += s->pitch) {
      const std::int64_t first = rows.lo[y], last = rows.hi[y];
      if (first <= last) lay.run(reinterpret_cast<Uint32*>(row) + box.x + first, last - first + 1, flat);
    }
    return;
  }
  int step_x0 = (d1.y - d2.y) << kFpBits, step_x1 = (d2.y - d0.y) << kFpBits, step_x2 = (d0.y - d1.y) << kFpBits;
  int step_y0 = (d2.x - d1.x) << kFpBits, step_y1 = (d0.x - d2.x) << kFpBits, step_y2 = (d1.x - d0.x) << kFpBits;
  const int px = (box.x << kFpBits) + (1 << kFpBits) / 2, py = (box.y << kFpBits) + (1 << kFpBits) / 2;
  std::int64_t row0 = cross(d1, d2, px, py), row1 = cross(d2, d0, px, py),
               row2 = cross(d0, d1, px, py);
  if (!clockwise) {
    step_x0 = -step_x0, step_x1 = -step_x1, step_x2 = -step_x2;
    step_y0 = -step_y0, step_y1 = -step_y1, step_y2 = -step_y2;
    row0 = -row0, row1 = -row1, row2 = -row2;
  }
  // A shaded channel's value at a pixel is (w0 c0 + w1 c1 + w2 c2) / area,
  // rounded down, as SDL divides it out. Each row takes it in doubles as
  // (n + 1/2) / area at its first pixel plus a step per pixel: n is a whole
  // number below 2^40 and the area one below 2^32, so the true value lies
  // at least 1/2 / area (2^-33) from a whole number, and the doubles' error
  // (a few parts in 2^45 of at most 255) never carries it across one.
  const double inv = 1.0 / static_cast<double>(area);
  const SDL_Color cs[3] = {c0, c1, c2};
  auto value = [&](int k) {
    auto of = [k](SDL_Color c) { return k == 0 ? c.b : k == 1 ? c.g : k == 2 ? c.r : c.a; };
    return std::array<std::int64_t, 3>{of(cs[0]), of(cs[1]), of(cs[2])};
  };
  Shade sh{};
  // Each channel's n at column 0 of the row, and its steps along a row and
  // down to the next, in doubles: whole numbers far below 2^53, so exact, and
  // so are their sums. Its first pixel is (n + half) * scale: a channel of
  // one value at every corner takes that value (the weights sum to the
  // area), plus a half, and steps by nothing.
  alignas(16) Sums sums{};
  auto& [n_row, n_x, n_y, half, scale] = sums;
  for (int k = 0; k < 4; ++k) {
    const auto kv = value(k);
    if (kv[0] == kv[1] && kv[1] == kv[2]) {
      n_row[k] = static_cast<double>(kv[0]) + 0.5, scale[k] = 1;
      continue;
    }
    n_row[k] = static_cast<double>(row0 * kv[0] + row1 * kv[1] + row2 * kv[2]);
    n_x[k] = static_cast<double>(step_x0 * kv[0] + step_x1 * kv[1] + step_x2 * kv[2]);
    n_y[k] = static_cast<double>(step_y0 * kv[0] + step_y1 * kv[1] + step_y2 * kv[2]);
    half[k] = 0.5, scale[k] = inv;
    sh.step[k] = n_x[k] * inv;
  }
#if defined(WB_BLEND_AVX2)
  if (lay.wide) {
    using Rows = void (*)(Uint8*, int, int, int, const std::int64_t*, const std::int64_t*, const Sums&, Shade&, Lay);
    // The colours and the alpha apart: an opaque wall's alpha, a fading
    // particle's colour hold.
    static constexpr Rows kRows[2][3] = {{shade_rows8<false, 7>, shade_rows8<false, 8>, shade_rows8<false, 15>},
                                         {shade_rows8<true, 7>, shade_rows8<true, 8>, shade_rows8<true, 15>}};
    const bool colours = sh.step[0] != 0 || sh.step[1] != 0 || sh.step[2] != 0, alpha = sh.step[3] != 0;
    kRows[lay.blend][colours && !alpha ? 0 : !colours ? 1 : 2](row + box.x * 4, s->pitch, s->w - box.x, box.h, rows.lo,
                                                              rows.hi, sums, sh, lay);
    return;
  }
#endif
#if defined(__SSE2__)
  // Two channels side by side, in the very steps of the sums below.
  __m128d nr[2] = {_mm_load_pd(&n_row[0]), _mm_load_pd(&n_row[2])};
  const __m128d nx[2] = {_mm_load_pd(&n_x[0]), _mm_load_pd(&n_x[2])}, ny[2] = {_mm_load_pd(&n_y[0]), _mm_load_pd(&n_y[2])},
                hf[2] = {_mm_load_pd(&half[0]), _mm_load_pd(&half[2])},
                sc[2] = {_mm_load_pd(&scale[0]), _mm_load_pd(&scale[2])};
#endif
  for (int y = 0; y < box.h; ++y, row += s->pitch) {
    const std::int64_t first = rows.lo[y], last = rows.hi[y];
#if defined(__SSE2__)
    if (first <= last) {
      const __m128d at = _mm_set1_pd(static_cast<double>(first));
      for (int k = 0; k < 2; ++k)
        _mm_store_pd(sh.at + 2 * k, _mm_mul_pd(_mm_add_pd(_mm_add_pd(nr[k], _mm_mul_pd(at, nx[k])), hf[k]), sc[k]));
    }
    nr[0] = _mm_add_pd(nr[0], ny[0]), nr[1] = _mm_add_pd(nr[1], ny[1]);
#else
    if (first <= last) {
      const double at = static_cast<double>(first);
      for (int k = 0; k < 4; ++k) sh.at[k] = (n_row[k] + at * n_x[k] + half[k]) * scale[k];
    }
    for (int k = 0; k < 4; ++k) n_row[k] += n_y[k];
#endif
    if (first <= last)
      shade_row(reinterpret_cast<Uint32*>(row) + box.x + first, static_cast<int>(last - first + 1), sh, lay);
  }
}

// Whether four corners turn the same way at each, none straight on: a
// convex quad gone round once (its turns add up to one round), as most of
// a stroke's sides are, with no need to follow each way's flips.
bool plain_quad(const std::vector<Fp>& p) {
  if (p.size() != 4) return false;
  bool left = false, right = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const Fp a = p[(i + 3) & 3], b = p[i], c = p[(i + 1) & 3];
    const std::int64_t t = static_cast<std::int64_t>(b.x - a.x) * (c.y - b.y) - static_cast<std::int64_t>(b.y - a.y) * (c.x - b.x);
    if (t == 0) return false;
    (t > 0 ? left : right) = true;
  }
  return left != right;
}

// A fan of one colour, triangles (p0, p[i], p[i + 1]) over the corners of a
// convex polygon (an ellipse's or a rounded box's fill): together they cover
// exactly the pixels the polygon's own edges let through, each taking the
// bias of the one triangle it bounds, so each row is filled once, from its
// left edge to its right one, where the triangles made a run each. False,
// with nothing drawn, for corners that are not a convex polygon gone round
// once in one direction.
bool fill_fan(SDL_Surface* s, const SDL_Rect& bounds, const std::vector<Fp>& p, Uint32 colour, Lay lay) {
  const int n = static_cast<int>(p.size());
  std::int64_t twice_area = 0;
  if (plain_quad(p)) {
    twice_area = cross(p[0], p[1], p[2].x, p[2].y) + cross(p[0], p[2], p[3].x, p[3].y);
  } else {
    // Every turn one way (or straight on), and each way's direction changing
    // sign twice round the ring: convex, and gone round once.
    int turns = 0;
    bool bent = false;
    auto turn = [&](Fp from, Fp to) {
      const std::int64_t t = static_cast<std::int64_t>(from.x) * to.y - static_cast<std::int64_t>(from.y) * to.x;
      if (t == 0) {
        bent = bent || static_cast<std::int64_t>(from.x) * to.x + static_cast<std::int64_t>(from.y) * to.y < 0;
      } else {
        bent = bent || (turns != 0 && (t > 0) != (turns > 0));
        turns = t > 0 ? 1 : -1;
      }
    };
    struct Flips {
      int first = 0, last = 0, count = 0;
      void add(int d) {
        if (d == 0) return;
        if (last != 0 && (d > 0) != (last > 0)) ++count;
        if (first == 0) first = d;
        last = d;
      }
      int round() const { return count + (first != 0 && (first > 0) != (last > 0)); }
    } fx, fy;
    Fp first_dir{0, 0}, prev_dir{0, 0};
    for (int i = 0; i < n; ++i) {
      const Fp a = p[static_cast<std::size_t>(i)], b = p[static_cast<std::size_t>(i + 1 < n ? i + 1 : 0)];
      const Fp dir{b.x - a.x, b.y - a.y};
      if (i >= 1 && i + 1 < n) twice_area += cross(p[0], a, b.x, b.y);
      if (dir.x == 0 && dir.y == 0) continue;
      if (prev_dir.x != 0 || prev_dir.y != 0)
        turn(prev_dir, dir);
      else
        first_dir = dir;
      prev_dir = dir;
      fx.add(dir.x), fy.add(dir.y);
    }
    if (prev_dir.x == 0 && prev_dir.y == 0) return true;  // one point: no triangle has an area
    turn(prev_dir, first_dir);
    if (bent || fx.round() > 2 || fy.round() > 2) return false;
  }
  if (twice_area == 0) return true;  // all on one line: nothing shows
  const bool clockwise = twice_area > 0;
  int min_x = p[0].x, max_x = p[0].x, min_y = p[0].y, max_y = p[0].y;
  if (n == 4) {  // a stroke's side, the most common: no loop to set up
    min_x = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), max_x = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    min_y = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), max_y = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  } else {
    for (const Fp& q : p) {
      min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
      min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
    }
  }
  SDL_Rect box{min_x >> kFpBits, min_y >> kFpBits, (max_x - min_x) >> kFpBits, (max_y - min_y) >> kFpBits};
  if (!cut(box, bounds)) return true;
  RowSpans rows(box.h);
  std::int64_t* lo = rows.lo;
  std::int64_t* hi = rows.hi;
  ring_rows(p.data(), n, clockwise, box, lo, hi);
  for (int r = 0; r < box.h; ++r) {
    const std::int64_t first = lo[r], last = hi[r];
    if (first > last) continue;
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (box.y + r) * s->pitch) + box.x;
    lay.run(out + first, last - first + 1, colour);
  }
  return true;
}

// Whether SDL might take two triangles in a row for the halves of an
// upright rectangle (which it fills as one): their corners make at most
// two columns and two rows of whole pixels.
bool maybe_rectangle(const SDL_Vertex* v, const int* a, const int* b) {
  const int ids[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  const int x0 = static_cast<int>(v[ids[0]].position.x), y0 = static_cast<int>(v[ids[0]].position.y);
  int x1 = x0, y1 = y0;  // the other column and row, once one is met
  for (int k = 1; k < 6; ++k) {
    const int x = static_cast<int>(v[ids[k]].position.x), y = static_cast<int>(v[ids[k]].position.y);
    if (x != x0) {
      if (x1 == x0)
        x1 = x;
      else if (x != x1)
        return false;
    }
    if (y != y0) {
      if (y1 == y0)
        y1 = y;
      else if (y != y1)
        return false;
    }
  }
  return true;
}

}  // namespace

bool fill_triangles(SDL_Renderer* r, SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex* v, int nv,
                    const int* idx, int ni, bool blend) {
  if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(target) || ni % 3 != 0)
    return false;
  unsigned top = 0;  // the highest index, a negative one higher than any
  for (int k = 0; k < ni; ++k) top = std::max(top, static_cast<unsigned>(idx[k]));
  if (ni > 0 && (nv <= 0 || top >= static_cast<unsigned>(nv))) return false;
  auto near = [v](int k) {
    const SDL_FPoint p = v[k].position;
    return std::abs(p.x) < kFar && std::abs(p.y) < kFar;
  };
  // Each corner once (a batch's corners are each used by a triangle or
  // more); only where one is far, each used one.
  bool all_near = true;
  for (int k = 0; k < nv && all_near; ++k) all_near = near(k);
  if (!all_near)
    for (int k = 0; k < ni; ++k)
      if (!near(idx[k])) return false;
  SDL_Rect bounds{0, 0, target->w, target->h};
  if (clip && !SDL_IntersectRect(&bounds, clip, &bounds)) return true;
  // SDL pairs each triangle with the one before it that it did not pair:
  // runs of possible pairs go to SDL whole, the others are filled here.
  const int n = ni / 3;
#if defined(WB_BLEND_AVX2)
  const Lay lay{blend, has_wide_lanes()};
#else
  const Lay lay{blend};
#endif
  thread_local std::vector<Fp> ring;
  // Whether triangle k might pair with k + 1, asked of each pair once.
  thread_local std::vector<char> pairs;
  pairs.resize(static_cast<std::size_t>(n));
  for (int k = 0; k + 1 < n; ++k) pairs[static_cast<std::size_t>(k)] = maybe_rectangle(v, idx + 3 * k, idx + 3 * (k + 1));
  if (n > 0) pairs[static_cast<std::size_t>(n - 1)] = false;
  auto paired = [&](int k) { return pairs[static_cast<std::size_t>(k)] != 0; };
  for (int i = 0; i < n;) {
    int j = i;
    while (paired(j)) ++j;
    if (j > i) {
      SDL_RenderGeometry(r, nullptr, v, nv, idx + 3 * i, 3 * (j + 1 - i));
      i = j + 1;
      continue;
    }
    // Triangles fanned from one corner, one colour, none paired with the
    // next: filled together where they make a convex polygon.
    const int* t = idx + 3 * i;
    const SDL_Color c = v[t[0]].color;
    auto one_colour = [&](const int* u) {
      return same(v[u[0]].color, c) && same(v[u[1]].color, c) && same(v[u[2]].color, c);
    };
    int e = i;
    if (one_colour(t))
      while (e + 1 < n && idx[3 * (e + 1)] == t[0] && idx[3 * (e + 1) + 1] == idx[3 * e + 2] &&
             one_colour(idx + 3 * (e + 1)) && !paired(e + 1))
        ++e;
    if (e > i) {
      ring.clear();
      ring.push_back(corner(v[t[0]]));
      ring.push_back(corner(v[t[1]]));
      for (int k = i; k <= e; ++k) ring.push_back(corner(v[idx[3 * k + 2]]));
      if (!fill_fan(target, bounds, ring, argb(c.r, c.g, c.b, c.a), lay))
        for (int k = i; k <= e; ++k)
          fill_one(target, bounds, v[idx[3 * k]], v[idx[3 * k + 1]], v[idx[3 * k + 2]], lay);
      i = e + 1;
      continue;
    }
    // Two triangles of one colour on either side of an edge they share (a
    // stroke's side is such a quad), the second not paired with the next:
    // filled together where they make a convex quad.
    if (i + 1 < n && one_colour(t) && one_colour(t + 3)) {
      const int* u = t + 3;
      int shared = 0, own = -1;
      for (int k = 0; k < 3; ++k) {
        if (u[k] == t[1] || u[k] == t[2])
          ++shared;
        else
          own = u[k];
      }
      if (shared == 2 && own != t[0] && t[0] != t[1] && t[1] != t[2] && t[2] != t[0] &&
          !paired(i + 1)) {
        ring.assign({corner(v[t[0]]), corner(v[t[1]]), corner(v[own]), corner(v[t[2]])});
        if (!fill_fan(target, bounds, ring, argb(c.r, c.g, c.b, c.a), lay)) {
          fill_one(target, bounds, v[t[0]], v[t[1]], v[t[2]], lay);
          fill_one(target, bounds, v[u[0]], v[u[1]], v[u[2]], lay);
        }
        i += 2;
        continue;
      }
    }
    fill_one(target, bounds, v[t[0]], v[t[1]], v[t[2]], lay);
    ++i;
  }
  return true;
}

}  // namespace wb
