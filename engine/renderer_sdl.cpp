#include "engine/renderer_sdl.h"

#include <algorithm>
#include <cmath>

namespace wb {

namespace {

constexpr double kPi = 3.14159265358979323846;

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color with_alpha(Color c, double alpha) {
  c.a *= alpha;
  return c;
}
Color lerp(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Uint8 byte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// How far one own-frame unit stretches on screen, to pick curve detail.
double scale_of(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

struct Box {
  double x0, y0, x1, y1;
};

Box own_box(const DisplayObject& o) {
  return {-o.anchorX * o.width, -o.anchorY * o.height, (1 - o.anchorX) * o.width, (1 - o.anchorY) * o.height};
}

std::vector<Point> rect_outline(const Box& b, double radius, double scale) {
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  const double r = std::min({radius, std::abs(w) / 2, std::abs(h) / 2});
  if (r <= 0) return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  const int seg = std::clamp(static_cast<int>(r * scale / 2), 3, 16);
  const Point centres[4] = {{b.x1 - r, b.y0 + r}, {b.x1 - r, b.y1 - r}, {b.x0 + r, b.y1 - r}, {b.x0 + r, b.y0 + r}};
  std::vector<Point> pts;
  pts.reserve(4 * (seg + 1));
  for (int c = 0; c < 4; ++c) {
    const double start = -kPi / 2 + c * kPi / 2;
    for (int i = 0; i <= seg; ++i) {
      const double a = start + (kPi / 2) * i / seg;
      pts.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return pts;
}

std::vector<Point> ellipse_outline(const Box& b, double scale) {
  const double rx = (b.x1 - b.x0) / 2, ry = (b.y1 - b.y0) / 2;
  const double cx = b.x0 + rx, cy = b.y0 + ry;
  const double around = 2 * kPi * std::max(std::abs(rx), std::abs(ry)) * scale;
  const int n = std::clamp(static_cast<int>(around / 6), 16, 128);
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

std::vector<int> fan(std::size_t n) {
  std::vector<int> idx;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    idx.push_back(0);
    idx.push_back(static_cast<int>(i));
    idx.push_back(static_cast<int>(i + 1));
  }
  return idx;
}

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool inside_triangle(Point p, Point a, Point b, Point c) {
  // Counter-clockwise (positive area) triangle; points on an edge count as inside.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

std::vector<int> triangulate(const std::vector<Point>& pts) {
  const std::size_t n = pts.size();
  std::vector<int> out;
  if (n < 3) return out;
  double area = 0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) area += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
  std::vector<int> ring(n);
  for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<int>(area >= 0 ? i : n - 1 - i);
  // Clip one ear at a time; a ring with no ear left (self-touching input) is fanned.
  std::size_t guard = 0;
  while (ring.size() > 3 && guard < 2 * n * n) {
    bool clipped = false;
    const std::size_t m = ring.size();
    for (std::size_t i = 0; i < m; ++i, ++guard) {
      const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
      const Point a = pts[ia], b = pts[ib], c = pts[ic];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (std::size_t k = 0; k < m && empty; ++k) {
        const int ik = ring[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        if (inside_triangle(pts[ik], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
  return out;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlResources& resources) : r_(renderer), res_(resources) {}

void SdlRenderer::use(SDL_Texture* tex) {
  if (tex != batch_tex_) {
    flush();
    batch_tex_ = tex;
  }
}

void SdlRenderer::flush() {
  if (!idx_.empty())
    SDL_RenderGeometry(r_, batch_tex_, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
  triangles_ += idx_.size() / 3;
  verts_.clear();
  idx_.clear();
}

int SdlRenderer::vertex(Point p, Color c, float u, float v) {
  SDL_Vertex vx;
  vx.position = {static_cast<float>(p.x), static_cast<float>(p.y)};
  vx.color = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  vx.tex_coord = {u, v};
  verts_.push_back(vx);
  return static_cast<int>(verts_.size() - 1);
}

void SdlRenderer::tri(int a, int b, int c) { idx_.insert(idx_.end(), {a, b, c}); }

void SdlRenderer::draw(const Stage& stage) {
  triangles_ = 0;
  set_clip(false, {});
  const Color bg = stage.background;
  const double ba = std::clamp(bg.a, 0.0, 1.0);
  // Clearing covers the whole window, letterbox bars included: those stay
  // black and only the content area takes the stage's background.
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  batch_tex_ = nullptr;
  const Color fill{bg.r * ba, bg.g * ba, bg.b * ba, 1};
  const int a = vertex({0, 0}, fill), b = vertex({stage.content_width, 0}, fill);
  const int c = vertex({stage.content_width, stage.content_height}, fill), d = vertex({0, stage.content_height}, fill);
  tri(a, b, c);
  tri(a, c, d);
  wireframe_ = stage.wireframe;
  if (const DisplayRef& root = stage.root()) draw_object(*root, Affine{}, 1.0);
  flush();
  res_.end_frame();
}

void SdlRenderer::draw_object(const DisplayObject& o, const Affine& parent, double alpha) {
  if (!o.isVisible || o.is_removed()) return;
  const double a = alpha * std::min(o.alpha, 1.0);
  if (!(a > 0)) return;
  const Affine m = parent * o.local_transform();
  switch (o.kind) {
    case Kind::Group:
    case Kind::Button:
      break;
    case Kind::Image:
      if (wireframe_)
        wire(rect_outline(own_box(o), 0, 1), m, with_alpha(o.tint, a));
      else
        draw_image(o, m, a);
      break;
    case Kind::Rect:
    case Kind::Ellipse: {
      const Box b = own_box(o);
      auto pts = o.kind == Kind::Rect ? rect_outline(b, o.cornerRadius, scale_of(m)) : ellipse_outline(b, scale_of(m));
      if (wireframe_) {
        wire(pts, m, with_alpha(mul(o.fill.color, o.tint), a));
        break;
      }
      fill_shape(o, m, a, pts, fan(pts.size()));
      if (o.strokeWidth > 0) stroke_outline(pts, o.strokeWidth, m, with_alpha(o.stroke, a));
      break;
    }
    case Kind::Polygon:
      if (o.points.size() < 3) break;
      if (wireframe_) {
        wire(o.points, m, with_alpha(mul(o.fill.color, o.tint), a));
        break;
      }
      fill_shape(o, m, a, o.points, triangulate(o.points));
      if (o.strokeWidth > 0) stroke_outline(o.points, o.strokeWidth, m, with_alpha(o.stroke, a));
      break;
    case Kind::Text:
      draw_text(o, m, a);
      break;
    case Kind::Custom:
      const_cast<DisplayObject&>(o).draw_custom(*this, m, a);
      break;
  }
  draw_children(o, m, a);
}

void SdlRenderer::set_clip(bool on, const SDL_Rect& r) {
  flush();  // what is batched was meant for the previous clip
  clipping_ = on;
  clip_ = r;
  // Content units: under the window's logical size SDL scales and offsets
  // the rectangle itself, so it must not be multiplied by pixel_scale here.
  SDL_RenderSetClipRect(r_, on ? &clip_ : nullptr);
}

void SdlRenderer::draw_children(const DisplayObject& o, const Affine& m, double alpha) {
  double x, y, w, h;
  if (!clip_rect(o, x, y, w, h)) {
    for (const auto& ch : o.children())
      if (ch) draw_object(*ch, m, alpha);
    return;
  }
  // A rotated clip cannot be cut exactly; its upright bounds stand in.
  const Point corners[4] = {m.apply({x, y}), m.apply({x + w, y}), m.apply({x + w, y + h}), m.apply({x, y + h})};
  double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Whole content units, rounded outwards past float noise.
  constexpr double kEps = 1e-6;
  if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return;
  const double lim = 1e9;
  int ix0 = static_cast<int>(std::floor(std::clamp(x0 + kEps, -lim, lim)));
  int iy0 = static_cast<int>(std::floor(std::clamp(y0 + kEps, -lim, lim)));
  int ix1 = static_cast<int>(std::ceil(std::clamp(x1 - kEps, -lim, lim)));
  int iy1 = static_cast<int>(std::ceil(std::clamp(y1 - kEps, -lim, lim)));
  if (clipping_) {
    ix0 = std::max(ix0, clip_.x), iy0 = std::max(iy0, clip_.y);
    ix1 = std::min(ix1, clip_.x + clip_.w), iy1 = std::min(iy1, clip_.y + clip_.h);
  }
  // Nothing survives the cut: SDL would treat an empty rectangle unevenly
  // across back ends, so the children are simply not drawn.
  if (ix1 <= ix0 || iy1 <= iy0) return;
  const bool was_clipping = clipping_;
  const SDL_Rect outer = clip_;
  set_clip(true, {ix0, iy0, ix1 - ix0, iy1 - iy0});
  for (const auto& ch : o.children())
    if (ch) draw_object(*ch, m, alpha);
  set_clip(was_clipping, outer);
}

void SdlRenderer::fill_shape(const DisplayObject& o, const Affine& m, double alpha, const std::vector<Point>& pts,
                             const std::vector<int>& indices) {
  if (indices.empty()) return;
  double x0, y0, x1, y1;
  if (!o.local_bounds(x0, y0, x1, y1)) return;
  const double bw = x1 - x0, bh = y1 - y0;
  const Paint& p = o.fill;
  const Color tint = with_alpha(o.tint, alpha);

  const SdlResources::Texture* tex = nullptr;
  FrameRect src;
  double sheet_w = 0, sheet_h = 0;
  if (p.type == Paint::Type::Image) {
    tex = &res_.image(p.image);
    if (!tex->tex) {
      placeholder(m, x0, y0, x1, y1, alpha);
      return;
    }
    src = {0, 0, tex->w, tex->h};
    sheet_w = tex->w;
    sheet_h = tex->h;
    if (p.sheet && p.frame >= 1 && static_cast<std::size_t>(p.frame) <= p.sheet->frames.size()) {
      src = p.sheet->frames[static_cast<std::size_t>(p.frame) - 1];
      if (p.sheet->sheetContentWidth > 0) sheet_w = p.sheet->sheetContentWidth;
      if (p.sheet->sheetContentHeight > 0) sheet_h = p.sheet->sheetContentHeight;
    }
  }
  use(tex ? tex->tex : nullptr);
  const int base = static_cast<int>(verts_.size());
  for (Point q : pts) {
    const double fx = bw != 0 ? (q.x - x0) / bw : 0, fy = bh != 0 ? (q.y - y0) / bh : 0;
    Color c;
    float u = 0, v = 0;
    if (p.type == Paint::Type::Color) {
      c = mul(p.color, tint);
    } else if (p.type == Paint::Type::Gradient) {
      const double t = p.direction == 1 ? fx : p.direction == 4 ? (fx + fy) / 2 : fy;
      c = mul(lerp(p.color, p.color2, std::clamp(t, 0.0, 1.0)), tint);
    } else {
      c = tint;
      u = static_cast<float>((src.x + fx * src.width) / sheet_w);
      v = static_cast<float>((src.y + fy * src.height) / sheet_h);
    }
    vertex(m.apply(q), c, u, v);
  }
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    tri(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
}

void SdlRenderer::stroke_outline(const std::vector<Point>& ring_in, double width, const Affine& m, Color c) {
  // Drop repeated points: they have no direction to offset along.
  std::vector<Point> ring;
  for (Point p : ring_in)
    if (ring.empty() || std::hypot(p.x - ring.back().x, p.y - ring.back().y) > 1e-9) ring.push_back(p);
  while (ring.size() > 1 && std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) <= 1e-9)
    ring.pop_back();
  const std::size_t n = ring.size();
  if (n < 2) return;
  const double hw = width / 2;
  use(nullptr);
  const int base = static_cast<int>(verts_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = ring[i], prev = ring[(i + n - 1) % n], next = ring[(i + 1) % n];
    double d0x = p.x - prev.x, d0y = p.y - prev.y, d1x = next.x - p.x, d1y = next.y - p.y;
    const double l0 = std::hypot(d0x, d0y), l1 = std::hypot(d1x, d1y);
    d0x /= l0, d0y /= l0, d1x /= l1, d1y /= l1;
    const double n0x = -d0y, n0y = d0x, n1x = -d1y, n1y = d1x;
    double mx = n0x + n1x, my = n0y + n1y;
    const double ml = std::hypot(mx, my);
    double len = hw;
    if (ml < 1e-6) {
      mx = n0x, my = n0y;
    } else {
      mx /= ml, my /= ml;
      const double cosine = mx * n0x + my * n0y;
      // Sharp corners would send the miter far out; cap it.
      len = hw / std::max(cosine, 0.25);
    }
    vertex(m.apply({p.x + mx * len, p.y + my * len}), c);
    vertex(m.apply({p.x - mx * len, p.y - my * len}), c);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int a = base + static_cast<int>(2 * i), b = base + static_cast<int>(2 * ((i + 1) % n));
    tri(a, b, a + 1);
    tri(b, b + 1, a + 1);
  }
}

void SdlRenderer::wire(const std::vector<Point>& ring, const Affine& m, Color c) {
  // At least two content units wide whatever the object's scale.
  const double s = std::min(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (s > 0) stroke_outline(ring, 2.0 / s, m, c);
}

void SdlRenderer::placeholder(const Affine& m, double x0, double y0, double x1, double y1, double alpha) {
  if (x1 - x0 <= 0 || y1 - y0 <= 0) {
    // Nothing sized to show: a small marker at the anchor still gives it away.
    x0 = y0 = -16;
    x1 = y1 = 16;
  }
  const int cols = std::clamp(static_cast<int>(std::ceil((x1 - x0) / 16)), 1, 32);
  const int rows = std::clamp(static_cast<int>(std::ceil((y1 - y0) / 16)), 1, 32);
  const double cw = (x1 - x0) / cols, ch = (y1 - y0) / rows;
  use(nullptr);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Color col = ((r + c) % 2 == 0) ? Color{1, 0, 1, alpha} : Color{0, 0, 0, alpha};
      const double ax = x0 + c * cw, ay = y0 + r * ch;
      const int v0 = vertex(m.apply({ax, ay}), col), v1 = vertex(m.apply({ax + cw, ay}), col);
      const int v2 = vertex(m.apply({ax + cw, ay + ch}), col), v3 = vertex(m.apply({ax, ay + ch}), col);
      tri(v0, v1, v2);
      tri(v0, v2, v3);
    }
}

void SdlRenderer::draw_image(const DisplayObject& o, const Affine& m, double alpha) {
  const Box b = own_box(o);
  std::string path = o.image;
  if (path.empty() && o.sheet) path = o.sheet->file;
  const SdlResources::Texture& t = res_.image(path);
  if (!t.tex) {
    placeholder(m, b.x0, b.y0, b.x1, b.y1, alpha);
    return;
  }
  FrameRect src{0, 0, t.w, t.h};
  double sw = t.w, sh = t.h;
  if (o.sheet && o.frame >= 1 && static_cast<std::size_t>(o.frame) <= o.sheet->frames.size()) {
    src = o.sheet->frames[static_cast<std::size_t>(o.frame) - 1];
    if (o.sheet->sheetContentWidth > 0) sw = o.sheet->sheetContentWidth;
    if (o.sheet->sheetContentHeight > 0) sh = o.sheet->sheetContentHeight;
  }
  Color c = with_alpha(o.tint, alpha);
  if (o.fill.type == Paint::Type::Color) c = mul(c, o.fill.color);
  use(t.tex);
  const float u0 = static_cast<float>(src.x / sw), v0 = static_cast<float>(src.y / sh);
  const float u1 = static_cast<float>((src.x + src.width) / sw), v1 = static_cast<float>((src.y + src.height) / sh);
  const int a = vertex(m.apply({b.x0, b.y0}), c, u0, v0), bb = vertex(m.apply({b.x1, b.y0}), c, u1, v0);
  const int cc = vertex(m.apply({b.x1, b.y1}), c, u1, v1), d = vertex(m.apply({b.x0, b.y1}), c, u0, v1);
  tri(a, bb, cc);
  tri(a, cc, d);
}

void SdlRenderer::draw_text(const DisplayObject& o, const Affine& m, double alpha) {
  if (o.text.empty()) return;
  // Sharp at the window's resolution, but only as fine as the text is shown.
  const double scale = std::clamp(pixel_scale, 1.0, 4.0);
  const SdlResources::Texture& t = res_.text(o.text, o.font, o.fontSize, o.boxWidth, o.align, scale);
  if (!t.tex) return;
  const double tw = t.w / scale, th = t.h / scale;
  // Boxed text keeps its box; other text is as big as it draws, even when
  // its measured size went stale after a change.
  const double bw = o.boxWidth > 0 ? o.boxWidth : tw, bh = th;
  double x0 = -o.anchorX * bw;
  const double y0 = -o.anchorY * bh;
  if (o.boxWidth > 0) {
    if (o.align == "right")
      x0 += bw - tw;
    else if (o.align != "left")
      x0 += (bw - tw) / 2;
  }
  auto quad = [&](double dx, double dy, Color c) {
    use(t.tex);
    const int a = vertex(m.apply({x0 + dx, y0 + dy}), c, 0, 0);
    const int b = vertex(m.apply({x0 + dx + tw, y0 + dy}), c, 1, 0);
    const int cc = vertex(m.apply({x0 + dx + tw, y0 + dy + th}), c, 1, 1);
    const int d = vertex(m.apply({x0 + dx, y0 + dy + th}), c, 0, 1);
    tri(a, b, cc);
    tri(a, cc, d);
  };
  const Color tint = with_alpha(o.tint, alpha);
  if (o.embossed) {
    quad(1, 1, mul(o.embossShadow, tint));
    quad(-1, -1, mul(o.embossHighlight, tint));
  }
  quad(0, 0, mul(o.fill.color, tint));
}

void SdlRenderer::fill_polygon(const std::vector<Point>& pts, const std::vector<Color>& colors) {
  if (pts.size() < 3) return;
  use(nullptr);
  const int base = static_cast<int>(verts_.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Color c = colors.empty() ? Color{} : colors[std::min(i, colors.size() - 1)];
    vertex(pts[i], c);
  }
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    tri(base, base + static_cast<int>(i), base + static_cast<int>(i + 1));
}

void SdlRenderer::image_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                             Color modulate) {
  const SdlResources::Texture& t = res_.image(path);
  if (!t.tex) {
    fill_polygon({quad[0], quad[1], quad[2], quad[3]}, {Color{1, 0, 1, modulate.a}});
    return;
  }
  if (src.width <= 0 || src.height <= 0) src = {0, 0, t.w, t.h};
  const float u0 = static_cast<float>(src.x) / t.w, v0 = static_cast<float>(src.y) / t.h;
  const float u1 = static_cast<float>(src.x + src.width) / t.w, v1 = static_cast<float>(src.y + src.height) / t.h;
  use(t.tex);
  const int a = vertex(quad[0], modulate, u0, v0), b = vertex(quad[1], modulate, u1, v0);
  const int c = vertex(quad[2], modulate, u1, v1), d = vertex(quad[3], modulate, u0, v1);
  tri(a, b, c);
  tri(a, c, d);
}

}  // namespace wb
