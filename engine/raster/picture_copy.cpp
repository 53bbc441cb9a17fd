#include "engine/raster/picture_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/raster/pixel_blend.h"
#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wb {

namespace {

constexpr std::uint32_t kLow = 0x00FF00FFu;  // blue and red: two channels at a time

std::uint32_t premultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto ch = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | ch(p >> 16 & 255) << 16 | ch(p >> 8 & 255) << 8 | ch(p & 255);
}

// Half the size, each texel the mean of the (up to) four it stands for;
// texels past an odd edge count as see-through.
PmPixels halve(const PmPixels& s) {
  PmPixels h;
  h.w = std::max(1, (s.w + 1) / 2);
  h.h = std::max(1, (s.h + 1) / 2);
  h.px.resize(static_cast<std::size_t>(h.w) * h.h);
  auto at = [&](int x, int y) -> std::uint32_t {
    return x < s.w && y < s.h ? s.px[static_cast<std::size_t>(y) * s.w + x] : 0;
  };
  for (int y = 0; y < h.h; ++y)
    for (int x = 0; x < h.w; ++x) {
      const std::uint32_t p[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                  at(2 * x + 1, 2 * y + 1)};
      std::uint32_t out = 0;
      for (int c = 0; c < 32; c += 8) {
        std::uint32_t sum = 2;
        for (std::uint32_t v : p) sum += v >> c & 255;
        out |= (sum / 4) << c;
      }
      h.px[static_cast<std::size_t>(y) * h.w + x] = out;
    }
  return h;
}

// a + (b - a) * f / 256 on each of four channels.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t lo = ((a & kLow) * g + (b & kLow) * f) >> 8 & kLow;
  const std::uint32_t hi = ((a >> 8 & kLow) * g + (b >> 8 & kLow) * f) & ~kLow;
  return lo | hi;
}

// Every channel times k / 256 (k up to 256).
inline std::uint32_t scale(std::uint32_t p, std::uint32_t k) {
  return ((p & kLow) * k >> 8 & kLow) | ((p >> 8 & kLow) * k & ~kLow);
}

// PmPixels::quads, for a grey picture at least two texels wide and high.
void make_grey_quads(PmPixels& p) {
  p.quads.clear();
  if (p.w < 2 || p.h < 2) return;
  for (const std::uint32_t t : p.px)
    if (t != (t & 255) * 0x01010101u) return;
  const int w1 = p.w + 1, h1 = p.h + 1;
  p.quads.resize(static_cast<std::size_t>(w1) * h1);
  auto at = [&](int x, int y) {
    return p.px[static_cast<std::size_t>(std::clamp(y, 0, p.h - 1)) * p.w + std::clamp(x, 0, p.w - 1)] & 255;
  };
  for (int y = -1; y < p.h; ++y)
    for (int x = -1; x < p.w; ++x)
      p.quads[static_cast<std::size_t>(y + 1) * w1 + (x + 1)] =
          at(x, y) | at(x + 1, y) << 8 | at(x, y + 1) << 16 | at(x + 1, y + 1) << 24;
}

}  // namespace

std::shared_ptr<const PmPicture> PmPicture::from_argb(const std::uint32_t* px, int w, int h, int stride) {
  auto pic = std::make_shared<PmPicture>();
  if (w <= 0 || h <= 0) return pic;
  PmPixels base;
  base.w = w, base.h = h;
  base.px.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      base.px[static_cast<std::size_t>(y) * w + x] = premultiply(px[static_cast<std::size_t>(y) * stride + x]);
  pic->levels.push_back(std::move(base));
  while (pic->levels.back().w > 1 || pic->levels.back().h > 1) {
    PmPixels next = halve(pic->levels.back());
    pic->levels.push_back(std::move(next));
  }
  for (PmPixels& l : pic->levels) make_grey_quads(l);
  return pic;
}

std::uint32_t unpremultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : p;
  auto ch = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | ch(p >> 16 & 255) << 16 | ch(p >> 8 & 255) << 8 | ch(p & 255);
}

