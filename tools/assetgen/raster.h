// A small software rasteriser for the generated art: shapes are signed
// distance functions, so every edge is anti-aliased and every outline is an
// exact offset of its shape. Pixels are premultiplied RGBA floats.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ag {

struct RGBA {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB, straight alpha.
RGBA hex(uint32_t rgb, float a = 1.f);
RGBA mix(RGBA a, RGBA b, float t);
// k < 0 darkens towards black, k > 0 lightens towards white (both 0..1).
RGBA shade(RGBA c, float k);
RGBA with_alpha(RGBA c, float a);

struct Image {
  int w = 0, h = 0;
  std::vector<RGBA> px;  // premultiplied
  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_) {}
  RGBA& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const RGBA& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// A drawing area: a clipped rectangle of an image with its own origin, so a
// recipe draws a sheet frame in frame-local coordinates.
struct View {
  Image* img = nullptr;
  int ox = 0, oy = 0, w = 0, h = 0;
  View() = default;
  explicit View(Image& i) : img(&i), ox(0), oy(0), w(i.w), h(i.h) {}
  View(Image& i, int x, int y, int w_, int h_) : img(&i), ox(x), oy(y), w(w_), h(h_) {}
};

// Colour as a function of a local position.
using Paint = std::function<RGBA(float x, float y)>;
Paint solid(RGBA c);
Paint vgrad(RGBA top, float y0, RGBA bottom, float y1);
Paint hgrad(RGBA left, float x0, RGBA right, float x1);
Paint radial(RGBA inner, float cx, float cy, float r, RGBA outer);

// Signed distance (negative inside) and a bounding box.
struct Shape {
  std::function<float(float, float)> d;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape rrect(float x, float y, float w, float h, float r);
struct Pt {
  float x, y;
};
Shape polygon(std::vector<Pt> pts);
Shape capsule(float ax, float ay, float bx, float by, float r);
// Thick polyline made of capsules.
Shape stroke(const std::vector<Pt>& pts, float r);
Shape star(float cx, float cy, float r_out, float r_in, int points, float rot_deg = -90);
Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& s);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape grow(const Shape& s, float by);
Shape rotated(const Shape& s, float cx, float cy, float deg);
Shape translated(const Shape& s, float dx, float dy);
Shape scaled(const Shape& s, float cx, float cy, float sx, float sy);

// Fills the shape; with outline width > 0 a dark rim of that width is drawn
// outside the shape first (cartoon outline).
void draw(View& v, const Shape& s, const Paint& fill, RGBA outline = {}, float outline_w = 0);
inline void draw(View& v, const Shape& s, RGBA fill, RGBA outline = {}, float outline_w = 0) {
  draw(v, s, solid(fill), outline, outline_w);
}
// Fills the whole view.
void fill_all(View& v, const Paint& p);
// A terrain band: everything below top(x) down to the view's bottom, with an
// anti-aliased ridge and an outline of width ow along it.
void draw_profile(View& v, const std::function<float(float)>& top, const Paint& fill, RGBA outline = {},
                  float ow = 0);
// Multiplies colour (not alpha) by a paint's colour where mask alpha lies,
// used for shading passes clipped to what is already drawn.
void shade_inside(View& v, const Shape& s, RGBA tint, float strength);

// Deterministic noise.
float hash01(int x, int y, int seed);
float value_noise(float x, float y, int seed, int period_x = 0);
float fbm(float x, float y, int seed, int octaves, int period_x = 0);

// A tiny seeded generator for recipe randomness.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  float f() { return (next() & 0xFFFFFF) / float(0x1000000); }
  float range(float a, float b) { return a + (b - a) * f(); }
  int irange(int a, int b) { return a + static_cast<int>(next() % static_cast<uint32_t>(b - a + 1)); }
};

// Chunky stroke lettering for the logos (A-Z, 0-9 and space).
// Returns the letters as one shape; x, y is the top left, h the cap height.
Shape text_shape(const std::string& s, float x, float y, float h, float weight, float* out_width = nullptr);
float text_width(const std::string& s, float h, float weight);

// Copies `src` scaled (bilinear) into the view at x, y, size w by h.
void blit_scaled(View& v, const Image& src, float x, float y, float w, float h);
// Converts colours to a dark silhouette while keeping a hint of shading.
void darken_silhouette(View& v, RGBA dark);

// PNG output, written to a temporary name and renamed over the target so
// concurrent builds never see a half-written file.
bool save_png(const Image& img, const std::string& path);

}  // namespace ag
