#include "engine/picture_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/pixel_blend.h"
#include "engine/pixel_blend_lanes.h"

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
  while (level + 1 < static_cast<int>(pic.levels.size()) && texels >= std::ldexp(1.0, level + 1)) ++level;
  s.src = &pic.levels[static_cast<std::size_t>(level)];
  s.o = o;
  s.kx = top.w / std::ldexp(1.0, level), s.ky = top.h / std::ldexp(1.0, level);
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
      if (blend_has_avx2()) x = texel_means2(out, texel, stride, x, in1, u, v, du, dv);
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

// Four pixels' texels, a channel a 16-bit lane (t00, t10 the top row's
// pair, t01, t11 the bottom's), mixed across by `wu` and down by `wv` (each
// pixel's in its four lanes) by the sums of mix(): their means.
__attribute__((target("avx2"))) inline __m256i texel_means4(__m256i t00, __m256i t10, __m256i t01, __m256i t11,
                                                            __m256i wu, __m256i wv) {
  const __m256i full = _mm256_set1_epi16(256), gu = _mm256_sub_epi16(full, wu);
  const __m256i top = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t00, gu), _mm256_mullo_epi16(t10, wu)), 8);
  const __m256i bot = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t01, gu), _mm256_mullo_epi16(t11, wu)), 8);
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(full, wv)), _mm256_mullo_epi16(bot, wv)), 8);
}

// One axis's edge share of four pixels at columns `x`, as shade() works it
// out: clamp(0.5 + h * min(c, 1 - c), 0, most) at c = c0 + d * x.
__attribute__((target("avx2"))) inline __m256d edge_share4(__m128i x, __m256d c0, __m256d d, __m256d h, __m256d most) {
  const __m256d c = _mm256_add_pd(c0, _mm256_mul_pd(d, _mm256_cvtepi32_pd(x)));
  const __m256d e = _mm256_min_pd(c, _mm256_sub_pd(_mm256_set1_pd(1.0), c));
  return _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(h, e)), _mm256_setzero_pd()), most);
}

// Four pixels' alpha out of 256 from their shares along both axes and the
// picture's alpha (0 to 255), as shade() works it out.
__attribute__((target("avx2"))) inline __m128i share_alpha4(__m256d ca, __m256d cb, __m256d alpha) {
  const __m256d k = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(ca, cb), alpha), _mm256_set1_pd(256.0 / 255.0));
  return _mm256_cvttpd_epi32(_mm256_add_pd(k, _mm256_set1_pd(0.5)));
}

// One row of the placed picture as the lanes take it, worked out for a
// batch of rows ahead of their pixels: a small picture's rows are short,
// and worked out one by one between them, their sums cost about a third
// of its drawing.
struct LaneRow {
  int xs, xe;                      // its columns; none where xs > xe
  int in_a0, in_a1, in_b0, in_b1;  // columns wholly inside each axis's edges
  int bare0, bare1;                // columns inside both whose texels need no clamping
  std::int32_t u, v;               // texel coordinates at xs, 16.16
  double a0, b0;                   // where column 0's centre lies across the picture
  bool plain;                      // numbers too large for the lanes: drawn as shade() draws it
};

// A batch of rows as the lanes take them, a field to an array, so that
// four rows worked out at once go down in one store a field.
struct LaneRows {
  static constexpr int kRows = 32;
  alignas(32) double a0[kRows], b0[kRows];
  alignas(16) std::int32_t xs[kRows], xe[kRows];
  alignas(16) std::int32_t in0[kRows], in1[kRows];  // columns wholly inside both axes' edges
  alignas(16) std::int32_t bare0[kRows], bare1[kRows], u[kRows], v[kRows], plain[kRows];
  void put(int i, const LaneRow& r) {
    a0[i] = r.a0, b0[i] = r.b0, xs[i] = r.xs, xe[i] = r.xe, plain[i] = r.plain;
    if (r.plain || r.xs > r.xe) return;
    in0[i] = std::max(r.in_a0, r.in_b0), in1[i] = std::min(r.in_a1, r.in_b1);
    bare0[i] = r.bare0, bare1[i] = r.bare1, u[i] = r.u, v[i] = r.v;
  }
};