PlacedQuad place_quad(const std::array<Point, 4>& q) {
  PlacedQuad at;
  const Point o = q[0];
  const double e1x = q[1].x - o.x, e1y = q[1].y - o.y, e3x = q[3].x - o.x, e3y = q[3].y - o.y;
  constexpr double kFar = 1e6;
  for (double v : {o.x, o.y, e1x, e1y, e3x, e3y})
    if (!(std::abs(v) < kFar)) return at;
  // The corner's fraction of a pixel, to a 32nd; the box starts a pixel
  // before the picture's leftmost and topmost reach, for its soft edge.
  const double ix = std::floor(o.x), iy = std::floor(o.y);
  const double fx = std::round((o.x - ix) * 32) / 32, fy = std::round((o.y - iy) * 32) / 32;
  const double minx = std::min({0.0, e1x, e3x, e1x + e3x}), maxx = std::max({0.0, e1x, e3x, e1x + e3x});
  const double miny = std::min({0.0, e1y, e3y, e1y + e3y}), maxy = std::max({0.0, e1y, e3y, e1y + e3y});
  const double bx = std::floor(fx + minx) - 1, by = std::floor(fy + miny) - 1;
  const Point c{fx - bx, fy - by};
  at.q = {c, Point{c.x + e1x, c.y + e1y}, Point{c.x + e1x + e3x, c.y + e1y + e3y}, Point{c.x + e3x, c.y + e3y}};
  at.x = static_cast<int>(ix + bx), at.y = static_cast<int>(iy + by);
  at.w = static_cast<int>(std::ceil(c.x + maxx)) + 2, at.h = static_cast<int>(std::ceil(c.y + maxy)) + 2;
  return at;
}

namespace {

#if defined(WB_BLEND_AVX2)
// The inside of an unmodulated, opaque row two pixels at a time, from x to
// `last`, each in its own 128-bit lane by the very sums of the one-pixel
// form below; u and v step on with it. Returns where it stopped (one
// pixel may be left).
__attribute__((target("avx2"))) int texel_means2(std::uint32_t* out, const std::uint32_t* texel, std::ptrdiff_t stride,
                                                 int x, int last, std::int64_t& u_at, std::int64_t& v_at,
                                                 std::int64_t du, std::int64_t dv) {
  std::int64_t u = u_at, v = v_at;  // kept in registers: the stores might alias them
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  // Each lane's pixel's weights across and down, as below.
  __m256i low_u = _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(u & 0xFFFF)),
                                    _mm_set1_epi16(static_cast<short>((u + du) & 0xFFFF)));
  __m256i low_v = _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(v & 0xFFFF)),
                                    _mm_set1_epi16(static_cast<short>((v + dv) & 0xFFFF)));
  const __m256i step_u = _mm256_set1_epi16(static_cast<short>(2 * du & 0xFFFF));
  const __m256i step_v = _mm256_set1_epi16(static_cast<short>(2 * dv & 0xFFFF));
  for (; x < last; x += 2, u += 2 * du, v += 2 * dv, low_u = _mm256_add_epi16(low_u, step_u),
                   low_v = _mm256_add_epi16(low_v, step_v)) {
    const std::uint32_t* a = texel + static_cast<std::ptrdiff_t>(v >> 16) * stride + static_cast<std::ptrdiff_t>(u >> 16);
    const std::uint32_t* b =
        texel + static_cast<std::ptrdiff_t>((v + dv) >> 16) * stride + static_cast<std::ptrdiff_t>((u + du) >> 16);
    const __m128i qa = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + stride)));
    const __m128i qb = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + stride)));
    const __m256i q = _mm256_setr_m128i(qa, qb);
    const __m256i q_lo = _mm256_unpacklo_epi8(q, zero), q_hi = _mm256_unpackhi_epi8(q, zero);
    const __m256i wu = _mm256_srli_epi16(low_u, 8), wv = _mm256_srli_epi16(low_v, 8);
    const __m256i across = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(q_lo, _mm256_sub_epi16(full, wu)), _mm256_mullo_epi16(q_hi, wu)), 8);
    const __m256i down = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(across, _mm256_sub_epi16(full, wv)),
                                                            _mm256_mullo_epi16(_mm256_srli_si256(across, 8), wv)),
                                           8);
    const __m256i px = _mm256_packus_epi16(down, down);
    out[x] = static_cast<std::uint32_t>(_mm256_extract_epi32(px, 0));
    out[x + 1] = static_cast<std::uint32_t>(_mm256_extract_epi32(px, 4));
  }
  u_at = u, v_at = v;
  return x;
}
#endif

