/*
 * Turns shapes described by distance functions into anti-aliased pixels and writes them out as
 * PNG. Shape builders return a lambda with a bounding box, and combinators wrap the lambdas of
 * their inputs, so nothing is rasterised until draw samples the finished function at pixel
 * centres. Paints work the same way for colour; they carry straight alpha while image pixels are
 * premultiplied, and blend converts between the two. Later calls composite over earlier ones, so
 * call order sets depth, and the shading passes need something drawn before them. The noise
 * depends only on coordinates and seed, so equal inputs give equal art.
 */
#include "raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

namespace ag {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float len(float x, float y) { return std::sqrt(x * x + y * y); }

// Source-over with a straight-alpha source and a premultiplied destination. Coverage scales the
// source alpha: opaque red at cov 0.5 over an empty pixel stores r 0.5, a 0.5, not r 1.
void blend(RGBA& dst, RGBA src_straight, float cov) {
  float a = src_straight.a * cov;
  if (a <= 0) return;
  float ia = 1 - a;
  dst.r = src_straight.r * a + dst.r * ia;
  dst.g = src_straight.g * a + dst.g * ia;
  dst.b = src_straight.b * a + dst.b * ia;
  dst.a = a + dst.a * ia;
}
}  // namespace

RGBA hex(uint32_t rgb, float a) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
RGBA mix(RGBA a, RGBA b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
RGBA shade(RGBA c, float k) {
  if (k < 0) return {c.r * (1 + k), c.g * (1 + k), c.b * (1 + k), c.a};
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
RGBA with_alpha(RGBA c, float a) { return {c.r, c.g, c.b, a}; }

Paint solid(RGBA c) {
  return [c](float, float) { return c; };
}
// Beyond y0 and y1 the end colours continue. y0 may be the larger one, since both differences then
// change sign, but the two must differ or the division is by zero.
Paint vgrad(RGBA top, float y0, RGBA bottom, float y1) {
  return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}
Paint hgrad(RGBA left, float x0, RGBA right, float x1) {
  return [=](float x, float) { return mix(left, right, clamp01((x - x0) / (x1 - x0))); };
}
Paint radial(RGBA inner, float cx, float cy, float r, RGBA outer) {
  return [=](float x, float y) { return mix(inner, outer, clamp01(len(x - cx, y - cy) / r)); };
}

Shape circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return len(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
  // Nearly equal radii take the circle, whose distance is exact; the general formula below is an
  // approximation.
  if (std::fabs(rx - ry) < 1e-3f) return circle(cx, cy, rx);
  return {[=](float x, float y) {
            float px = (x - cx), py = (y - cy);
            float k0 = len(px / rx, py / ry);
            float k1 = len(px / (rx * rx), py / (ry * ry));
            // At the centre k0 and k1 are both zero, so the quotient would be 0 / 0. The smaller
            // radius is the true depth there.
            if (k1 < 1e-6f) return -std::min(rx, ry);
            // Scales the normalised radius by its gradient. With rx 4, ry 2 and a point 6 to the
            // right, k0 is 1.5 and k1 0.375, giving the correct distance 2.
            return k0 * (k0 - 1) / k1;
          },
          cx - rx, cy - ry, cx + rx, cy + ry};
}

Shape rrect(float x, float y, float w, float h, float r) {
  // The radius cannot exceed half the shorter side: a 10 by 4 box asked for r = 3 gets 2 and
  // becomes a pill.
  r = std::min(r, std::min(w, h) * 0.5f);
  float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
  return {[=](float px, float py) {
            float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
            // The first term measures from outside the box shrunk by r, the second gives the
            // negative depth inside it; subtracting r then rounds the corners.
            return len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
          },
          x, y, x + w, y + h};
}

Shape polygon(std::vector<Pt> pts) {
  float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Copying a Shape copies its function, so the points sit behind a shared pointer instead of
  // being duplicated with each copy.
  auto v = std::make_shared<std::vector<Pt>>(std::move(pts));
  return {[v](float px, float py) {
            const auto& p = *v;
            size_t n = p.size();
            float d = 1e9f;
            float s = 1;
            // j trails i and starts at the last point, so the outline closes itself and callers
            // need not repeat the first point.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
              float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y;
              float wx = px - p[i].x, wy = py - p[i].y;
              // The tiny constant gives t = 0 for a zero-length edge, so repeated points do no
              // harm to the distance.
              float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-12f));
              float bx = wx - ex * t, by = wy - ey * t;
              d = std::min(d, bx * bx + by * by);
              // Flips the sign for each edge crossed by a horizontal ray. The winding direction
              // does not matter, and areas covered twice by a self-crossing outline count as
              // outside. Pairing >= with < counts a vertex level with the sample once.
              bool c1 = py >= p[i].y, c2 = py < p[j].y, c3 = ex * wy > ey * wx;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          x0, y0, x1, y1};
}

Shape capsule(float ax, float ay, float bx, float by, float r) {
  return {[=](float px, float py) {
            float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
            // Projects the point onto the segment and clamps to its ends, which gives the round
            // caps. Equal end points make a circle.
            float h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay + 1e-12f));
            return len(pax - bax * h, pay - bay * h) - r;
          },
          std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r};
}