// Narrows [c0, c1] to columns x where lo <= v0 + dv * x <= hi: a column in
// from each end, for what the reciprocal `inv` of dv may put them out.
// Along a flat axis (dv 0), all or none.
inline void about_whole(std::int64_t v0, std::int64_t dv, double inv, std::int64_t lo, std::int64_t hi, int& c0,
                        int& c1) {
  if (dv == 0) {
    if (v0 < lo || v0 > hi) c0 = 1, c1 = 0;
    return;
  }
  double t0 = static_cast<double>(lo - v0) * inv, t1 = static_cast<double>(hi - v0) * inv;
  if (t0 > t1) std::swap(t0, t1);
  c0 = std::max(c0, static_cast<int>(std::max(std::ceil(t0) + 1, -2e9)));
  c1 = std::min(c1, static_cast<int>(std::min(std::floor(t1) - 1, 2e9)));
}

// A row's columns, shares and texel coordinates, by the very sums of shade().
__attribute__((target("avx2"))) inline LaneRow lane_row(const Sampling& s, int y, int lx0, int lx1, std::int64_t du,
                                                         std::int64_t dv, double inv_a, double inv_b, bool flat_a,
                                                         bool flat_b, double inv_du, double inv_dv) {
  LaneRow r;
  r.xs = 1, r.xe = 0, r.plain = false;
  const double cy = y + 0.5 - s.o.y, cx0 = 0.5 - s.o.x;  // pixel centres, from the first corner
  const double a0 = s.da_x * cx0 + s.da_y * cy, b0 = s.db_x * cx0 + s.db_y * cy;  // at column 0
  r.a0 = a0, r.b0 = b0;
  // A column more on each side than shade() takes: their pixels take no share.
  double c0 = lx0, c1 = lx1 - 1;
  about(a0, s.da_x, inv_a, -s.reach_a, 1 + s.reach_a, 1, c0, c1);
  about(b0, s.db_x, inv_b, -s.reach_b, 1 + s.reach_b, 1, c0, c1);
  if (!(c0 <= c1)) return r;
  const int xs = static_cast<int>(std::ceil(c0)), xe = static_cast<int>(std::floor(c1));
  if (xs > xe) return r;
  r.xs = xs, r.xe = xe;
  std::int64_t u0 = 0, v0 = 0;
  const bool fit_u = round_half_away((a0 * s.kx - 0.5) * 65536, u0);
  const bool fit_v = round_half_away((b0 * s.ky - 0.5) * 65536, v0);
  const std::int64_t u_at = u0 + du * xs, v_at = v0 + dv * xs, u_end = u0 + du * (xe + 7), v_end = v0 + dv * (xe + 7);
  constexpr std::int64_t kFits = std::int64_t{1} << 30;
  if (!fit_u || !fit_v || std::max({std::abs(u_at), std::abs(v_at), std::abs(u_end), std::abs(v_end)}) > kFits) {
    r.plain = true;
    return r;
  }
  r.u = static_cast<std::int32_t>(u_at), r.v = static_cast<std::int32_t>(v_at);
  // Each axis's columns wholly inside the picture's edges (a column fewer
  // on each side than shade() finds them), whose share is the whole of
  // it: none where a pixel never takes the whole.
  double ia0 = xs, ia1 = xe, ib0 = xs, ib1 = xe;
  if (s.cov_max >= 1) {
    about(a0, s.da_x, inv_a, s.reach_a, 1 - s.reach_a, -2, ia0, ia1);
    about(b0, s.db_x, inv_b, s.reach_b, 1 - s.reach_b, -2, ib0, ib1);
    // Along a flat axis shade() takes the row as wholly inside, or not at
    // all; the lanes take it so only where the share comes to the whole
    // at both ends, and so all along.
    auto whole_at = [&](double c, double d, double h, int x) {
      const double at = c + d * x;
      return std::clamp(0.5 + h * std::min(at, 1 - at), 0.0, s.cov_max) == s.cov_max;
    };
    if ((flat_a && ia0 <= ia1 && !(whole_at(a0, s.da_x, s.hx, xs) && whole_at(a0, s.da_x, s.hx, xe))) ||
        (flat_b && ib0 <= ib1 && !(whole_at(b0, s.db_x, s.hy, xs) && whole_at(b0, s.db_x, s.hy, xe)))) {
      r.plain = true;
      return r;
    }
  } else {
    ia0 = ib0 = 1, ia1 = ib1 = 0;
  }
  const bool has_a = ia0 <= ia1, has_b = ib0 <= ib1;
  r.in_a0 = has_a ? static_cast<int>(std::ceil(ia0)) : xe + 1, r.in_a1 = has_a ? static_cast<int>(std::floor(ia1)) : xe;
  r.in_b0 = has_b ? static_cast<int>(std::ceil(ib0)) : xe + 1, r.in_b1 = has_b ? static_cast<int>(std::floor(ib1)) : xe;
  // Of those, the columns whose texel pairs lie wholly inside the picture.
  int bare0 = std::max(r.in_a0, r.in_b0), bare1 = std::min(r.in_a1, r.in_b1);
  about_whole(u0, du, inv_du, 0, static_cast<std::int64_t>(s.wmax) * 65536 - 1, bare0, bare1);
  about_whole(v0, dv, inv_dv, 0, static_cast<std::int64_t>(s.hmax) * 65536 - 1, bare0, bare1);
  r.bare0 = bare0, r.bare1 = bare1;
  return r;
}