// How a placed picture is sampled: its level, where pixel centres lie
// across it, its soft edges and its modulation. Null `src` when nothing of
// it shows.
struct Sampling {
  const PmPixels* src = nullptr;
  Point o;
  double kx = 0, ky = 0;                     // texels of `src` across the picture's width and height
  double da_x = 0, da_y = 0, db_x = 0, db_y = 0;  // a, b (0 to 1 across it) per pixel along x and y
  double hx = 0, hy = 0;                     // its width and height across it, in pixels
  double reach_a = 0, reach_b = 0;           // how far past its edges a pixel still takes a share
  double cov_max = 0;                        // the largest share a pixel takes
  std::uint32_t ma = 0, mr = 0, mg = 0, mb = 0;
  bool white = false;
  std::uint32_t k_whole = 0;  // a whole pixel's alpha, out of 256
  int wmax = 0, hmax = 0;
};

Sampling sampling(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod) {
  Sampling s;
  if (pic.levels.empty() || (mod >> 24) == 0 || at.w <= 0 || at.h <= 0) return s;
  const Point o = at.q[0];
  const double ex = at.q[1].x - o.x, ey = at.q[1].y - o.y;  // the picture's x axis across its width
  const double fx = at.q[3].x - o.x, fy = at.q[3].y - o.y;  // and its y axis down its height
  const double det = ex * fy - ey * fx;
  if (!std::isfinite(det) || std::abs(det) < 1e-9) return s;
  const double len_x = std::hypot(ex, ey), len_y = std::hypot(fx, fy);
  // The picture's width and height across it, in pixels.
  s.hx = std::abs(det) / len_y, s.hy = std::abs(det) / len_x;
  const PmPixels& top = pic.levels[0];
  // The level whose texels are no smaller than a pixel on screen.
  const double texels = std::min(top.w / len_x, top.h / len_y);
  int level = 0;
  // A level's scale is a power of two, exact in a double: made by a shift,
  // with no call into the maths library for each picture drawn.
  auto two_to = [](int n) { return static_cast<double>(std::uint64_t{1} << n); };
  while (level + 1 < static_cast<int>(pic.levels.size()) && level + 1 < 63 && texels >= two_to(level + 1)) ++level;
  s.src = &pic.levels[static_cast<std::size_t>(level)];
  s.o = o;
  s.kx = top.w / two_to(level), s.ky = top.h / two_to(level);
  // a, b: where a pixel centre lies across the picture, 0 to 1.
  s.da_x = fy / det, s.da_y = -fx / det, s.db_x = -ey / det, s.db_y = ex / det;
  // Past the edge, a pixel keeps the share of it the picture covers.
  s.reach_a = 0.5 / s.hx, s.reach_b = 0.5 / s.hy;
  s.cov_max = std::min(1.0, std::min(s.hx, s.hy));
  s.ma = mod >> 24, s.mr = mod >> 16 & 255, s.mg = mod >> 8 & 255, s.mb = mod & 255;
  s.white = (mod & 0xFFFFFFu) == 0xFFFFFFu;
  s.k_whole = static_cast<std::uint32_t>(static_cast<double>(s.ma) * (256.0 / 255.0) + 0.5);
  s.wmax = s.src->w - 1, s.hmax = s.src->h - 1;
  return s;
}