Shape stroke(const std::vector<Pt>& pts, float r) {
  std::vector<Shape> segs;
  for (size_t i = 0; i + 1 < pts.size(); ++i) segs.push_back(capsule(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, r));
  // A single point has no segment, so it becomes a dot; no points at all lead to the empty union.
  if (segs.empty() && !pts.empty()) segs.push_back(circle(pts[0].x, pts[0].y, r));
  return unite(segs);
}

Shape star(float cx, float cy, float ro, float ri, int n, float rot) {
  std::vector<Pt> p;
  for (int i = 0; i < n * 2; ++i) {
    // The points alternate between outer and inner radius, 180 / n degrees apart: 36 for five
    // points. As y grows downward, rot = -90 puts the first tip at the top.
    float a = (rot + 180.f * i / n) * float(M_PI) / 180.f;
    float r = (i % 2) ? ri : ro;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return polygon(p);
}

Shape unite(const Shape& a, const Shape& b) {
  auto fa = a.d, fb = b.d;
  return {[fa, fb](float x, float y) { return std::min(fa(x, y), fb(x, y)); }, std::min(a.x0, b.x0),
          std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Shape unite(const std::vector<Shape>& s) {
  // An empty union is far away everywhere, so draw skips every pixel it tests.
  if (s.empty()) return {[](float, float) { return 1e9f; }, 0, 0, 0, 0};
  auto v = std::make_shared<std::vector<Shape>>(s);
  Shape out = s[0];
  for (auto& e : s) {
    out.x0 = std::min(out.x0, e.x0);
    out.y0 = std::min(out.y0, e.y0);
    out.x1 = std::max(out.x1, e.x1);
    out.y1 = std::max(out.y1, e.y1);
  }
  out.d = [v](float x, float y) {
    float d = 1e9f;
    for (auto& e : *v) {
      // Cheap bounding-box reject keeps big unions fast.
      float bx = std::max({e.x0 - x, x - e.x1, 0.f}), by = std::max({e.y0 - y, y - e.y1, 0.f});
      // bx + by can exceed the straight distance to the box by a factor of up to 1.41, hence the 8
      // pixels of slack. With d = 2, a part is skipped only beyond 10, which is at least 7 pixels
      // away in truth.
      if (bx + by - 8 > d) continue;
      d = std::min(d, e.d(x, y));
    }
    return d;
  };
  return out;
}
Shape subtract(const Shape& a, const Shape& b) {
  auto fa = a.d, fb = b.d;
  // Removing b cannot enlarge a, so a's box still holds.
  return {[fa, fb](float x, float y) { return std::max(fa(x, y), -fb(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}
Shape intersect(const Shape& a, const Shape& b) {
  auto fa = a.d, fb = b.d;
  // Boxes that lie apart give x0 > x1 or y0 > y1, which draw treats as an empty range once its
  // padding is used up.
  return {[fa, fb](float x, float y) { return std::max(fa(x, y), fb(x, y)); }, std::max(a.x0, b.x0),
          std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// A negative amount shrinks the shape and its box, which gives inset icing and highlights.
Shape grow(const Shape& s, float by) {
  auto f = s.d;
  return {[f, by](float x, float y) { return f(x, y) - by; }, s.x0 - by, s.y0 - by, s.x1 + by, s.y1 + by};
}
Shape rotated(const Shape& s, float cx, float cy, float deg) {
  float a = deg * float(M_PI) / 180.f, c = std::cos(a), sn = std::sin(a);
  auto f = s.d;
  // Bounding box of the rotated box corners.
  float xs[4] = {s.x0, s.x1, s.x1, s.x0}, ys[4] = {s.y0, s.y0, s.y1, s.y1};
  float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (int i = 0; i < 4; ++i) {
    float dx = xs[i] - cx, dy = ys[i] - cy;
    float rx = cx + dx * c - dy * sn, ry = cy + dx * sn + dy * c;
    x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
  }
  return {[=](float x, float y) {
            float dx = x - cx, dy = y - cy;
            // Turns the sample back by the angle, the inverse of the corner rotation above; the
            // two signs of sn must stay opposite.
            return f(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
          },
          x0, y0, x1, y1};
}
Shape translated(const Shape& s, float dx, float dy) {
  auto f = s.d;
  return {[=](float x, float y) { return f(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy};
}
Shape scaled(const Shape& s, float cx, float cy, float sx, float sy) {
  auto f = s.d;
  // Uses the smaller factor, so uneven scaling understates distance along the stretched axis. With
  // sx 2 and sy 1, a point 4 pixels to the right reads as 2, and an outline gets wider on that
  // side. Neither factor may be zero; negative ones mirror.
  float m = std::min(std::fabs(sx), std::fabs(sy));
  float ax0 = cx + (s.x0 - cx) * sx, ax1 = cx + (s.x1 - cx) * sx;
  float ay0 = cy + (s.y0 - cy) * sy, ay1 = cy + (s.y1 - cy) * sy;
  return {[=](float x, float y) { return f(cx + (x - cx) / sx, cy + (y - cy) / sy) * m; }, std::min(ax0, ax1),
          std::min(ay0, ay1), std::max(ax0, ax1), std::max(ay0, ay1)};
}

void draw(View& v, const Shape& s, const Paint& fill, RGBA outline, float ow) {
  // The extra 1.5 pixels leave room for the half-pixel soft edge around the outline.
  float pad = ow + 1.5f;
  int x0 = std::max(0, int(std::floor(s.x0 - pad))), y0 = std::max(0, int(std::floor(s.y0 - pad)));
  int x1 = std::min(v.w, int(std::ceil(s.x1 + pad))), y1 = std::min(v.h, int(std::ceil(s.y1 + pad)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = s.d(px, py);
      if (d - ow > 1) continue;
      RGBA& dst = v.img->at(v.ox + x, v.oy + y);
      // The outline colour is laid under the whole shape, not just the rim, so it shows through a
      // translucent fill. With ow = 2, a pixel at d = 1.7 gets 0.8 coverage of outline and no
      // fill.
      if (ow > 0) blend(dst, outline, clamp01(0.5f - (d - ow)));
      float cov = clamp01(0.5f - d);
      if (cov > 0) blend(dst, fill(px, py), cov);
    }
  }
}

void fill_all(View& v, const Paint& p) {
  for (int y = 0; y < v.h; ++y)
    for (int x = 0; x < v.w; ++x) blend(v.img->at(v.ox + x, v.oy + y), p(x + 0.5f, y + 0.5f), 1);
}

void draw_profile(View& v, const std::function<float(float)>& top, const Paint& fill, RGBA outline, float ow) {
  for (int x = 0; x < v.w; ++x) {
    float px = x + 0.5f;
    float t = top(px);
    float slope = (top(px + 0.5f) - top(px - 0.5f));
    // Turns the vertical gap into distance across the slope, so the outline keeps its width on
    // flanks: at 45 degrees k is 0.71.
    float k = 1.f / std::sqrt(1 + slope * slope);
    int ys = std::max(0, int(std::floor(t - ow - 2)));
    for (int y = ys; y < v.h; ++y) {
      float py = y + 0.5f;
      float d = (t - py) * k;  // negative below the ridge
      RGBA& dst = v.img->at(v.ox + x, v.oy + y);
      if (ow > 0) blend(dst, outline, clamp01(0.5f - (d - ow)));
      float cov = clamp01(0.5f - d);
      if (cov > 0) blend(dst, fill(px, py), cov);
    }
  }
}

void shade_inside(View& v, const Shape& s, RGBA tint, float strength) {
  int x0 = std::max(0, int(std::floor(s.x0 - 1))), y0 = std::max(0, int(std::floor(s.y0 - 1)));
  int x1 = std::min(v.w, int(std::ceil(s.x1 + 1))), y1 = std::min(v.h, int(std::ceil(s.y1 + 1)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float cov = clamp01(0.5f - s.d(x + 0.5f, y + 0.5f)) * strength;
      if (cov <= 0) continue;
      RGBA& d = v.img->at(v.ox + x, v.oy + y);
      // Keep coverage: tint only what is already drawn.
      float a = d.a * cov * tint.a;
      d.r = d.r * (1 - a) + tint.r * a;
      d.g = d.g * (1 - a) + tint.g * a;
      d.b = d.b * (1 - a) + tint.b * a;
    }
}

float hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates are fine. Changing a constant
  // changes all art that uses noise.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result stays below 1.
  return (h & 0xFFFFFF) / float(0x1000000);
}

float value_noise(float x, float y, int seed, int period_x) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - xi, fy = y - yi;
  // The second modulo handles negative cells: with period 8, cell -1 becomes 7. Only x wraps.
  auto wrap = [&](int i) { return period_x > 0 ? ((i % period_x) + period_x) % period_x : i; };
  float a = hash01(wrap(xi), yi, seed), b = hash01(wrap(xi + 1), yi, seed);
  float c = hash01(wrap(xi), yi + 1, seed), d = hash01(wrap(xi + 1), yi + 1, seed);
  float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * ux) * (1 - uy) + (c + (d - c) * ux) * uy;
}

float fbm(float x, float y, int seed, int octaves, int period_x) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * value_noise(x, y, seed + o * 31, period_x);
    norm += amp;
    x *= 2, y *= 2, amp *= 0.5f;
    // Doubling x doubles the cells per strip, so the period must double too or the finer octaves
    // would repeat too early.
    if (period_x) period_x *= 2;
  }
  // Brings the sum back to 0..1; three octaves add up to 0.875. At least one octave is needed.
  return sum / norm;
}

// ---- lettering ----

namespace {
using Strokes = std::vector<std::vector<Pt>>;

std::vector<Pt> arc(float cx, float cy, float rx, float ry, float a0, float a1, int n = 14) {
  std::vector<Pt> p;
  for (int i = 0; i <= n; ++i) {
    float a = (a0 + (a1 - a0) * i / n) * float(M_PI) / 180.f;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

// Measured in cap heights: w is the glyph's width, and stroke points run from 0 at the top to
// about 1 at the baseline.
struct Glyph {
  float w;
  Strokes s;
};

const std::map<char, Glyph>& glyphs() {
  static const std::map<char, Glyph> g = [] {
    std::map<char, Glyph> m;
    m['A'] = {0.7f, {{{0, 1}, {0.35f, 0}, {0.7f, 1}}, {{0.15f, 0.62f}, {0.55f, 0.62f}}}};
    m['B'] = {0.62f,
              {{{0, 0}, {0, 1}, {0.42f, 1}, {0.62f, 0.86f}, {0.62f, 0.64f}, {0.42f, 0.5f}, {0, 0.5f}},
               {{0, 0}, {0.38f, 0}, {0.56f, 0.12f}, {0.56f, 0.38f}, {0.42f, 0.5f}}}};
    m['C'] = {0.66f, {arc(0.38f, 0.5f, 0.38f, 0.5f, 40, 320)}};
    m['D'] = {0.64f, {{{0, 0}, {0.32f, 0}, {0.58f, 0.18f}, {0.64f, 0.5f}, {0.58f, 0.82f}, {0.32f, 1}, {0, 1}, {0, 0}}}};
    m['E'] = {0.56f, {{{0.56f, 0}, {0, 0}, {0, 1}, {0.56f, 1}}, {{0, 0.5f}, {0.42f, 0.5f}}}};
    m['F'] = {0.56f, {{{0.56f, 0}, {0, 0}, {0, 1}}, {{0, 0.5f}, {0.42f, 0.5f}}}};
    {
      std::vector<Pt> c = arc(0.38f, 0.5f, 0.38f, 0.5f, -40, -330);
      m['G'] = {0.72f, {c, {{0.7f, 0.86f}, {0.72f, 0.56f}, {0.42f, 0.56f}}}};
    }
    m['H'] = {0.6f, {{{0, 0}, {0, 1}}, {{0.6f, 0}, {0.6f, 1}}, {{0, 0.5f}, {0.6f, 0.5f}}}};
    // Zero width is enough, as the stroke weight is added to each advance.
    m['I'] = {0.0f, {{{0, 0}, {0, 1}}}};
    m['K'] = {0.6f, {{{0, 0}, {0, 1}}, {{0.6f, 0}, {0, 0.62f}}, {{0.2f, 0.45f}, {0.62f, 1}}}};
    m['L'] = {0.54f, {{{0, 0}, {0, 1}, {0.54f, 1}}}};
    m['M'] = {0.76f, {{{0, 1}, {0, 0}, {0.38f, 0.62f}, {0.76f, 0}, {0.76f, 1}}}};
    m['N'] = {0.62f, {{{0, 1}, {0, 0}, {0.62f, 1}, {0.62f, 0}}}};
    m['O'] = {0.76f, {arc(0.38f, 0.5f, 0.38f, 0.5f, 0, 360, 28)}};
    m['P'] = {0.6f, {{{0, 1}, {0, 0}, {0.4f, 0}, {0.6f, 0.13f}, {0.6f, 0.37f}, {0.4f, 0.5f}, {0, 0.5f}}}};
    m['Q'] = {0.78f, {arc(0.38f, 0.5f, 0.38f, 0.5f, 0, 360, 28), {{0.46f, 0.7f}, {0.78f, 1.04f}}}};
    m['R'] = {0.62f,
              {{{0, 1}, {0, 0}, {0.4f, 0}, {0.6f, 0.13f}, {0.6f, 0.37f}, {0.4f, 0.5f}, {0, 0.5f}},
               {{0.28f, 0.5f}, {0.62f, 1}}}};
    m['S'] = {0.6f,
              {{{0.6f, 0.12f}, {0.45f, 0}, {0.15f, 0}, {0, 0.14f}, {0, 0.34f}, {0.15f, 0.47f}, {0.45f, 0.53f},
                {0.6f, 0.66f}, {0.6f, 0.86f}, {0.45f, 1}, {0.15f, 1}, {0, 0.88f}}}};
    m['T'] = {0.66f, {{{0, 0}, {0.66f, 0}}, {{0.33f, 0}, {0.33f, 1}}}};
    m['U'] = {0.62f, {{{0, 0}, {0, 0.7f}, {0.08f, 0.92f}, {0.31f, 1}, {0.54f, 0.92f}, {0.62f, 0.7f}, {0.62f, 0}}}};
    m['V'] = {0.7f, {{{0, 0}, {0.35f, 1}, {0.7f, 0}}}};
    m['W'] = {0.96f, {{{0, 0}, {0.22f, 1}, {0.48f, 0.34f}, {0.74f, 1}, {0.96f, 0}}}};
    m['X'] = {0.64f, {{{0, 0}, {0.64f, 1}}, {{0.64f, 0}, {0, 1}}}};
    m['Y'] = {0.68f, {{{0, 0}, {0.34f, 0.5f}, {0.68f, 0}}, {{0.34f, 0.5f}, {0.34f, 1}}}};
    m['Z'] = {0.6f, {{{0, 0}, {0.6f, 0}, {0, 1}, {0.6f, 1}}}};
    m[' '] = {0.35f, {}};
    return m;
  }();
  return g;
}
}  // namespace

float text_width(const std::string& s, float h, float weight) {
  float x = 0;
  for (char c : s) {
    auto it = glyphs().find(char(std::toupper(c)));
    float gw = it == glyphs().end() ? 0.6f : it->second.w;
    x += gw * h + weight * 2 + h * 0.16f;
  }
  // Drops the gap after the last letter. "HI" at h = 100 and weight 10 is 96 + 36 - 16 = 116.
  return x - h * 0.16f;
}

Shape text_shape(const std::string& s, float x, float y, float h, float weight, float* out_width) {
  std::vector<Shape> parts;
  float cx = x + weight;
  for (char c : s) {
    auto it = glyphs().find(char(std::toupper(c)));
    // A character without a glyph leaves a blank 0.6 cap heights wide, as in text_width.
    if (it == glyphs().end()) {
      cx += 0.6f * h + weight * 2 + h * 0.16f;
      continue;
    }
    for (auto& st : it->second.s) {
      std::vector<Pt> p;
      // Insets the centre line by the weight so the thick stroke stays within h: at h = 100 and
      // weight 10 it runs from 10 to 90.
      for (auto q : st) p.push_back({cx + q.x * h, y + weight + q.y * (h - 2 * weight)});
      parts.push_back(stroke(p, weight));
    }
    cx += it->second.w * h + weight * 2 + h * 0.16f;
  }
  if (out_width) *out_width = cx - x - h * 0.16f;
  return unite(parts);
}

void blit_scaled(View& v, const Image& src, float x, float y, float w, float h) {
  int x0 = std::max(0, int(std::floor(x))), y0 = std::max(0, int(std::floor(y)));
  int x1 = std::min(v.w, int(std::ceil(x + w))), y1 = std::min(v.h, int(std::ceil(y + h)));
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      float u = (px + 0.5f - x) / w * src.w - 0.5f, t = (py + 0.5f - y) / h * src.h - 0.5f;
      // Box-average when shrinking a lot, bilinear otherwise.
      float step = std::max(1.f, src.w / w);
      RGBA acc{};
      int n = 0;
      // A fourfold shrink samples at -1.5, -0.5, 0.5 and 1.5 on each axis, 16 in all. With step 1
      // the only offset is 0, so the nearest source pixel is taken.
      for (float oy = -step / 2 + 0.5f; oy < step / 2; oy += 1)
        for (float ox = -step / 2 + 0.5f; ox < step / 2; ox += 1) {
          int sx = std::clamp(int(std::lround(u + ox)), 0, src.w - 1);
          int sy = std::clamp(int(std::lround(t + oy)), 0, src.h - 1);
          const RGBA& c = src.at(sx, sy);
          acc.r += c.r, acc.g += c.g, acc.b += c.b, acc.a += c.a;
          ++n;
        }
      if (n == 0) continue;
      acc.r /= n, acc.g /= n, acc.b /= n, acc.a /= n;
      RGBA& d = v.img->at(v.ox + px, v.oy + py);
      // Both images are premultiplied, so the source is added without another multiplication by
      // alpha.
      float ia = 1 - acc.a;
      d.r = acc.r + d.r * ia, d.g = acc.g + d.g * ia, d.b = acc.b + d.b * ia, d.a = acc.a + d.a * ia;
    }
}

void darken_silhouette(View& v, RGBA dark) {
  for (int y = 0; y < v.h; ++y)
    for (int x = 0; x < v.w; ++x) {
      RGBA& d = v.img->at(v.ox + x, v.oy + y);
      if (d.a <= 0) continue;
      // Divides alpha out to get the true brightness, which then varies the dark colour from 0.75
      // to 1.25 times; the result is multiplied by alpha again.
      float lum = (0.3f * d.r + 0.59f * d.g + 0.11f * d.b) / d.a;
      float k = 0.75f + 0.5f * lum;
      d.r = std::min(1.f, dark.r * k) * d.a;
      d.g = std::min(1.f, dark.g * k) * d.a;
      d.b = std::min(1.f, dark.b * k) * d.a;
    }
}

bool save_png(const Image& img, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  auto* base = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < img.h; ++y) {
    uint8_t* row = base + y * s->pitch;
    for (int x = 0; x < img.w; ++x) {
      RGBA c = img.at(x, y);
      float a = clamp01(c.a);
      // PNG stores straight alpha, so colour is divided by alpha; empty pixels become black to
      // avoid 0 / 0.
      float r = a > 0 ? clamp01(c.r / a) : 0, g = a > 0 ? clamp01(c.g / a) : 0, b = a > 0 ? clamp01(c.b / a) : 0;
      row[x * 4 + 0] = uint8_t(std::lround(r * 255));
      row[x * 4 + 1] = uint8_t(std::lround(g * 255));
      row[x * 4 + 2] = uint8_t(std::lround(b * 255));
      row[x * 4 + 3] = uint8_t(std::lround(a * 255));
    }
  }
  // Process and thread id keep parallel writers apart, and the same directory lets rename replace
  // the target in one step.
  std::string tmp = path + "." + std::to_string(getpid()) + "." +
                    std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0xFFFFFF) + ".tmp";
  bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
  SDL_FreeSurface(s);
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace ag