// lane_row() of rows y to y + 3 at once, for a picture neither of whose
// axes lies flat along a row: the very sums, four at a time in doubles,
// the row's choices made by masks in place of branches.
__attribute__((target("avx2"))) inline void lane_rows4(const Sampling& s, int y, int lx0, int lx1, std::int64_t du,
                                                       std::int64_t dv, double inv_a, double inv_b, double inv_du,
                                                       double inv_dv, LaneRows& out, int i) {
  const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
  const __m256d ys = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 1, 2, 3))), half);
  const __m256d cy = _mm256_sub_pd(ys, _mm256_set1_pd(s.o.y));
  const double cx0 = 0.5 - s.o.x;
  const __m256d a0 = _mm256_add_pd(_mm256_set1_pd(s.da_x * cx0), _mm256_mul_pd(_mm256_set1_pd(s.da_y), cy));
  const __m256d b0 = _mm256_add_pd(_mm256_set1_pd(s.db_x * cx0), _mm256_mul_pd(_mm256_set1_pd(s.db_y), cy));
  // about(), along an axis that is not flat.
  auto about4 = [](__m256d v0, double inv, double lo, double hi, double margin, __m256d& c0, __m256d& c1)
      __attribute__((target("avx2"), always_inline)) {
    const __m256d vi = _mm256_set1_pd(inv);
    const __m256d t0 = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(lo), v0), vi);
    const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(hi), v0), vi);
    const __m256d m = _mm256_set1_pd(margin);
    c0 = _mm256_max_pd(c0, _mm256_sub_pd(_mm256_min_pd(t0, t1), m));
    c1 = _mm256_min_pd(c1, _mm256_add_pd(_mm256_max_pd(t0, t1), m));
  };
  __m256d c0 = _mm256_set1_pd(lx0), c1 = _mm256_set1_pd(lx1 - 1);
  // shade()'s columns, by its very division: no column more on either side.
  auto columns4 = [](__m256d v0, double dv, double lo, double hi, __m256d& c0, __m256d& c1)
      __attribute__((target("avx2"), always_inline)) {
    const __m256d d = _mm256_set1_pd(dv);
    const __m256d t0 = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(lo), v0), d);
    const __m256d t1 = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(hi), v0), d);
    c0 = _mm256_max_pd(c0, _mm256_min_pd(t0, t1));
    c1 = _mm256_min_pd(c1, _mm256_max_pd(t0, t1));
  };
  columns4(a0, s.da_x, -s.reach_a, 1 + s.reach_a, c0, c1);
  columns4(b0, s.db_x, -s.reach_b, 1 + s.reach_b, c0, c1);
  const __m256d xs = _mm256_ceil_pd(c0), xe = _mm256_floor_pd(c1);
  // Rows with columns: c0 <= c1 and xs <= xe.
  const __m256d some = _mm256_and_pd(_mm256_cmp_pd(c0, c1, _CMP_LE_OQ), _mm256_cmp_pd(xs, xe, _CMP_LE_OQ));
  // round_half_away(), where it fits.
  auto rounded = [&](__m256d x, __m256d& fits) __attribute__((target("avx2"), always_inline)) {
    const __m256d mag = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    fits = _mm256_and_pd(fits, _mm256_cmp_pd(mag, _mm256_set1_pd(0x1p62), _CMP_LT_OQ));
    const __m256d whole = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d rest = _mm256_sub_pd(x, whole);
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(rest, half, _CMP_GE_OQ), one);
    const __m256d down = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one);
    return _mm256_sub_pd(_mm256_add_pd(whole, up), down);
  };
  __m256d fits = some;
  const __m256d k65536 = _mm256_set1_pd(65536);
  const __m256d u0 = rounded(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(a0, _mm256_set1_pd(s.kx)), half), k65536), fits);
  const __m256d v0 = rounded(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(b0, _mm256_set1_pd(s.ky)), half), k65536), fits);
  // Each is a whole number: below 2^50 the sums are exact, and past it
  // they pass 2^30 however they round.
  const __m256d du4 = _mm256_set1_pd(static_cast<double>(du)), dv4 = _mm256_set1_pd(static_cast<double>(dv));
  const __m256d end = _mm256_add_pd(xe, _mm256_set1_pd(7));
  const __m256d u_at = _mm256_add_pd(u0, _mm256_mul_pd(du4, xs)), v_at = _mm256_add_pd(v0, _mm256_mul_pd(dv4, xs));
  const __m256d u_end = _mm256_add_pd(u0, _mm256_mul_pd(du4, end)), v_end = _mm256_add_pd(v0, _mm256_mul_pd(dv4, end));
  const __m256d sign = _mm256_set1_pd(-0.0), fit = _mm256_set1_pd(0x1p30);
  const __m256d most = _mm256_max_pd(_mm256_max_pd(_mm256_andnot_pd(sign, u_at), _mm256_andnot_pd(sign, v_at)),
                                     _mm256_max_pd(_mm256_andnot_pd(sign, u_end), _mm256_andnot_pd(sign, v_end)));
  fits = _mm256_and_pd(fits, _mm256_cmp_pd(most, fit, _CMP_LE_OQ));
  __m256d ia0 = xs, ia1 = xe, ib0 = xs, ib1 = xe;
  if (s.cov_max >= 1) {
    about4(a0, inv_a, s.reach_a, 1 - s.reach_a, -2, ia0, ia1);
    about4(b0, inv_b, s.reach_b, 1 - s.reach_b, -2, ib0, ib1);
  } else {
    ia0 = ib0 = one, ia1 = ib1 = _mm256_setzero_pd();
  }
  const __m256d has_a = _mm256_cmp_pd(ia0, ia1, _CMP_LE_OQ), has_b = _mm256_cmp_pd(ib0, ib1, _CMP_LE_OQ);
  const __m256d past = _mm256_add_pd(xe, one);
  const __m256d in_a0 = _mm256_blendv_pd(past, _mm256_ceil_pd(ia0), has_a), in_a1 = _mm256_blendv_pd(xe, _mm256_floor_pd(ia1), has_a);
  const __m256d in_b0 = _mm256_blendv_pd(past, _mm256_ceil_pd(ib0), has_b), in_b1 = _mm256_blendv_pd(xe, _mm256_floor_pd(ib1), has_b);
  __m256d bare0 = _mm256_max_pd(in_a0, in_b0), bare1 = _mm256_min_pd(in_a1, in_b1);
  // about_whole() of u and v.
  auto within4 = [&](__m256d w0, double inv, double hi) __attribute__((target("avx2"), always_inline)) {
    const __m256d vi = _mm256_set1_pd(inv);
    const __m256d t0 = _mm256_mul_pd(_mm256_sub_pd(_mm256_setzero_pd(), w0), vi);
    const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(hi), w0), vi);
    bare0 = _mm256_max_pd(bare0, _mm256_max_pd(_mm256_add_pd(_mm256_ceil_pd(_mm256_min_pd(t0, t1)), one), _mm256_set1_pd(-2e9)));
    bare1 = _mm256_min_pd(bare1, _mm256_min_pd(_mm256_sub_pd(_mm256_floor_pd(_mm256_max_pd(t0, t1)), one), _mm256_set1_pd(2e9)));
  };
  within4(u0, inv_du, static_cast<double>(s.wmax) * 65536 - 1);
  within4(v0, inv_dv, static_cast<double>(s.hmax) * 65536 - 1);
  _mm256_store_pd(out.a0 + i, a0), _mm256_store_pd(out.b0 + i, b0);
  // Rows that fit are converted as they stand; the rest take `otherwise`:
  // none (1 to 0) where they have no columns, and drawn plain where they
  // have some.
  auto ints = [&](__m256d x, __m256d otherwise, std::int32_t* to) __attribute__((target("avx2"), always_inline)) {
    _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm256_cvttpd_epi32(_mm256_blendv_pd(otherwise, x, fits)));
  };
  const __m256d zero = _mm256_setzero_pd();
  ints(xs, one, out.xs + i), ints(xe, zero, out.xe + i);
  ints(_mm256_max_pd(in_a0, in_b0), zero, out.in0 + i), ints(_mm256_min_pd(in_a1, in_b1), zero, out.in1 + i);
  ints(bare0, zero, out.bare0 + i), ints(bare1, zero, out.bare1 + i), ints(u_at, zero, out.u + i), ints(v_at, zero, out.v + i);
  ints(zero, _mm256_and_pd(some, one), out.plain + i);
}