// Every pixel of the placed picture's box inside [lx0, lx1) x [ly0, ly1)
// (box pixels) that shows, as `put(x, y, premultiplied colour)`, or runs of
// them as `put_run(x, y, colours, n)`, where a colour of 0 shows nothing.
// The reference every faster way must match to the bit.
template <class Put, class PutRun>
void shade(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod, int lx0, int ly0, int lx1, int ly1,
           Put put, PutRun put_run) {
  lx0 = std::max(lx0, 0), ly0 = std::max(ly0, 0), lx1 = std::min(lx1, at.w), ly1 = std::min(ly1, at.h);
  if (lx0 >= lx1 || ly0 >= ly1) return;
  const Sampling sm = sampling(pic, at, mod);
  if (!sm.src) return;
  const PmPixels& src = *sm.src;
  const Point o = sm.o;
  const double kx = sm.kx, ky = sm.ky, da_x = sm.da_x, da_y = sm.da_y, db_x = sm.db_x, db_y = sm.db_y;
  const double hx = sm.hx, hy = sm.hy, reach_a = sm.reach_a, reach_b = sm.reach_b, cov_max = sm.cov_max;
  const std::uint32_t ma = sm.ma, mr = sm.mr, mg = sm.mg, mb = sm.mb, k_whole = sm.k_whole;
  const bool white = sm.white;
  const int wmax = sm.wmax, hmax = sm.hmax;
  const std::uint32_t* texel = src.px.data();

  // Narrows [c0, c1] to the columns x where lo < v0 + dv * x < hi.
  auto columns = [](double v0, double dv, double lo, double hi, double& c0, double& c1) {
    if (std::abs(dv) < 1e-12) {
      if (v0 <= lo || v0 >= hi) c0 = 1, c1 = 0;
      return;
    }
    double t0 = (lo - v0) / dv, t1 = (hi - v0) / dv;
    if (t0 > t1) std::swap(t0, t1);
    c0 = std::max(c0, t0), c1 = std::min(c1, t1);
  };

  // Narrows [x0, x1] to the columns x where lo <= v0 + dv * x <= hi, exactly.
  auto within = [](std::int64_t v0, std::int64_t dv, std::int64_t lo, std::int64_t hi, std::int64_t& x0,
                   std::int64_t& x1) {
    auto floor_div = [](std::int64_t n, std::int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); };
    auto ceil_div = [&](std::int64_t n, std::int64_t d) { return -floor_div(-n, d); };
    if (dv == 0) {
      if (v0 < lo || v0 > hi) x0 = 1, x1 = 0;
      return;
    }
    if (dv > 0) {
      x0 = std::max(x0, ceil_div(lo - v0, dv)), x1 = std::min(x1, floor_div(hi - v0, dv));
    } else {
      x0 = std::max(x0, ceil_div(hi - v0, dv)), x1 = std::min(x1, floor_div(lo - v0, dv));
    }
  };

#if defined(__SSE2__)
  std::vector<std::uint32_t> run(static_cast<std::size_t>(lx1 - lx0));
#endif
  for (int y = ly0; y < ly1; ++y) {
    const double cy = y + 0.5 - o.y, cx0 = 0.5 - o.x;  // pixel centres, from the first corner
    const double a0 = da_x * cx0 + da_y * cy, b0 = db_x * cx0 + db_y * cy;  // at column 0
    double c0 = lx0, c1 = lx1 - 1;
    columns(a0, da_x, -reach_a, 1 + reach_a, c0, c1);
    columns(b0, db_x, -reach_b, 1 + reach_b, c0, c1);
    const int xs = std::max(lx0, static_cast<int>(std::ceil(c0)));
    const int xe = std::min(lx1 - 1, static_cast<int>(std::floor(c1)));
    if (xs > xe) continue;
    // Texel coordinates in 16.16 fixed point, from texel centres. Each
    // pixel's values follow from the row's start alone, whatever part of
    // the row is drawn: a copy drawn once matches one drawn anew exactly.
    const std::int64_t du = std::llround(da_x * kx * 65536), dv = std::llround(db_x * ky * 65536);
    std::int64_t u = std::llround((a0 * kx - 0.5) * 65536) + du * xs, v = std::llround((b0 * ky - 0.5) * 65536) + dv * xs;
    // One pixel as the picture shows it there.
    auto pixel = [&](int x, std::int64_t pu, std::int64_t pv, bool inside) {
      const int iu = static_cast<int>(pu >> 16), iv = static_cast<int>(pv >> 16);
      const auto wu = static_cast<std::uint32_t>(pu >> 8 & 255), wv = static_cast<std::uint32_t>(pv >> 8 & 255);
      const int u0 = inside ? iu : std::clamp(iu, 0, wmax), u1 = inside ? iu + 1 : std::clamp(iu + 1, 0, wmax);
      const int v0 = inside ? iv : std::clamp(iv, 0, hmax), v1 = inside ? iv + 1 : std::clamp(iv + 1, 0, hmax);
      const std::uint32_t* r0 = texel + static_cast<std::ptrdiff_t>(v0) * src.w;
      const std::uint32_t* r1 = texel + static_cast<std::ptrdiff_t>(v1) * src.w;
      const std::uint32_t t00 = r0[u0], t10 = r0[u1], t01 = r1[u0], t11 = r1[u1];
      if ((t00 | t10 | t01 | t11) == 0) return;  // wholly see-through here
      std::uint32_t s = mix(mix(t00, t10, wu), mix(t01, t11, wu), wv);
      std::uint32_t k = k_whole;
      if (!inside) {
        // The share of the pixel inside the picture's edges.
        const double a = a0 + da_x * x, b = b0 + db_x * x;
        const double cov_a = std::clamp(0.5 + hx * std::min(a, 1 - a), 0.0, cov_max);
        const double cov_b = std::clamp(0.5 + hy * std::min(b, 1 - b), 0.0, cov_max);
        k = static_cast<std::uint32_t>(cov_a * cov_b * static_cast<double>(ma) * (256.0 / 255.0) + 0.5);
        if (k == 0) return;
      }
      if (k < 256) s = scale(s, k);
      if (!white) {
        const std::uint32_t r = (s >> 16 & 255) * mr / 255, g = (s >> 8 & 255) * mg / 255, bl = (s & 255) * mb / 255;
        s = (s & 0xFF000000u) | r << 16 | g << 8 | bl;
      }
      if (s != 0) put(x, y, s);
    };
    // The columns wholly inside the picture's edges whose texels all lie
    // inside it: no edge share to work out, nothing to clamp. They give what
    // the general form would, so the split never shows.
    int in0 = xe + 1, in1 = xe;
    if (cov_max >= 1) {
      double i0 = xs, i1 = xe;
      columns(a0, da_x, reach_a, 1 - reach_a, i0, i1);
      columns(b0, db_x, reach_b, 1 - reach_b, i0, i1);
      std::int64_t lo = static_cast<std::int64_t>(std::ceil(i0)) + 1, hi = static_cast<std::int64_t>(std::floor(i1)) - 1;
      const std::int64_t u_at0 = u - du * xs, v_at0 = v - dv * xs;
      within(u_at0, du, 0, static_cast<std::int64_t>(wmax) * 65536 - 1, lo, hi);
      within(v_at0, dv, 0, static_cast<std::int64_t>(hmax) * 65536 - 1, lo, hi);
      if (lo <= hi) in0 = static_cast<int>(lo), in1 = static_cast<int>(hi);
    }
    int x = xs;
    for (; x <= xe && x < in0; ++x, u += du, v += dv) pixel(x, u, v, false);
#if defined(__SSE2__)
    if (white && k_whole == 256 && x <= in1) {
      // Unmodulated and opaque, the inside is the texels' mean alone: each
      // channel widened to 16 bits, both rows mixed across at once, then
      // down, by the same sums as mix(); the row's run goes down in one go.
      const __m128i zero = _mm_setzero_si128();
      const int first = x;
      std::uint32_t* out = run.data() - first;
      const std::ptrdiff_t stride = src.w;  // kept in a register: the stores might alias it
#if defined(WB_BLEND_AVX2)
      if (has_wide_lanes()) x = texel_means2(out, texel, stride, x, in1, u, v, du, dv);
#endif
      // Each pixel's weights across and down, the 8 bits below a texel in
      // u and v, kept in every lane: the low 16 bits of u and v stepped on
      // as they are.
      const __m128i full = _mm_set1_epi16(256);
      const __m128i step_u = _mm_set1_epi16(static_cast<short>(du & 0xFFFF));
      const __m128i step_v = _mm_set1_epi16(static_cast<short>(dv & 0xFFFF));
      __m128i low_u = _mm_set1_epi16(static_cast<short>(u & 0xFFFF));
      __m128i low_v = _mm_set1_epi16(static_cast<short>(v & 0xFFFF));
      // A picture shown larger than it is takes the same four texels for
      // pixel after pixel: they are loaded and widened once for all of them.
      const std::uint32_t* held = nullptr;
      __m128i q = zero, q_lo = zero, q_hi = zero;
      bool alike = false;
      for (; x <= in1;
           ++x, u += du, v += dv, low_u = _mm_add_epi16(low_u, step_u), low_v = _mm_add_epi16(low_v, step_v)) {
        const std::uint32_t* r0 =
            texel + static_cast<std::ptrdiff_t>(v >> 16) * stride + static_cast<std::ptrdiff_t>(u >> 16);
        if (r0 != held) {
          held = r0;
          q = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + stride)));
          // All four texels alike (wholly see-through, or inside a flat
          // colour, as most of a picture shown larger than it is): their
          // mean is any of them.
          alike = _mm_movemask_epi8(_mm_cmpeq_epi32(q, _mm_shuffle_epi32(q, 0))) == 0xFFFF;
          q_lo = _mm_unpacklo_epi8(q, zero), q_hi = _mm_unpackhi_epi8(q, zero);
        }
        if (alike) {
          out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(q));
          continue;
        }
        const __m128i wu = _mm_srli_epi16(low_u, 8), wv = _mm_srli_epi16(low_v, 8);
        // [t00 t01] and [t10 t11] -> [top, bottom] mixed across.
        const __m128i across = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(q_lo, _mm_sub_epi16(full, wu)), _mm_mullo_epi16(q_hi, wu)), 8);
        const __m128i down = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(across, _mm_sub_epi16(full, wv)),
                          _mm_mullo_epi16(_mm_srli_si128(across, 8), wv)),
            8);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
      }
      put_run(first, y, run.data(), x - first);
    }