// The placed picture's rows [ly0, ly1), columns [lx0, lx1) of its box,
// drawn eight pixels at a time, to the bit as shade() draws them: each
// pixel's four texels loaded as two pairs (a pair that would reach past
// the picture is moved in by one and takes its weight from the texel left
// inside, which is what clamping gives), mixed across and down by the
// sums of mix(), its edge share, modulation and "over" as there. A run of
// eight wholly inside the picture, its texels and its edges alike, takes
// no clamping and no share. A row whose numbers do not fit the lanes goes
// as shade() draws it, by `plain(y)`.
template <class Plain>
__attribute__((target("avx2"))) void lanes_picture(const Sampling& s, const BoxRows& to, int lx0, int ly0, int lx1,
                                                   int ly1, Plain plain) {
  std::int64_t du = 0, dv = 0;
  if (!round_half_away(s.da_x * s.kx * 65536, du) || !round_half_away(s.db_x * s.ky * 65536, dv) ||
      std::abs(du) > (1 << 26) || std::abs(dv) > (1 << 26) || s.wmax < 1 || s.hmax < 1) {
    for (int y = ly0; y < ly1; ++y) plain(y);
    return;
  }
  const PmPixels& src = *s.src;
  const std::uint32_t* const texel = src.px.data();
  const std::ptrdiff_t below = src.w;
  const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255), w256 = _mm256_set1_epi32(256);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(8 * du)), dv8 = _mm256_set1_epi32(static_cast<int>(8 * dv));
  const __m256i du_lanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du)));
  const __m256i dv_lanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv)));
  const __m256i umax = _mm256_set1_epi32(s.wmax - 1), vmax = _mm256_set1_epi32(s.hmax - 1);
  const __m256i stride = _mm256_set1_epi32(src.w);
  const __m256i tint = _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull | std::uint64_t{s.mr} << 32 |
                                                                 std::uint64_t{s.mg} << 16 | s.mb));
  const __m256i by255 = _mm256_set1_epi16(static_cast<short>(0x8081));  // (v * 0x8081) >> 23 is v / 255 below 65536
  const __m256i whole = _mm256_set1_epi32(static_cast<int>(s.k_whole));
  const __m256i whole_ch = _mm256_set1_epi16(static_cast<short>(s.k_whole));
  const bool scaled = s.k_whole < 256, white = s.white;
  const __m256d hx = _mm256_set1_pd(s.hx), hy = _mm256_set1_pd(s.hy), most = _mm256_set1_pd(s.cov_max);
  const __m256d alpha = _mm256_set1_pd(static_cast<double>(s.ma));
  const __m256d da = _mm256_set1_pd(s.da_x), db = _mm256_set1_pd(s.db_x);
  const double inv_a = 1 / s.da_x, inv_b = 1 / s.db_x;
  const double inv_du = du != 0 ? 1.0 / static_cast<double>(du) : 0, inv_dv = dv != 0 ? 1.0 / static_cast<double>(dv) : 0;
  const bool flat_a = std::abs(s.da_x) < 1e-12, flat_b = std::abs(s.db_x) < 1e-12;

  // Eight pixels' texel pairs, the top row's and the bottom's, at texel
  // offsets `idx`: pixels 0, 1, 4, 5 and 2, 3, 6, 7, so that each vector
  // holds one pixel of each 128-bit half, as the in-lane steps below want
  // them; then, a channel a 16-bit lane, each pixel's pair's first and
  // second texels apart, mixed across by its weight `wu` and down by `wv`
  // (in each of its channels' lanes): pixels 0, 1 | 4, 5 (p01) and 2, 3 |
  // 6, 7 (p23). False where all are see-through: nothing to lay.
  constexpr char z = -128;  // a shuffle's zero byte
  const __m256i first = _mm256_setr_epi8(0, z, 1, z, 2, z, 3, z, 8, z, 9, z, 10, z, 11, z, 0, z, 1, z, 2, z, 3, z, 8, z,
                                         9, z, 10, z, 11, z);
  const __m256i second = _mm256_setr_epi8(4, z, 5, z, 6, z, 7, z, 12, z, 13, z, 14, z, 15, z, 4, z, 5, z, 6, z, 7, z,
                                          12, z, 13, z, 14, z, 15, z);
  auto texel_means8 = [&](__m256i idx, __m256i wu01, __m256i wu23, __m256i wv01, __m256i wv23, __m256i& p01,
                          __m256i& p23) __attribute__((target("avx2"), always_inline)) {
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), idx);
    auto pairs = [&](int a, int b, int c, int d, std::ptrdiff_t row) __attribute__((target("avx2"), always_inline)) {
      auto two = [&](int p, int q) __attribute__((target("avx2"), always_inline)) {
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texel + row + at[p]));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(texel + row + at[q])));
      };
      return _mm256_inserti128_si256(_mm256_castsi128_si256(two(a, b)), two(c, d), 1);
    };
    const __m256i top_a = pairs(0, 1, 4, 5, 0), top_b = pairs(2, 3, 6, 7, 0);
    const __m256i bot_a = pairs(0, 1, 4, 5, below), bot_b = pairs(2, 3, 6, 7, below);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(top_a, top_b), _mm256_or_si256(bot_a, bot_b));
    if (_mm256_testz_si256(any, any)) return false;
    p01 = texel_means4(_mm256_shuffle_epi8(top_a, first), _mm256_shuffle_epi8(top_a, second),
                       _mm256_shuffle_epi8(bot_a, first), _mm256_shuffle_epi8(bot_a, second), wu01, wv01);
    p23 = texel_means4(_mm256_shuffle_epi8(top_b, first), _mm256_shuffle_epi8(top_b, second),
                       _mm256_shuffle_epi8(bot_b, first), _mm256_shuffle_epi8(bot_b, second), wu23, wv23);
    return true;
  };
  // Each pixel's weight in all four of its channels' lanes, for p01 and
  // p23: byte 1 of its 16.16 texel coordinate, or, fixed at an edge (up
  // to 256), the low 16 bits of its 32-bit lane.
  const __m256i frac01 = _mm256_setr_epi8(1, z, 1, z, 1, z, 1, z, 5, z, 5, z, 5, z, 5, z, 1, z, 1, z, 1, z, 1, z, 5, z,
                                          5, z, 5, z, 5, z);
  const __m256i frac23 = _mm256_setr_epi8(9, z, 9, z, 9, z, 9, z, 13, z, 13, z, 13, z, 13, z, 9, z, 9, z, 9, z, 9, z,
                                          13, z, 13, z, 13, z, 13, z);
  const __m256i word01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                          4, 5, 4, 5, 4, 5);
  const __m256i word23 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                          9, 12, 13, 12, 13, 12, 13, 12, 13);
  // The tint, and the eight laid over the `n` pixels at d.
  auto lay8 = [&](__m256i p01, __m256i p23, std::uint32_t* d, int n)
                  __attribute__((target("avx2"), always_inline)) {
    if (!white) {
      p01 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(p01, tint), by255), 7);
      p23 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(p23, tint), by255), 7);
    }
    const __m256i px = _mm256_packus_epi16(p01, p23);
    if (n >= 8) {
      __m256i* p = reinterpret_cast<__m256i*>(d);
      _mm256_storeu_si256(p, over8_spread(px, _mm256_loadu_si256(p)));
    } else {
      store_first(d, over8_spread(px, _mm256_maskload_epi32(reinterpret_cast<int*>(d), first_lanes(n))), n);
    }
  };

  // A grey picture's four texels a pixel come in one load, and its
  // channels are mixed as one: the particles of a smoke trail are.
  const bool grey = !src.quads.empty();
  const int* const quad = grey ? reinterpret_cast<const int*>(src.quads.data()) + src.w + 2 : nullptr;
  const __m256i stride_q = _mm256_set1_epi32(src.w + 1), minus1 = _mm256_set1_epi32(-1);
  const __m256i umax_q = _mm256_set1_epi32(s.wmax), vmax_q = _mm256_set1_epi32(s.hmax);
  // A pixel's grey in each of its channels' lanes, as p01 and p23.
  const __m256i spread01 = _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z, 0, z, 0, z, 0, z, 0, z, 4,
                                            z, 4, z, 4, z, 4, z);
  const __m256i spread23 = _mm256_setr_epi8(8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z, 8, z, 8, z, 8, z, 8, z,
                                            12, z, 12, z, 12, z, 12, z);

  // lay8() of eight greys: each pixel's alpha is its grey, so what it
  // keeps of the pixel under it comes from the grey with no shuffle.
  auto lay_grey8 = [&](__m256i grey8, std::uint32_t* d, int n) __attribute__((target("avx2"), always_inline)) {
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i g01 = _mm256_shuffle_epi8(grey8, spread01), g23 = _mm256_shuffle_epi8(grey8, spread23);
    __m256i s01 = g01, s23 = g23;
    if (!white) {
      s01 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(g01, tint), by255), 7);
      s23 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(g23, tint), by255), 7);
    }
    const __m256i under = n >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))
                                 : _mm256_maskload_epi32(reinterpret_cast<const int*>(d), first_lanes(n));
    // As over8_spread(): d * keep / 256 as the high half of d * 256 times the keep.
    const __m256i r01 = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, under), _mm256_sub_epi16(full, g01));
    const __m256i r23 = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, under), _mm256_sub_epi16(full, g23));
    const __m256i laid = _mm256_adds_epu8(_mm256_packus_epi16(r01, r23), _mm256_packus_epi16(s01, s23));
    if (n >= 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), laid);
    else
      store_first(d, laid, n);
  };

  LaneRows rows;
  for (int y_at = ly0; y_at < ly1; y_at += LaneRows::kRows) {
    const int batch = std::min(LaneRows::kRows, ly1 - y_at);
    int i = 0;
    if (!flat_a && !flat_b)
      for (; i + 4 <= batch; i += 4) lane_rows4(s, y_at + i, lx0, lx1, du, dv, inv_a, inv_b, inv_du, inv_dv, rows, i);
    for (; i < batch; ++i)
      rows.put(i, lane_row(s, y_at + i, lx0, lx1, du, dv, inv_a, inv_b, flat_a, flat_b, inv_du, inv_dv));
    for (int i = 0; i < batch; ++i) {
      const int y = y_at + i;
      if (rows.plain[i]) {
        plain(y);
        continue;
      }
      // Held apart from the rows: the stores below might alias them.
      const int xs = rows.xs[i], xe = rows.xe[i];
      if (xs > xe) continue;
      const int in0 = rows.in0[i], in1 = rows.in1[i], bare0 = rows.bare0[i], bare1 = rows.bare1[i];
      const __m256d a0v = _mm256_set1_pd(rows.a0[i]), b0v = _mm256_set1_pd(rows.b0[i]);
      __m256i u = _mm256_add_epi32(_mm256_set1_epi32(rows.u[i]), du_lanes);
      __m256i v = _mm256_add_epi32(_mm256_set1_epi32(rows.v[i]), dv_lanes);
      std::uint32_t* const out = to.px + static_cast<std::ptrdiff_t>(to.y + y) * to.stride + to.x;
      if (grey) {
        for (int x = xs; x <= xe; x += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8)) {
          const bool bare = x >= bare0 && x + 7 <= bare1;
          __m256i iu = _mm256_srai_epi32(u, 16), iv = _mm256_srai_epi32(v, 16);
          if (!bare) {
            // Past the edge the quads' border holds what clamping gives.
            iu = _mm256_min_epi32(_mm256_max_epi32(iu, minus1), umax_q);
            iv = _mm256_min_epi32(_mm256_max_epi32(iv, minus1), vmax_q);
          }
          const __m256i q =
              _mm256_i32gather_epi32(quad, _mm256_add_epi32(_mm256_mullo_epi32(iv, stride_q), iu), 4);
          if (_mm256_testz_si256(q, q)) continue;
          // Each pixel's weights as the word pair [256 - w, w], for one
          // multiply-add of a texel pair: mix() across, then down.
          const __m256i wu = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
          const __m256i wv = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
          const __m256i mu = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(wu, 16), wu), w256);
          const __m256i mv = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(wv, 16), wv), w256);
          // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7: each one's top and bottom mixed across.
          const __m256i a01 =
              _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(q, zero), _mm256_unpacklo_epi32(mu, mu)), 8);
          const __m256i a23 =
              _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(q, zero), _mm256_unpackhi_epi32(mu, mu)), 8);
          // Back in order, 0 to 7, mixed down: each pixel's grey.
          __m256i grey8 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_packs_epi32(a01, a23), mv), 8);
          if (!bare && (x < in0 || x + 7 > in1)) {
            const __m128i lo = _mm_add_epi32(_mm_set1_epi32(x), _mm256_castsi256_si128(lane));
            const __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32(4));
            const __m128i k_lo = share_alpha4(edge_share4(lo, a0v, da, hx, most), edge_share4(lo, b0v, db, hy, most), alpha);
            const __m128i k_hi = share_alpha4(edge_share4(hi, a0v, da, hx, most), edge_share4(hi, b0v, db, hy, most), alpha);
            grey8 = _mm256_srli_epi32(_mm256_mullo_epi16(grey8, _mm256_set_m128i(k_hi, k_lo)), 8);
          } else if (scaled) {
            grey8 = _mm256_srli_epi32(_mm256_mullo_epi16(grey8, whole), 8);
          }
          lay_grey8(grey8, out + x, bare ? 8 : xe - x + 1);
        }
        continue;
      }
      for (int x = xs; x <= xe; x += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8)) {
        const __m256i iu = _mm256_srai_epi32(u, 16), iv = _mm256_srai_epi32(v, 16);
        __m256i p01, p23;
        if (x >= bare0 && x + 7 <= bare1) {
          // Wholly inside, texels and edges alike: no clamping, the whole share.
          if (!texel_means8(_mm256_add_epi32(_mm256_mullo_epi32(iv, stride), iu), _mm256_shuffle_epi8(u, frac01),
                            _mm256_shuffle_epi8(u, frac23), _mm256_shuffle_epi8(v, frac01), _mm256_shuffle_epi8(v, frac23),
                            p01, p23))
            continue;
          if (scaled) {
            p01 = _mm256_srli_epi16(_mm256_mullo_epi16(p01, whole_ch), 8);
            p23 = _mm256_srli_epi16(_mm256_mullo_epi16(p23, whole_ch), 8);
          }
          lay8(p01, p23, out + x, 8);
          continue;
        }
        const __m256i pu = _mm256_min_epi32(_mm256_max_epi32(iu, zero), umax);
        const __m256i pv = _mm256_min_epi32(_mm256_max_epi32(iv, zero), vmax);
        __m256i wu = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte), wv = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        wu = _mm256_blendv_epi8(_mm256_blendv_epi8(wu, zero, _mm256_cmpgt_epi32(zero, iu)), w256, _mm256_cmpgt_epi32(iu, umax));
        wv = _mm256_blendv_epi8(_mm256_blendv_epi8(wv, zero, _mm256_cmpgt_epi32(zero, iv)), w256, _mm256_cmpgt_epi32(iv, vmax));
        if (!texel_means8(_mm256_add_epi32(_mm256_mullo_epi32(pv, stride), pu), _mm256_shuffle_epi8(wu, word01),
                          _mm256_shuffle_epi8(wu, word23), _mm256_shuffle_epi8(wv, word01), _mm256_shuffle_epi8(wv, word23),
                          p01, p23))
          continue;
        __m256i k = whole;
        if (x < in0 || x + 7 > in1) {
          // At an edge: each pixel's share along both axes (the whole of
          // it, 1, where it lies inside one).
          const __m128i lo = _mm_add_epi32(_mm_set1_epi32(x), _mm256_castsi256_si128(lane));
          const __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32(4));
          const __m128i k_lo = share_alpha4(edge_share4(lo, a0v, da, hx, most), edge_share4(lo, b0v, db, hy, most), alpha);
          const __m128i k_hi = share_alpha4(edge_share4(hi, a0v, da, hx, most), edge_share4(hi, b0v, db, hy, most), alpha);
          k = _mm256_set_m128i(k_hi, k_lo);
        }
        const __m256i k2 = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
        p01 = _mm256_srli_epi16(_mm256_mullo_epi16(p01, _mm256_unpacklo_epi32(k2, k2)), 8);
        p23 = _mm256_srli_epi16(_mm256_mullo_epi16(p23, _mm256_unpackhi_epi32(k2, k2)), 8);
        lay8(p01, p23, out + x, xe - x + 1);
      }
    }
  }
}
#endif