#endif
    for (; x <= in1; ++x, u += du, v += dv) pixel(x, u, v, true);
    for (; x <= xe; ++x, u += du, v += dv) pixel(x, u, v, false);
  }
}

// std::llround to the bit, without the library call: the whole part, and
// one more away from zero where what is left is a half or more. False for
// numbers too large to take.
bool round_half_away(double x, std::int64_t& out) {
  if (!(std::abs(x) < 0x1p62)) return false;
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  out = whole + static_cast<std::int64_t>(rest >= 0.5) - static_cast<std::int64_t>(rest <= -0.5);
  return true;
}

#if defined(WB_BLEND_AVX2)
// Where the lanes write: a box pixel (bx, by) at px[(y + by) * stride + x + bx].
struct BoxRows {
  std::uint32_t* px;
  std::ptrdiff_t stride;
  int x, y;
};

// Narrows [c0, c1] to about the columns x where lo < v0 + dv * x < hi, by
// the reciprocal `inv` of dv: widened by `margin` columns on each side
// (narrowed, where it is less than 0) for what that may put a column out.
// Along a flat axis (dv about 0), all or none, exactly as shade() says.
inline void about(double v0, double dv, double inv, double lo, double hi, double margin, double& c0, double& c1) {
  if (std::abs(dv) < 1e-12) {
    if (v0 <= lo || v0 >= hi) c0 = 1, c1 = 0;
    return;
  }
  double t0 = (lo - v0) * inv, t1 = (hi - v0) * inv;
  if (t0 > t1) std::swap(t0, t1);
  c0 = std::max(c0, t0 - margin), c1 = std::min(c1, t1 + margin);
}

// Drawn in 256-bit lanes (a processor with wider ones draws in these too).
namespace lanes256 {
#define WB_LANES_TARGET target("avx2")
#include "engine/raster/picture_lanes.inc"
#undef WB_LANES_TARGET
}  // namespace lanes256
#endif

inline void lay(std::uint32_t& d, std::uint32_t s) { d = s >> 24 == 255 ? s : over(s, d); }

}  // namespace

namespace {

// The first of a row's n pixels that is not wholly see-through (n for
// none), and one past the last from `first` on: a turned picture's box
// has long empty ends, passed by four pixels at a time.
int first_shown(const std::uint32_t* row, int n) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) != 0xFFFF) break;
  }
#endif
  while (x < n && row[x] == 0) ++x;
  return x;
}

int past_shown(const std::uint32_t* row, int first, int n) {
  int past = n;
#if defined(__SSE2__)
  for (; past - 4 >= first; past -= 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + past - 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) != 0xFFFF) break;
  }
#endif
  while (past > first && row[past - 1] == 0) --past;
  return past;
}

// The picture's pixels inside [lx0, lx1) x [ly0, ly1) of its box, blended
// over the pixels whose top left box pixel is px[y * stride + x] (columns
// up to lx1 lie in the target's rows, past the box too), or,
// `put` and `put_run` given for shade(), written by them.
template <class Put, class PutRun>
PictureLanes draw_over(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod, int lx0, int ly0, int lx1,
                       int ly1, PictureLanes lanes, std::uint32_t* px, std::ptrdiff_t stride, int x, int y, Put put,
                       PutRun put_run) {
#if defined(WB_BLEND_AVX2)
  if (lanes != PictureLanes::Plain && has_wide_lanes()) {
    const int x0 = std::max(lx0, 0), y0 = std::max(ly0, 0), x1 = std::min(lx1, at.w), y1 = std::min(ly1, at.h);
    if (x0 >= x1 || y0 >= y1) return PictureLanes::Widest;
    const Sampling s = sampling(pic, at, mod);
    if (!s.src) return PictureLanes::Widest;
    auto plain = [&](int row) { shade(pic, at, mod, x0, row, x1, row + 1, put, put_run); };
    lanes256::lanes_picture(s, {px, stride, x, y}, x0, y0, x1, y1, lx1, plain);
    return PictureLanes::Widest;
  }
#else
  (void)lanes, (void)px, (void)stride, (void)x, (void)y;
#endif
  shade(pic, at, mod, lx0, ly0, lx1, ly1, put, put_run);
  return PictureLanes::Plain;
}

}  // namespace