inline void lay(std::uint32_t& d, std::uint32_t s) { d = s >> 24 == 255 ? s : over(s, d); }

}  // namespace

bool picture_has_wide_lanes() {
#if defined(WB_BLEND_AVX2)
  return blend_has_avx2();
#else
  return false;
#endif
}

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
// over the pixels whose top left box pixel is px[y * stride + x], or,
// `put` and `put_run` given for shade(), written by them.
template <class Put, class PutRun>
void draw_over(const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod, int lx0, int ly0, int lx1, int ly1,
               PictureLanes lanes, std::uint32_t* px, std::ptrdiff_t stride, int x, int y, Put put, PutRun put_run) {
#if defined(WB_BLEND_AVX2)
  if (lanes == PictureLanes::Widest && blend_has_avx2()) {
    const int x0 = std::max(lx0, 0), y0 = std::max(ly0, 0), x1 = std::min(lx1, at.w), y1 = std::min(ly1, at.h);
    if (x0 >= x1 || y0 >= y1) return;
    const Sampling s = sampling(pic, at, mod);
    if (!s.src) return;
    lanes_picture(s, {px, stride, x, y}, x0, y0, x1, y1,
                  [&](int row) { shade(pic, at, mod, x0, row, x1, row + 1, put, put_run); });
    return;
  }
#else
  (void)lanes, (void)px, (void)stride, (void)x, (void)y;
#endif
  shade(pic, at, mod, lx0, ly0, lx1, ly1, put, put_run);
}

}  // namespace

void draw_picture(const PixelTarget& to, const PmPicture& pic, const PlacedQuad& at, std::uint32_t mod,
                  PictureLanes lanes) {
  if (!to.px) return;
  auto at_px = [&](int x, int y) { return to.px + static_cast<std::ptrdiff_t>(at.y + y) * to.stride + at.x + x; };
  draw_over(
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