PictureLanes draw_picture(const PixelTarget& to, const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                          PictureLanes lanes) {
  if (!to.px) return PictureLanes::Plain;
  auto at_px = [&](int x, int y) { return to.px + static_cast<std::ptrdiff_t>(at.y + y) * to.stride + at.x + x; };
  return draw_over(
      pic, at, mod, to.x0 - at.x, to.y0 - at.y, to.x1 - at.x, to.y1 - at.y, lanes, to.px, to.stride, at.x, at.y,
      [&](int x, int y, std::uint32_t s) { lay(*at_px(x, y), s); },
      [&](int x, int y, const std::uint32_t* s, int n) { over_each(at_px(x, y), s, n); });
}

PmPixels picture_pixels_none(int w, int h) {
  PmPixels out;
  if (w <= 0 || h <= 0) return out;
  out.w = w, out.h = h;
  out.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  out.shows.assign(static_cast<std::size_t>(h), PmPixels::Span{w, w});
  return out;
}

void picture_pixels_part(PmPixels& out, int ox, int oy, const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                         int lx0, int ly0, int lx1, int ly1, PictureLanes lanes) {
  if (out.px.size() != static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h) ||
      out.shows.size() != static_cast<std::size_t>(out.h))
    return;
  lx0 = std::max({lx0, 0, ox}), ly0 = std::max({ly0, 0, oy});
  lx1 = std::min({lx1, at.w, ox + out.w}), ly1 = std::min({ly1, at.h, oy + out.h});
  if (lx0 >= lx1 || ly0 >= ly1) return;
  auto at_px = [&](int x, int y) { return out.px.data() + static_cast<std::ptrdiff_t>(y - oy) * out.w + (x - ox); };
  // Drawn over nothing, "over" writes the picture's own colours.
  draw_over(
      pic, at, mod, lx0, ly0, lx1, ly1, lanes, out.px.data(), out.w, -ox, -oy,
      [&](int x, int y, std::uint32_t s) { *at_px(x, y) = s; },
      [&](int x, int y, const std::uint32_t* s, int n) { std::copy_n(s, n, at_px(x, y)); });
  // A turned picture leaves its box's corners empty: laying it down again
  // passes them by.
  for (int y = ly0; y < ly1; ++y) {
    const std::uint32_t* row = at_px(lx0, y);
    const int first = first_shown(row, lx1 - lx0);
    if (first == lx1 - lx0) continue;
    const int a = lx0 - ox + first, b = lx0 - ox + past_shown(row, first, lx1 - lx0);
    PmPixels::Span& sp = out.shows[static_cast<std::size_t>(y - oy)];
    sp = sp.first < sp.past ? PmPixels::Span{std::min(sp.first, a), std::max(sp.past, b)} : PmPixels::Span{a, b};
  }
}

PmPixels picture_pixels(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod, PictureLanes lanes) {
  PmPixels out = picture_pixels_none(at.w, at.h);
  picture_pixels_part(out, 0, 0, pic, at, mod, 0, 0, at.w, at.h, lanes);
  return out;
}

void composite(const PixelTarget& to, const PmPixels& p, int x, int y) {
  if (!to.px) return;
  const int x0 = std::max(to.x0, x), x1 = std::min(to.x1, x + p.w);
  const int y0 = std::max(to.y0, y), y1 = std::min(to.y1, y + p.h);
  const bool spans = p.shows.size() == static_cast<std::size_t>(p.h);
  for (int ty = y0; ty < y1; ++ty) {
    int a = x0, b = x1;
    if (spans) {
      const PmPixels::Span& sp = p.shows[static_cast<std::size_t>(ty - y)];
      a = std::max(a, x + sp.first), b = std::min(b, x + sp.past);
      if (a >= b) continue;
    }
    const std::uint32_t* s = p.px.data() + static_cast<std::ptrdiff_t>(ty - y) * p.w + (a - x);
    over_each(to.px + static_cast<std::ptrdiff_t>(ty) * to.stride + a, s, b - a);
  }
}

}  // namespace wb
