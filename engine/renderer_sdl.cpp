#include "engine/renderer_sdl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/emitter.h"
#include "engine/raster/quarter_turn.h"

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
// v in 0 to 1 as a byte, rounded half away from zero as std::lround rounds
// (and nothing for not a number), without the library call each channel of
// each corner made: the whole part, plus one where what is left, worked out
// exactly, is a half or more.
Uint8 byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  const double x = v * 255.0;
  const int whole = static_cast<int>(x);
  return static_cast<Uint8>(whole + (x - whole >= 0.5 ? 1 : 0));
}

SDL_Color bytes_of(Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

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

// Turned or sheared transforms move an upright box off its axes.
bool upright(const Affine& m) { return std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9; }

// Screen bounds of an own-frame outline.
void screen_bounds(const std::vector<Point>& pts, const Affine& m, double& x0, double& y0, double& x1, double& y1) {
  const Point f = m.apply(pts.front());
  x0 = x1 = f.x, y0 = y1 = f.y;
  for (const Point& q : pts) {
    const Point p = m.apply(q);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
}

// The box around an outline's points (at least one).
Box points_box(const std::vector<Point>& pts) {
  Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  return b;
}

// The own-frame box an image's picture covers: a sheet frame narrower or
// wider than the one its box was made for shows at its own size about the
// box's centre.
Box image_box(const DisplayObject& o) {
  Box b = own_box(o);
  if (o.sheet() && o.frame() >= 1 && static_cast<std::size_t>(o.frame()) <= o.sheet()->frames.size() &&
      o.frameRefWidth > 0 && o.frameRefHeight > 0) {
    const FrameRect& src = o.sheet()->frames[static_cast<std::size_t>(o.frame()) - 1];
    const double kx = src.width / o.frameRefWidth, ky = src.height / o.frameRefHeight;
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const double hw = (b.x1 - b.x0) * kx / 2, hh = (b.y1 - b.y0) * ky / 2;
    b = {cx - hw, cy - hh, cx + hw, cy + hh};
  }
  return b;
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

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlResources& resources)
    : r_(renderer), res_(resources), queue_(renderer) {}

void SdlRenderer::use(SDL_Texture* tex, bool opaque) {
  opaque = opaque && !tex;
  if (tex != batch_tex_ || opaque != batch_opaque_) {
    close_batch();
    batch_tex_ = tex;
    batch_opaque_ = opaque;
  }
}

void SdlRenderer::close_batch() {
  // Software drawing blends each triangle through a scratch surface of its
  // own; opaque colour is simply written, which looks the same.
  if (!idx_.empty()) queue_.geometry(batch_tex_, verts_, idx_, batch_opaque_);
  triangles_ += idx_.size() / 3;
  verts_.clear();
  idx_.clear();
}

void SdlRenderer::flush() {
  close_batch();
  queue_.send();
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

void SdlRenderer::textured_quad(const SdlResources::Texture& t, double sx0, double sy0, double sx1, double sy1,
                                const std::array<Point, 4>& q, Color c) {
  SDL_Texture* const tex = t.tex;
  const int tex_w = t.w, tex_h = t.h;
  const bool opaque = t.opaque;
  for (const Point& p : q)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (tex_w <= 0 || tex_h <= 0) return;
  const View view = visible_area();
  double bx0 = q[0].x, by0 = q[0].y, bx1 = bx0, by1 = by0;
  for (const Point& p : q) {
    bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y);
    bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
  }
  if (bx1 <= view.x0 || bx0 >= view.x1 || by1 <= view.y0 || by0 >= view.y1) return;  // off screen

  // Whole texture pixels, at least one, inside the texture.
  const int ix0 = std::clamp(static_cast<int>(std::lround(sx0)), 0, tex_w - 1);
  const int iy0 = std::clamp(static_cast<int>(std::lround(sy0)), 0, tex_h - 1);
  const int ix1 = std::clamp(static_cast<int>(std::lround(sx1)), ix0 + 1, tex_w);
  const int iy1 = std::clamp(static_cast<int>(std::lround(sy1)), iy0 + 1, tex_h);
  // One texture pixel along the picture's x and y axes, on screen.
  const Point px{(q[1].x - q[0].x) / (ix1 - ix0), (q[1].y - q[0].y) / (ix1 - ix0)};
  const Point py{(q[3].x - q[0].x) / (iy1 - iy0), (q[3].y - q[0].y) / (iy1 - iy0)};
  const double det = px.x * py.y - px.y * py.x;
  if (!(std::abs(det) > 1e-12)) return;  // squashed flat
  const double lx = std::hypot(px.x, px.y), ly = std::hypot(py.x, py.y);
  const bool parallelogram =
      std::abs(q[2].x - q[1].x - (q[3].x - q[0].x)) < 1e-6 && std::abs(q[2].y - q[1].y - (q[3].y - q[0].y)) < 1e-6;
  // A rectangle on screen (turned, scaled, mirrored, but not sheared).
  const bool rectangle = parallelogram && std::abs(px.x * py.x + px.y * py.y) < 1e-7 * lx * ly;

  // Turned off the quarter turns, its edges cross pixels: our copier filters
  // them where it can write the pixels itself. Nearer a quarter turn than
  // a millionth of its size, it is one, and in software copied as one,
  // texel by texel. But one turning through a quarter turn (not set on it
  // to a millionth of a degree) is filtered as it is the frames either
  // side, or it turns blocky for one, unless filtering takes the same
  // texels whole: at its own size, its corner on a whole pixel. (Near
  // upright, or half a turn, it is copied as upright pictures are.)
  const bool on_quarter = std::min(std::abs(px.x), std::abs(px.y)) <= 1e-6 * lx;
  auto copied_as_quarter = [&] {
    if (!on_quarter || !nearest_ || std::abs(px.x) > std::abs(px.y)) return on_quarter;
    const double turn = std::atan2(px.y, px.x) * 180 / kPi;
    if (std::abs(turn - std::round(turn / 90) * 90) < 1e-6) return true;
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    return std::abs(lx - 1) < 1e-6 && std::abs(ly - 1) < 1e-6 && whole(q[0].x) && whole(q[0].y);
  };
  if (rectangle && !copied_as_quarter() && draw_turned(t, {ix0, iy0, ix1 - ix0, iy1 - iy0}, q, c))
    return;

  // SDL's software renderer turns two triangles that make an upright
  // rectangle into a plain copy and gets the source wrong when the picture
  // is mirrored or turned a quarter; it crashes on some flipped ones that
  // touch the screen edge; and it maps textured triangles up to a texture
  // pixel off. So every picture that is still a rectangle on screen is
  // copied, with flip flags and an angle, and never reaches it as triangles.
  if (rectangle) {
    // Only the texture pixels that show: SDL scales the whole source into a
    // scratch surface first, which a zoomed-in picture would make huge.
    auto texel = [&](double x, double y) {  // screen point -> texture pixel
      const double dx = x - q[0].x, dy = y - q[0].y;
      return Point{ix0 + (dx * py.y - dy * py.x) / det, iy0 + (dy * px.x - dx * px.y) / det};
    };
    const Point k[4] = {texel(view.x0, view.y0), texel(view.x1, view.y0), texel(view.x1, view.y1),
                        texel(view.x0, view.y1)};
    double s0 = k[0].x, t0 = k[0].y, s1 = s0, t1 = t0;
    for (const Point& p : k) {
      s0 = std::min(s0, p.x), t0 = std::min(t0, p.y);
      s1 = std::max(s1, p.x), t1 = std::max(t1, p.y);
    }
    const int cs0 = std::max(ix0, static_cast<int>(std::floor(std::max(s0, -1e9))));
    const int ct0 = std::max(iy0, static_cast<int>(std::floor(std::max(t0, -1e9))));
    const int cs1 = std::min(ix1, static_cast<int>(std::ceil(std::min(s1, 1e9))));
    const int ct1 = std::min(iy1, static_cast<int>(std::ceil(std::min(t1, 1e9))));
    if (cs1 <= cs0 || ct1 <= ct0) return;
    const double w = lx * (cs1 - cs0), h = ly * (ct1 - ct0);
    // A few texture pixels blown up past any screen are left to triangles.
    if (w <= 4096 && h <= 4096) {
      const double ms = (cs0 + cs1) / 2.0 - ix0, mt = (ct0 + ct1) / 2.0 - iy0;
      const double cx = q[0].x + px.x * ms + py.x * mt, cy = q[0].y + px.y * ms + py.y * mt;
      const SDL_Rect src{cs0, ct0, cs1 - cs0, ct1 - ct0};
      const SDL_FRect dst{static_cast<float>(cx - w / 2), static_cast<float>(cy - h / 2), static_cast<float>(w),
                          static_cast<float>(h)};
      // SDL flips first, then turns clockwise about the target's centre, so
      // the picture's x axis ends up along (cos, sin) of the angle, or
      // against it when flipped. A mirror image takes the horizontal flip.
      bool flip_h = det < 0, flip_v = false;
      double angle = std::atan2(flip_h ? -px.y : px.y, flip_h ? -px.x : px.x) * 180 / kPi;
      // Whole quarter turns are snapped so SDL takes its exact paths; half
      // a turn is the same as both flips.
      const double quarters = std::round(angle / 90);
      if ((nearest_ && on_quarter) || std::abs(angle - quarters * 90) < 1e-6) angle = quarters * 90;
      if (angle < 0) angle += 360;
      if (angle == 180 || angle == 270) {
        angle -= 180;
        flip_h = !flip_h, flip_v = !flip_v;
      }
      const int flip = (flip_h ? SDL_FLIP_HORIZONTAL : 0) | (flip_v ? SDL_FLIP_VERTICAL : 0);
      if (nearest_ && copy_prescaled(t, {ix0, iy0, ix1 - ix0, iy1 - iy0}, lx, ly, flip, angle,
                                     {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2}, bx0, by0, c, view))
        return;
      close_batch();  // what is batched lies underneath
      // Sampled like the software renderer's triangles, whatever scale
      // quality hint was set when the texture was made: a headless picture
      // must not depend on what else ran in the process. A turned picture
      // is filtered, or its edges would step like stairs (its see-through
      // pixels carry their neighbours' colours, so no halo comes with it).
      const bool turned = std::fmod(angle, 90) != 0;  // quarter turns map pixels exactly
      if (nearest_ || turned)
        SDL_SetTextureScaleMode(tex, nearest_ && !turned ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      SDL_SetTextureColorMod(tex, byte(c.r), byte(c.g), byte(c.b));
      SDL_SetTextureAlphaMod(tex, byte(c.a));
      if (angle == 0 && flip == SDL_FLIP_NONE && pieces_ok_ && static_cast<int>(dst.w) == src.w &&
          static_cast<int>(dst.h) == src.h) {
        copy_pieces(t, src, static_cast<int>(dst.x), static_cast<int>(dst.y), c);
      } else if (angle == 0 && flip == SDL_FLIP_NONE) {
        // An opaque picture shown opaque hides what is under it: a plain
        // copy, much cheaper than blending every pixel.
        const bool plain = opaque && byte(c.a) == 255;
        if (plain) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        queue_.copy_ex(tex, src, on_pixels(dst), false, 0, 0, {0, 0});
        if (plain) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      } else {
        const SDL_FRect moved{dst.x + static_cast<float>(copy_ex_shift_.x),
                              dst.y + static_cast<float>(copy_ex_shift_.y), dst.w, dst.h};
        queue_.copy_ex(tex, src, moved, true, angle, flip,
                       {static_cast<float>(-copy_ex_shift_.x), static_cast<float>(-copy_ex_shift_.y)});
      }
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      triangles_ += 2;  // counted as the two triangles it stands for
      return;
    }
  }

  // Sheared quads (and huge texture pixels) become triangles. SDL reads
  // outside the texture (and crashes) on big textured triangles reaching
  // past the screen, so the quad is cut to the visible area first.
  const double su = 1.0 / tex_w, sv = 1.0 / tex_h;
  std::vector<UvPoint> poly = {{q[0].x, q[0].y, ix0 * su, iy0 * sv},
                               {q[1].x, q[1].y, ix1 * su, iy0 * sv},
                               {q[2].x, q[2].y, ix1 * su, iy1 * sv},
                               {q[3].x, q[3].y, ix0 * su, iy1 * sv}};
  // Cut only what reaches past the view: a cut corner sits between texture
  // pixels, which SDL maps less exactly.
  if (bx0 < view.x0 || by0 < view.y0 || bx1 > view.x1 || by1 > view.y1) poly = cut_to(poly, view);
  const int count = static_cast<int>(poly.size());
  if (count < 3) return;
  // Fanned from the first corner, two neighbouring triangles of a cut that
  // fills the screen would make an upright rectangle, which SDL would copy
  // as if the picture stood upright. Such a cut is fanned from its centre,
  // which SDL maps a little less exactly.
  auto upright_edge = [](const UvPoint& a, const UvPoint& b) {
    return std::abs(a.x - b.x) < 1e-6 || std::abs(a.y - b.y) < 1e-6;
  };
  bool from_centre = false;
  for (int i = 1; i + 2 < count && !from_centre; ++i)
    from_centre = upright_edge(poly[0], poly[i]) && upright_edge(poly[i], poly[i + 1]) &&
                  upright_edge(poly[i + 1], poly[i + 2]) && upright_edge(poly[i + 2], poly[0]);
  use(tex);
  const int first = static_cast<int>(verts_.size());
  for (const UvPoint& p : poly) vertex({p.x, p.y}, c, static_cast<float>(p.u), static_cast<float>(p.v));
  if (!from_centre) {
    for (int i = 1; i + 1 < count; ++i) tri(first, first + i, first + i + 1);
    return;
  }
  UvPoint mid{0, 0, 0, 0};
  for (const UvPoint& p : poly) mid = {mid.x + p.x, mid.y + p.y, mid.u + p.u, mid.v + p.v};
  mid = {mid.x / count, mid.y / count, mid.u / count, mid.v / count};
  const int centre = vertex({mid.x, mid.y}, c, static_cast<float>(mid.u), static_cast<float>(mid.v));
  for (int i = 0; i < count; ++i) tri(centre, first + i, first + (i + 1) % count);
}

bool SdlRenderer::draw_turned(const SdlResources::Texture& t, const SDL_Rect& frame, const std::array<Point, 4>& q,
                              Color c) {
  const PlacedQuad at = place_quad(q);
  if (at.w <= 0 || at.h <= 0) return false;
  auto pic = res_.picture(t, frame);
  if (!pic) return false;
  const std::uint32_t mod = std::uint32_t{byte(c.a)} << 24 | std::uint32_t{byte(c.r)} << 16 |
                            std::uint32_t{byte(c.g)} << 8 | byte(c.b);
  // A picture standing still on screen (turned in place, scrolling by whole
  // pixels) is drawn once, then laid down again.
  // Only what shows of it is drawn into its copy. A moving one's placing is
  // not counted (drawn in software, a kept copy lays down exactly what
  // drawing it anew does, so none is missed).
  const SdlResources::Kept* kept =
      moving_ && pieces_ok_
          ? nullptr
          : res_.kept_picture(t, frame, *pic, at, mod, !pieces_ok_, shown_part({0, 0, at.w, at.h}, at.x, at.y));
  close_batch();  // what is batched lies underneath
  if (pieces_ok_ && (kept ? queue_.pixels(kept->px, at.x + kept->x, at.y + kept->y)
                          : queue_.picture(std::move(pic), at, mod))) {
    triangles_ += 2;  // counted as the two triangles it stands for
    return true;
  }
  if (!kept || !kept->t.tex) return !nearest_ && draw_ringed(t, frame, q, c);
  const SDL_FRect dst{static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.w),
                      static_cast<float>(at.h)};
  SDL_SetTextureScaleMode(kept->t.tex, SDL_ScaleModeLinear);
  queue_.copy_ex(kept->t.tex, {0, 0, at.w, at.h}, dst, false, 0, 0, {0, 0});
  triangles_ += 2;
  return true;
}

// A turned picture on a graphics device, which filters what it turns but
// not the edges of what it fills: a copy of it at its shown size inside a
// ring of one see-through pixel is turned, so the filter fades its edges
// out over a pixel into the ring.
bool SdlRenderer::draw_ringed(const SdlResources::Texture& t, const SDL_Rect& frame, const std::array<Point, 4>& q,
                              Color c) {
  const Point px{(q[1].x - q[0].x) / frame.w, (q[1].y - q[0].y) / frame.w};
  const Point py{(q[3].x - q[0].x) / frame.h, (q[3].y - q[0].y) / frame.h};
  const double sw = std::hypot(px.x, px.y) * frame.w, sh = std::hypot(py.x, py.y) * frame.h;
  const double cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
  if (!std::isfinite(sw + sh + cx + cy) || !(sw >= 1 && sh >= 1)) return false;
  // Its own pixels at the size shown on the output, as near as whole pixels
  // go; each of its sides is scaled by both axes as it lies turned.
  const int w = static_cast<int>(std::lround(std::hypot(px.x * out_scale_.x, px.y * out_scale_.y) * frame.w));
  const int h = static_cast<int>(std::lround(std::hypot(py.x * out_scale_.x, py.y * out_scale_.y) * frame.h));
  const SdlResources::Texture* ring = res_.ringed(t, frame, w, h);
  if (!ring) return false;
  // Flipped first, then turned clockwise about the centre, as SDL copies.
  const bool mirrored = px.x * py.y - px.y * py.x < 0;
  const double angle = std::atan2(mirrored ? -px.y : px.y, mirrored ? -px.x : px.x) * 180 / kPi;
  const double dw = sw * ring->w / w, dh = sh * ring->h / h;
  close_batch();  // what is batched lies underneath
  const SDL_FRect dst{static_cast<float>(cx - dw / 2), static_cast<float>(cy - dh / 2), static_cast<float>(dw),
                      static_cast<float>(dh)};
  // Premultiplied: the colour takes the alpha it is shown with.
  SDL_SetTextureColorMod(ring->tex, byte(c.r * c.a), byte(c.g * c.a), byte(c.b * c.a));
  SDL_SetTextureAlphaMod(ring->tex, byte(c.a));
  queue_.copy_ex(ring->tex, {0, 0, ring->w, ring->h}, dst, true, angle, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE,
                 {0, 0});
  triangles_ += 2;  // counted as the two triangles it stands for
  return true;
}

// A picture shown scaled or mirrored, under software rendering: the frame
// is scaled and mirrored once into a picture of its shown size. An upright
// one then has its visible part copied as it is; a small turned one is
// turned whole about its centre, which spares SDL scaling it every frame.
// (x0, y0) is an upright frame's top left corner on screen.
bool SdlRenderer::copy_prescaled(const SdlResources::Texture& t, const SDL_Rect& frame, double lx, double ly,
                                 int flip, double angle, Point centre, double x0, double y0, Color c,
                                 const View& view) {
  SDL_Texture* const tex = t.tex;
  const bool opaque = t.opaque;
  const double fw_exact = lx * frame.w, fh_exact = ly * frame.h;
  if (!(fw_exact >= 0.5 && fh_exact >= 0.5 && fw_exact <= 4096 && fh_exact <= 4096)) return false;
  int fw = static_cast<int>(std::lround(fw_exact)), fh = static_cast<int>(std::lround(fh_exact));
  if (angle == 0 && pieces_ok_) {
    // Upright, both its edges go to the whole pixels nearest them and its
    // size follows from where they land, so pictures laid edge to edge meet.
    // (A millionth past the half: two neighbours' sums of the same edge
    // differ in their last bits.)
    auto nearest = [](double v) { return std::floor(v + 0.5 + 1e-6); };
    const double left = nearest(x0), top = nearest(y0);
    fw = std::max(1, static_cast<int>(nearest(x0 + fw_exact) - left));
    fh = std::max(1, static_cast<int>(nearest(y0 + fh_exact) - top));
    x0 = left, y0 = top;
  }
  if (fw == frame.w && fh == frame.h && flip == 0) return false;  // already a plain copy
  const bool ours = pieces_ok_ && queue_.writes_pixels();  // copied by us, from pixels alone
  if (angle == 90 && ours && fw * fh <= 512 * 512) {
    // Scaled and turned in one pass from the picture's pixels, and kept.
    SDL_Point origin{};
    if (const SdlResources::Texture* turned = res_.quarter_turned(t, frame, fw, fh, flip, origin)) {
      close_batch();
      copy_pieces(*turned, {0, 0, turned->w, turned->h}, turned_corner(centre.x, fw, origin.x, copy_ex_shift_.x),
                  turned_corner(centre.y, fh, origin.y, copy_ex_shift_.y), c);
      return true;
    }
  }
  if (angle != 0 && fw * fh > 512 * 512) {
    // Too large to keep turned whole: a quarter turn is made as far as it shows.
    return angle == 90 && ours && copy_quarter_part(t, frame, fw, fh, flip, centre, c, view);
  }
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);  // scaled as triangles sample, whatever turned it before
  // Magnified twice or more each way, it is drawn from its own texels: a
  // copy would hold four times their pixels or more, all made the frame it
  // first shows.
  if (angle == 0 && ours && fw >= 2 * frame.w && fh >= 2 * frame.h) {
    if (!(x0 < view.x1 && x0 + fw > view.x0 && y0 < view.y1 && y0 + fh > view.y0)) return true;  // none of it shows
    if (const SdlResources::Texels* tx = res_.scaled_texels(t, frame, fw, fh, flip)) {
      copy_texels(*tx, static_cast<int>(x0), static_cast<int>(y0), c);
      return true;
    }
  }
  if (angle == 0 && ours && fw > 2 * kScaledPart) {
    // A large picture coming into view, partly off screen, is made in parts
    // as they show, and goes on so; one wholly on screen (a backdrop at the
    // start), or already made whole, is kept whole, which copies in fewer
    // pieces.
    const bool partly = std::floor(view.x0 - x0) > 0 || std::ceil(view.x1 - x0) < fw;
    const SdlResources::Made made = res_.made_scaled(t, frame, fw, fh, flip);
    if ((made == SdlResources::Made::Parts || (partly && made == SdlResources::Made::None)) &&
        copy_scaled_parts(t, frame, fw, fh, flip, x0, y0, c, view))
      return true;
  }
  // Copied upright by us, it needs no texture of its own.
  const SdlResources::Texture* pre = res_.scaled(t, frame, fw, fh, flip, angle != 0 || !pieces_ok_ || !queue_.writes_pixels());
  if (!pre) return false;
  if (angle != 0) {
    close_batch();
    const bool smooth = std::fmod(angle, 90) != 0;
    SDL_Point origin{};
    if (pieces_ok_) {
      if (const SdlResources::Texture* turned =
              res_.turned(*pre, {0, 0, fw, fh}, fw, fh, angle, smooth, origin, !queue_.writes_pixels())) {
        copy_pieces(*turned, {0, 0, turned->w, turned->h}, turned_corner(centre.x, fw, origin.x, copy_ex_shift_.x),
                    turned_corner(centre.y, fh, origin.y, copy_ex_shift_.y), c);
        return true;
      }
    }
    const SDL_FRect dst{static_cast<float>(centre.x - fw / 2.0 + copy_ex_shift_.x),
                        static_cast<float>(centre.y - fh / 2.0 + copy_ex_shift_.y), static_cast<float>(fw),
                        static_cast<float>(fh)};
    SDL_SetTextureColorMod(pre->tex, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(pre->tex, byte(c.a));
    // Turned smoothly, as below; a quarter turn maps its pixels exactly.
    SDL_SetTextureScaleMode(pre->tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect whole{0, 0, fw, fh};  // the texture may be a column wider
    queue_.copy_ex(pre->tex, whole, dst, true, angle, SDL_FLIP_NONE,
                   {static_cast<float>(-copy_ex_shift_.x), static_cast<float>(-copy_ex_shift_.y)});
    triangles_ += 2;
    return true;
  }
  const int sx0 = std::clamp(static_cast<int>(std::floor(view.x0 - x0)), 0, fw);
  const int sx1 = std::clamp(static_cast<int>(std::ceil(view.x1 - x0)), 0, fw);
  const int sy0 = std::clamp(static_cast<int>(std::floor(view.y0 - y0)), 0, fh);
  const int sy1 = std::clamp(static_cast<int>(std::ceil(view.y1 - y0)), 0, fh);
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  close_batch();  // what is batched lies underneath
  const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  const SDL_FRect dst{static_cast<float>(x0 + sx0), static_cast<float>(y0 + sy0), static_cast<float>(src.w),
                      static_cast<float>(src.h)};
  if (pieces_ok_) {
    copy_pieces(*pre, src, static_cast<int>(dst.x), static_cast<int>(dst.y), c);
    return true;
  }
  // Scaled again by SDL: over the picture's own box, not the whole pixels
  // it was scaled to, or it falls short of its neighbour.
  const double kx = fw_exact / fw, ky = fh_exact / fh;
  const SDL_FRect box{static_cast<float>(x0 + sx0 * kx), static_cast<float>(y0 + sy0 * ky),
                      static_cast<float>(src.w * kx), static_cast<float>(src.h * ky)};
  const bool plain = opaque && byte(c.a) == 255;
  SDL_SetTextureColorMod(pre->tex, byte(c.r), byte(c.g), byte(c.b));
  SDL_SetTextureAlphaMod(pre->tex, byte(c.a));
  if (plain) SDL_SetTextureBlendMode(pre->tex, SDL_BLENDMODE_NONE);
  queue_.copy_ex(pre->tex, src, on_pixels(box), false, 0, 0, {0, 0});
  if (plain) SDL_SetTextureBlendMode(pre->tex, SDL_BLENDMODE_BLEND);
  triangles_ += 2;
  return true;
}

bool SdlRenderer::copy_scaled_parts(const SdlResources::Texture& t, const SDL_Rect& frame, int fw, int fh, int flip,
                                    double x0, double y0, Color c, const View& view) {
  const int sx0 = std::clamp(static_cast<int>(std::floor(view.x0 - x0)), 0, fw);
  const int sx1 = std::clamp(static_cast<int>(std::ceil(view.x1 - x0)), 0, fw);
  const int sy0 = std::clamp(static_cast<int>(std::floor(view.y0 - y0)), 0, fh);
  const int sy1 = std::clamp(static_cast<int>(std::ceil(view.y1 - y0)), 0, fh);
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  // The parts of kScaledPart columns that show, each made the first time it does.
  const SdlResources::Texture* parts[4096 / kScaledPart + 1];
  const int first = sx0 / kScaledPart, last = (sx1 - 1) / kScaledPart;
  for (int i = first; i <= last; ++i)
    if (!(parts[i - first] = res_.scaled_columns(t, frame, fw, fh, flip, i * kScaledPart,
                                                 std::min(fw, (i + 1) * kScaledPart))))
      return false;
  close_batch();  // what is batched lies underneath
  for (int i = first; i <= last; ++i) {
    const int a = std::max(sx0, i * kScaledPart), b = std::min(sx1, (i + 1) * kScaledPart);
    copy_pieces(*parts[i - first], {a - i * kScaledPart, sy0, b - a, sy1 - sy0}, static_cast<int>(x0) + a,
                static_cast<int>(y0) + sy0, c);
  }
  triangles_ -= 2 * static_cast<std::size_t>(last - first);  // counted as the one copy it stands for
  return true;
}

// SDL cuts a scaled copy's corner and its size to whole output pixels apart,
// which leaves a column (or row) between pictures laid edge to edge: both
// edges are put just past the whole pixels nearest them, so each lands
// where its neighbour's does.
SDL_FRect SdlRenderer::on_pixels(const SDL_FRect& r) const {
  const float sx = out_scale_.x, sy = out_scale_.y;
  if (!(sx > 0 && sy > 0) || !std::isfinite(r.x + r.y + r.w + r.h) || std::abs(r.x) > 1e6f || std::abs(r.y) > 1e6f ||
      std::abs(r.w) > 1e6f || std::abs(r.h) > 1e6f)
    return r;
  auto nearest = [](double v) { return static_cast<float>(std::floor(v + 0.5 + 1e-3)); };
  const float l = nearest(double{r.x} * sx), t = nearest(double{r.y} * sy);
  const float w = nearest((double{r.x} + r.w) * sx) - l, h = nearest((double{r.y} + r.h) * sy) - t;
  if (w < 1 || h < 1) return r;
  return {(l + 0.25f) / sx, (t + 0.25f) / sy, (w + 0.25f) / sx, (h + 0.25f) / sy};
}

// Copies texture pixels `src` one to one with their top left at (x, y):
// the picture's opaque pieces without blending (when shown opaque), the
// others blended, and nothing where it is fully see-through. Blending a
// fully opaque pixel writes the pixel, and a fully see-through one changes
// nothing, so the screen gets exactly what one blended copy would give.
void SdlRenderer::copy_pieces(const SdlResources::Texture& t, const SDL_Rect& src, int x, int y, Color c) {
  close_batch();  // what is batched lies underneath
  // Only the part on screen: a piece wholly off it costs a call for nothing.
  const SDL_Rect shown = shown_part(src, x, y);
  triangles_ += 2;  // counted as the two triangles it stands for
  if (shown.w <= 0 || shown.h <= 0) return;
  const Uint8 alpha = byte(c.a);
  const SDL_Color mod{byte(c.r), byte(c.g), byte(c.b), alpha};
  // Left as a copy of its own would leave it, for what draws with it next.
  if (t.tex) {
    SDL_SetTextureColorMod(t.tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t.tex, alpha);
  }
  copy_by_pieces(t.pieces.get(), t.opaque, alpha, shown,
                 [&](const SDL_Rect& from, SDL_BlendMode mode) {
                   queue_.copy(t.tex, from, x + from.x - src.x, y + from.y - src.y, mod, mode, t.pixels.get());
                 });
}

// Texels scaled by nearest, pixel for pixel what copy_pieces() of the copy
// they stand for gives, from the picture's own texels; (x, y) is the
// copy's top left on screen.
void SdlRenderer::copy_texels(const SdlResources::Texels& tx, int x, int y, Color c) {
  close_batch();  // what is batched lies underneath
  const SDL_Rect shown =
      shown_part({0, 0, static_cast<int>(tx.cols.size()), static_cast<int>(tx.rows.size())}, x, y);
  triangles_ += 2;  // counted as the two triangles it stands for
  if (shown.w <= 0 || shown.h <= 0) return;
  const Uint8 alpha = byte(c.a);
  const SDL_Color mod{byte(c.r), byte(c.g), byte(c.b), alpha};
  copy_by_pieces(tx.pieces.get(), tx.opaque, alpha, shown,
                 [&](const SDL_Rect& part, SDL_BlendMode mode) {
                   queue_.copy_scaled(*tx.pixels, tx.cols.data(), tx.rows.data(), part, x, y, mod, mode);
                 });
}

// A picture's pieces, cut to `shown`, each sent to copy(part, mode): its
// opaque pieces without blending (when shown opaque), the others blended,
// and nothing where it is fully see-through; without pieces, all it shows
// at once. Blending a fully opaque pixel writes the pixel, and a fully
// see-through one changes nothing, so the screen gets exactly what one
// blended copy would give.
template <class Copy>
void SdlRenderer::copy_by_pieces(const std::vector<SdlResources::Piece>* pieces, bool opaque, Uint8 alpha,
                                 const SDL_Rect& shown, Copy copy) {
  const int vx0 = shown.x, vy0 = shown.y, vx1 = shown.x + shown.w, vy1 = shown.y + shown.h;
  auto cut = [&](int px0, int py0, int px1, int py1, SDL_BlendMode mode) {
    px0 = std::max(px0, vx0), py0 = std::max(py0, vy0), px1 = std::min(px1, vx1), py1 = std::min(py1, vy1);
    if (px1 <= px0 || py1 <= py0) return;
    copy(SDL_Rect{px0, py0, px1 - px0, py1 - py0}, mode);
  };
  if (!pieces) {
    const bool plain = opaque && alpha == 255;
    cut(vx0, vy0, vx1, vy1, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return;
  }
  // Opaque pieces first, then the blended ones: they never overlap, and
  // the blend mode changes only once.
  if (alpha == 255)
    for (const SdlResources::Piece& p : *pieces)
      if (p.opaque) cut(p.x, p.y, p.x + p.w, p.y + p.h, SDL_BLENDMODE_NONE);
  for (const SdlResources::Piece& p : *pieces)
    if (!p.opaque || alpha != 255) cut(p.x, p.y, p.x + p.w, p.y + p.h, SDL_BLENDMODE_BLEND);
}

int SdlRenderer::turned_corner(double centre, int size, int origin, double shift) {
  // Where SDL would have put the turned copy: its corner truncated, the
  // viewport's offset added twice (see copy_ex_shift_).
  const float at = static_cast<float>(centre - size / 2.0 + shift);
  return static_cast<int>(at) - static_cast<int>(shift) - origin;
}

bool SdlRenderer::copy_quarter_part(const SdlResources::Texture& t, const SDL_Rect& frame, int fw, int fh, int flip,
                                    Point centre, Color c, const View& view) {
  if (!t.pixels) return false;
  const QuarterTurn q = quarter_turn(fw, fh);
  const int x = turned_corner(centre.x, fw, q.origin.x, copy_ex_shift_.x);
  const int y = turned_corner(centre.y, fh, q.origin.y, copy_ex_shift_.y);
  const int px0 = std::clamp(static_cast<int>(std::floor(view.x0)) - x, 0, q.tw);
  const int py0 = std::clamp(static_cast<int>(std::floor(view.y0)) - y, 0, q.th);
  const int px1 = std::clamp(static_cast<int>(std::ceil(view.x1)) - x, 0, q.tw);
  const int py1 = std::clamp(static_cast<int>(std::ceil(view.y1)) - y, 0, q.th);
  close_batch();
  if (px1 <= px0 || py1 <= py0) return true;
  auto part = std::make_shared<TexturePixels>();
  if (!turn_scaled_part(*t.pixels, frame, fw, fh, flip, {px0, py0, px1 - px0, py1 - py0}, *part)) return false;
  SdlResources::Texture shown;
  shown.w = part->w, shown.h = part->h;
  shown.pixels = part;
  frame_pixels_.push_back(std::move(part));
  copy_pieces(shown, {0, 0, shown.w, shown.h}, x + px0, y + py0, c);
  return true;
}

// Cuts a convex polygon to an upright box, carrying texture coordinates
// along (they vary linearly across a flat textured quad).
std::vector<SdlRenderer::UvPoint> SdlRenderer::cut_to(std::vector<UvPoint> poly, const View& box) {
  auto cut = [&poly](auto inside, auto meet) {
    std::vector<UvPoint> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const UvPoint& a = poly[i];
      const UvPoint& b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) {
        const double t = meet(a, b);
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
      }
    }
    poly.swap(out);
  };
  auto at = [](double from, double to, double edge) { return (edge - from) / (to - from); };
  cut([&](const UvPoint& p) { return p.x >= box.x0; },
      [&](const UvPoint& a, const UvPoint& b) { return at(a.x, b.x, box.x0); });
  cut([&](const UvPoint& p) { return p.x <= box.x1; },
      [&](const UvPoint& a, const UvPoint& b) { return at(a.x, b.x, box.x1); });
  cut([&](const UvPoint& p) { return p.y >= box.y0; },
      [&](const UvPoint& a, const UvPoint& b) { return at(a.y, b.y, box.y0); });
  cut([&](const UvPoint& p) { return p.y <= box.y1; },
      [&](const UvPoint& a, const UvPoint& b) { return at(a.y, b.y, box.y1); });
  return poly;
}

SdlRenderer::View SdlRenderer::visible_area() const {
  if (clipping_)
    return {static_cast<double>(clip_.x), static_cast<double>(clip_.y), static_cast<double>(clip_.x + clip_.w),
            static_cast<double>(clip_.y + clip_.h)};
  return view_;
}

SDL_Rect SdlRenderer::shown_part(const SDL_Rect& src, int x, int y) const {
  const View view = visible_area();
  const int x0 = std::max(0, static_cast<int>(std::floor(view.x0)) - x);
  const int y0 = std::max(0, static_cast<int>(std::floor(view.y0)) - y);
  const int x1 = std::min(src.w, static_cast<int>(std::ceil(view.x1)) - x);
  const int y1 = std::min(src.h, static_cast<int>(std::ceil(view.y1)) - y);
  return {src.x + x0, src.y + y0, x1 - x0, y1 - y0};
}

void SdlRenderer::draw(const Stage& stage) {
  triangles_ = 0;
  passed_by_ = 0;
  set_clip(false, {});
  // Content units: under a logical size SDL reports the viewport scaled
  // back; drawing is relative to its corner, whatever bars the logical size
  // leaves beside it (the window sets none: its picture is stretched).
  SDL_Rect vp{};
  SDL_RenderGetViewport(r_, &vp);
  float scale_x = 1, scale_y = 1;
  SDL_RenderGetScale(r_, &scale_x, &scale_y);
  {
    // SDL cuts that size down to whole units, one short where the scale is
    // no whole fraction (1203 pixels at 1203/960 a unit make 959.99 units):
    // a viewport over the whole output is measured from its pixels.
    int ow = 0, oh = 0, lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r_, &lw, &lh);
    if (lw == 0 && vp.x == 0 && vp.y == 0 && scale_x > 0 && scale_y > 0 &&
        SDL_GetRendererOutputSize(r_, &ow, &oh) == 0) {
      const long w = std::lround(ow / double{scale_x}), h = std::lround(oh / double{scale_y});
      if (std::abs(w - vp.w) <= 1 && std::abs(h - vp.h) <= 1) vp.w = static_cast<int>(w), vp.h = static_cast<int>(h);
    }
  }
  if (vp.w > 0 && vp.h > 0)
    view_ = {0, 0, static_cast<double>(vp.w), static_cast<double>(vp.h)};
  else
    view_ = {0, 0, stage.content_width, stage.content_height};
  // SDL's software renderer adds the viewport's offset (a logical size's
  // bar) twice to flipped and turned copies; they are moved back by it once.
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  copy_ex_shift_ = software ? Point{-static_cast<double>(vp.x), -static_cast<double>(vp.y)} : Point{0, 0};
  nearest_ = software;
  // Pieces are copied one to one: only where SDL does not scale the copy.
  pieces_ok_ = software && scale_x == 1 && scale_y == 1;
  out_scale_ = {scale_x, scale_y};
  queue_.begin(static_cast<int>(view_.x1), static_cast<int>(view_.y1), pieces_ok_ && leave_out_covered,
               vp.x == 0 && vp.y == 0);
  frame_pixels_.clear();  // the frame before is sent
  const Color bg = stage.background;
  const double ba = std::clamp(bg.a, 0.0, 1.0);
  // Clearing covers the whole output: bars a logical size leaves stay black
  // and only the content area takes the stage's background.
  // A content area filling the whole output leaves nothing to clear.
  const int cw = static_cast<int>(stage.content_width), ch = static_cast<int>(stage.content_height);
  const bool whole = cw == stage.content_width && ch == stage.content_height;
  int ow = 0, oh = 0;
  const bool no_bars = whole && pieces_ok_ && vp.x == 0 && vp.y == 0 && SDL_GetRendererOutputSize(r_, &ow, &oh) == 0 &&
                       ow <= std::min(cw, vp.w) && oh <= std::min(ch, vp.h);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  if (!no_bars) {
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
  }
  batch_tex_ = nullptr;
  batch_opaque_ = false;
  // The content area is filled opaque in one go, not blended as triangles.
  const Color fill{bg.r * ba, bg.g * ba, bg.b * ba, 1};
  const SDL_Color paint{byte(fill.r), byte(fill.g), byte(fill.b), 255};
  if (whole) {
    queue_.fill({0, 0, cw, ch}, paint, SDL_BLENDMODE_NONE);  // most often all covered by the backdrop
  } else {
    SDL_SetRenderDrawColor(r_, paint.r, paint.g, paint.b, 255);
    const SDL_FRect content{0, 0, static_cast<float>(stage.content_width), static_cast<float>(stage.content_height)};
    SDL_RenderFillRectF(r_, &content);
  }
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  wireframe_ = stage.wireframe;
  if (const DisplayRef& root = stage.root()) draw_object(*root, Affine{}, 1.0);
  flush();
  res_.end_frame();
}

void SdlRenderer::prepare(const Stage& stage, const std::vector<std::string>& also) {
  std::vector<std::string> paths = also;
  std::vector<const DisplayObject*> todo;
  if (stage.root()) todo.push_back(stage.root().get());
  while (!todo.empty()) {
    const DisplayObject& o = *todo.back();
    todo.pop_back();
    if (o.kind == Kind::Image) paths.push_back(o.image.empty() && o.sheet() ? o.sheet()->file : o.image);
    if (o.fill.type == Paint::Type::Image) paths.push_back(o.fill.image);
    if (const auto* e = dynamic_cast<const Emitter*>(&o); e && !e->texture_path.empty()) paths.push_back(e->texture_path);
    for (const auto& ch : o.children())
      if (ch) todo.push_back(ch.get());
  }
  res_.hold_images(paths);
}

// Whether a childless shape or picture lies wholly off the visible area,
// found without turning its box: the farthest its corners reach from its
// anchor point, however it is turned, stretched by the parent's transform.
// A level holds many times more objects than the screen shows.
bool SdlRenderer::off_screen(const DisplayObject& o, const Affine& parent) const {
  Box b;
  switch (o.kind) {
    case Kind::Rect:
    case Kind::Ellipse:
      b = own_box(o);
      break;
    case Kind::Image:
      b = image_box(o);
      break;
    case Kind::Polygon:
      if (o.points().empty()) return false;
      b = points_box(o.points());
      break;
    default:
      return false;  // texts and custom drawing know their own extent
  }
  // A stroke's corners reach out at most twice its width (its miter is capped).
  const double pad = o.kind == Kind::Image ? 0 : 2 * std::abs(o.strokeWidth);
  const double ex = (std::max(std::abs(b.x0), std::abs(b.x1)) + pad) * std::abs(o.xScale);
  const double ey = (std::max(std::abs(b.y0), std::abs(b.y1)) + pad) * std::abs(o.yScale);
  const double r = ex + ey;
  const Point p = parent.apply({o.x, o.y});
  const double hx = (std::abs(parent.a) + std::abs(parent.c)) * r, hy = (std::abs(parent.b) + std::abs(parent.d)) * r;
  if (!std::isfinite(p.x + p.y + hx + hy)) return false;
  const View v = visible_area();
  return p.x + hx <= v.x0 || p.x - hx >= v.x1 || p.y + hy <= v.y0 || p.y - hy >= v.y1;
}

// ---------------------------------------------------------------- kept extents
//
// Each object keeps the box its subtree draws in, in its parent's frame,
// from frame to frame; the display list clears it whenever anything in the
// subtree moves, changes size or shape, or gains or loses children. A group
// whose kept box lies wholly off screen is passed by without looking inside
// it, so the cost of a frame follows what the screen shows, not the level's
// size. The boxes are conservative: hidden and faded objects count, and
// texts and custom drawing (which know their own extent) make their groups
// unbounded, never passed by.

namespace {

using Extent = DisplayObject::Extent;

// What `o` draws itself, in its own frame: false when it cannot say.
bool own_extent(const DisplayObject& o, Box& b, bool& any) {
  any = false;
  switch (o.kind) {
    case Kind::Group:
    case Kind::Button:
      return true;
    case Kind::Text:
    case Kind::Custom:
      return false;
    case Kind::Image:
      b = image_box(o);
      any = true;
      return true;
    case Kind::Rect:
    case Kind::Ellipse:
      b = own_box(o);
      break;
    case Kind::Polygon:
      if (o.points().size() < 3) return true;  // nothing is drawn
      b = points_box(o.points());
      break;
  }
  // A stroke's corners reach out at most twice its width (its miter is capped).
  const double pad = 2 * std::abs(o.strokeWidth);
  b = {std::min(b.x0, b.x1) - pad, std::min(b.y0, b.y1) - pad, std::max(b.x0, b.x1) + pad, std::max(b.y0, b.y1) + pad};
  any = true;
  return true;
}

}  // namespace

void SdlRenderer::Gather::add(const Extent& e) {
  if (e.state == Extent::State::Unknown) {
    known = false;
    return;
  }
  if (e.state == Extent::State::Unbounded) {
    bounded = false;
    return;
  }
  if (!e.any) return;
  if (!any) {
    x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    any = true;
    return;
  }
  x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0);
  x1 = std::max(x1, e.x1), y1 = std::max(y1, e.y1);
}

void SdlRenderer::settle(const DisplayObject& o, const Affine& local, const Gather& g) {
  Extent& e = o.extent();
  if (e.state != Extent::State::Unknown || !g.known) return;  // already kept, or not yet knowable
  Box b{};
  bool any = false;
  if (!g.bounded || !own_extent(o, b, any)) {
    e = Extent{Extent::State::Unbounded};
    return;
  }
  if (g.any) {
    b = any ? Box{std::min(b.x0, g.x0), std::min(b.y0, g.y0), std::max(b.x1, g.x1), std::max(b.y1, g.y1)}
            : Box{g.x0, g.y0, g.x1, g.y1};
    any = true;
  }
  if (!any) {
    e = Extent{Extent::State::Known, false};
    return;
  }
  // Into the parent's frame: the centre moved, the half sizes stretched.
  const double hx = (b.x1 - b.x0) / 2, hy = (b.y1 - b.y0) / 2;
  const Point c = local.apply({b.x0 + hx, b.y0 + hy});
  const double ex = std::abs(local.a) * hx + std::abs(local.c) * hy, ey = std::abs(local.b) * hx + std::abs(local.d) * hy;
  if (!std::isfinite(c.x + c.y + ex + ey)) {
    e = Extent{Extent::State::Unbounded};
    return;
  }
  e = Extent{Extent::State::Known, true, c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

void SdlRenderer::measure(const DisplayObject& o) {
  if (o.extent().state != Extent::State::Unknown) return;
  Gather g;
  for (const auto& ch : o.children())
    if (ch) {
      measure(*ch);
      g.add(ch->extent());
    }
  settle(o, o.local_transform(), g);
}

bool SdlRenderer::passed_by(const Extent& e, const Affine& parent) const {
  if (e.state != Extent::State::Known || !pass_by_kept_extents) return false;
  if (!e.any) return true;
  const double hx = (e.x1 - e.x0) / 2, hy = (e.y1 - e.y0) / 2;
  const Point c = parent.apply({e.x0 + hx, e.y0 + hy});
  // A pixel more all round: lines and smoothing reach a little past a box.
  const double ex = std::abs(parent.a) * hx + std::abs(parent.c) * hy + 1;
  const double ey = std::abs(parent.b) * hx + std::abs(parent.d) * hy + 1;
  if (!std::isfinite(c.x + c.y + ex + ey)) return false;
  const View v = visible_area();
  return c.x + ex <= v.x0 || c.x - ex >= v.x1 || c.y + ey <= v.y0 || c.y - ey >= v.y1;
}

void SdlRenderer::draw_object(const DisplayObject& o, const Affine& parent, double alpha) {
  const double a = alpha * std::min(o.alpha, 1.0);
  // Under half a step of alpha nothing of it or its children shows.
  if (!o.isVisible || !(a * 255 >= 0.5)) {
    measure(o);  // still counted in its groups' extents
    return;
  }
  // Wholly off screen, a shape or picture shows nothing of its own, though
  // its children may reach onto the screen (an enemy's parts around it).
  const bool own_off = off_screen(o, parent);
  if (own_off && o.children().empty()) {
    if (o.extent().state == Extent::State::Unknown) settle(o, o.local_transform(), Gather{});
    return;
  }
  if (o.is_removed()) return;
  const Affine local = o.local_transform();
  const Affine m = parent * local;
  switch (own_off ? Kind::Group : o.kind) {  // off: only the children are drawn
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
      if (o.points().size() < 3) break;
      if (wireframe_) {
        wire(o.points(), m, with_alpha(mul(o.fill.color, o.tint), a));
        break;
      }
      fill_shape(o, m, a, o.points(), triangulate(o.points()));
      if (o.strokeWidth > 0) stroke_outline(o.points(), o.strokeWidth, m, with_alpha(o.stroke, a));
      break;
    case Kind::Text:
      draw_text(o, m, a);
      break;
    case Kind::Custom:
      const_cast<DisplayObject&>(o).draw_custom(*this, m, a);
      break;
  }
  Gather g;
  draw_children(o, m, a, g);
  settle(o, local, g);
}

void SdlRenderer::set_clip(bool on, const SDL_Rect& r) {
  close_batch();  // what is batched was meant for the previous clip
  clipping_ = on;
  clip_ = r;
  // Content units: under the window's logical size SDL scales and offsets
  // the rectangle itself, so it must not be multiplied by pixel_scale here.
  queue_.clip(on ? &clip_ : nullptr);
}

void SdlRenderer::draw_kids(const DisplayObject& o, const Affine& m, double alpha, Gather& g) {
  const auto& kids = o.children();
  // Most of a level's objects are off screen and only looked at to be
  // passed by: asking for the next ones' memory early hides the wait for it.
  // What that reads sits in the first lines of an object (display.h); a
  // child's own children are asked for once the child has arrived.
  constexpr std::size_t kAhead = 16, kNear = 6;
  auto ask = [](const void* p) {
    const char* c = static_cast<const char*>(p);
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 128);
    __builtin_prefetch(c + 192);
  };
  const std::size_t n = kids.size();
  for (std::size_t i = 0; i < std::min(n, kAhead); ++i)
    if (kids[i]) ask(kids[i].get());
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const DisplayObject* next = kids[i + kAhead].get()) ask(next);
    const DisplayObject* k = kids[i].get();
    if (!k) continue;
    if (passed_by(k->extent(), m)) {
      ++passed_by_;
      g.add(k->extent());
      continue;
    }
    if (i + kNear < n)
      if (const DisplayObject* near = kids[i + kNear].get()) {
        const auto& grand = near->children();
        for (std::size_t j = 0; j < std::min<std::size_t>(grand.size(), 4); ++j) ask(grand[j].get());
      }
    draw_object(*k, m, alpha);
    g.add(k->extent());
  }
}

void SdlRenderer::draw_children(const DisplayObject& o, const Affine& m, double alpha, Gather& g) {
  const auto& kids = o.children();
  if (kids.empty()) return;
  double x, y, w, h;
  if (!clip_rect(o, x, y, w, h)) {
    draw_kids(o, m, alpha, g);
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
  // Children not drawn are still measured: their group's extent needs theirs.
  auto measure_kids = [&] {
    for (const auto& ch : kids)
      if (ch) {
        measure(*ch);
        g.add(ch->extent());
      }
  };
  if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) {
    measure_kids();
    return;
  }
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
  if (ix1 <= ix0 || iy1 <= iy0) {
    measure_kids();
    return;
  }
  const bool was_clipping = clipping_;
  const SDL_Rect outer = clip_;
  set_clip(true, {ix0, iy0, ix1 - ix0, iy1 - iy0});
  draw_kids(o, m, alpha, g);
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
  if (tex && o.kind == Kind::Rect && pts.size() == 4) {
    // A plain rectangle of picture: the same path as an image.
    const double kx = tex->w / sheet_w, ky = tex->h / sheet_h;
    textured_quad(*tex, src.x * kx, src.y * ky, (src.x + src.width) * kx, (src.y + src.height) * ky,
                  {m.apply(pts[0]), m.apply(pts[1]), m.apply(pts[2]), m.apply(pts[3])}, tint);
    return;
  }
  // Wholly see-through paint covers nothing.
  if (p.type == Paint::Type::Color && byte(mul(p.color, tint).a) == 0) return;
  if (p.type == Paint::Type::Gradient && byte(mul(p.color, tint).a) == 0 && byte(mul(p.color2, tint).a) == 0) return;
  // Nothing of it on screen: nothing to send.
  double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  screen_bounds(pts, m, sx0, sy0, sx1, sy1);
  const View view = visible_area();
  if (!(sx1 > view.x0 && sx0 < view.x1 && sy1 > view.y0 && sy0 < view.y1)) return;
  if (!tex && o.kind == Kind::Rect && pts.size() == 4 && upright(m) && fill_rect_rows(o, m, tint, view)) return;
  const bool opaque = p.type == Paint::Type::Color ? byte(mul(p.color, tint).a) == 255
                     : p.type == Paint::Type::Gradient
                         ? byte(mul(p.color, tint).a) == 255 && byte(mul(p.color2, tint).a) == 255
                         : false;
  use(tex ? tex->tex : nullptr, opaque);
  const int base = static_cast<int>(verts_.size());
  if (p.type == Paint::Type::Color) {
    // One colour at every corner: made bytes once, not at each.
    const SDL_Color col = bytes_of(mul(p.color, tint));
    for (Point q : pts) {
      const Point at = m.apply(q);
      verts_.push_back({{static_cast<float>(at.x), static_cast<float>(at.y)}, col, {0, 0}});
    }
  } else {
    for (Point q : pts) {
      const double fx = bw != 0 ? (q.x - x0) / bw : 0, fy = bh != 0 ? (q.y - y0) / bh : 0;
      Color c;
      float u = 0, v = 0;
      if (p.type == Paint::Type::Gradient) {
        const double t = p.direction == 1 ? fx : p.direction == 4 ? (fx + fy) / 2 : fy;
        c = mul(lerp(p.color, p.color2, std::clamp(t, 0.0, 1.0)), tint);
      } else {
        c = tint;
        u = static_cast<float>((src.x + fx * src.width) / sheet_w);
        v = static_cast<float>((src.y + fy * src.height) / sheet_h);
      }
      vertex(m.apply(q), c, u, v);
    }
  }
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    tri(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
}

// An upright rectangle of colour or of a top-to-bottom or left-to-right
// gradient, as filled runs of rows (or columns) of one colour each, covering
// the pixels whose centres it covers, as its two triangles would. Opaque
// runs are written without blending. Software rendering fills these many
// times faster than it blends triangles; gradients keep their colours to
// within a step of rounding.
bool SdlRenderer::fill_rect_rows(const DisplayObject& o, const Affine& m, Color tint, const View& view) {
  const Paint& p = o.fill;
  if (p.type == Paint::Type::Image || (p.type == Paint::Type::Gradient && p.direction == 4)) return false;
  double x0, y0, x1, y1;
  if (!o.local_bounds(x0, y0, x1, y1)) return false;
  const Point a = m.apply({x0, y0}), b = m.apply({x1, y1});
  if (!std::isfinite(a.x + a.y + b.x + b.y)) return true;
  const double lim = 1e9;
  auto first = [&](double lo, double edge) {
    return static_cast<int>(std::max(std::ceil(std::clamp(lo, -lim, lim) - 0.5), edge));
  };
  auto past = [&](double hi, double edge) {
    return static_cast<int>(std::min(std::ceil(std::clamp(hi, -lim, lim) - 0.5), edge));
  };
  const int ix0 = first(std::min(a.x, b.x), view.x0), ix1 = past(std::max(a.x, b.x), view.x1);
  const int iy0 = first(std::min(a.y, b.y), view.y0), iy1 = past(std::max(a.y, b.y), view.y1);
  if (ix1 <= ix0 || iy1 <= iy0) return true;
  close_batch();  // what is batched lies underneath
  const bool columns = p.type == Paint::Type::Gradient && p.direction == 1;
  const double from = columns ? a.x : a.y, to = columns ? b.x : b.y;
  auto colour_at = [&](int i) {
    if (p.type == Paint::Type::Color || to == from) return mul(p.color, tint);
    const double t = std::clamp((i + 0.5 - from) / (to - from), 0.0, 1.0);
    return mul(lerp(p.color, p.color2, t), tint);
  };
  const int n0 = columns ? ix0 : iy0, n1 = columns ? ix1 : iy1;
  auto bytes = [](Color c) { return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; };
  auto same = [](SDL_Color u, SDL_Color v) { return u.r == v.r && u.g == v.g && u.b == v.b && u.a == v.a; };
  // Each run's first row (or column) and colour.
  runs_.clear();
  runs_.push_back({n0, bytes(colour_at(n0))});
  for (int i = n0 + 1; i < n1; ++i) {
    const SDL_Color c = bytes(colour_at(i));
    if (!same(c, runs_.back().second)) runs_.push_back({i, c});
  }
  // Opaque throughout, the runs hide what lies under the whole rectangle,
  // though a sky's runs are mostly a row or two each, no whole cell alone.
  if (runs_.size() > 1 && std::all_of(runs_.begin(), runs_.end(), [](const auto& r) { return r.second.a == 255; }))
    queue_.hide_next({ix0, iy0, ix1 - ix0, iy1 - iy0});
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    const int i0 = runs_[k].first, i1 = k + 1 < runs_.size() ? runs_[k + 1].first : n1;
    const SDL_Color c = runs_[k].second;
    if (c.a == 0) continue;
    const SDL_Rect run = columns ? SDL_Rect{i0, iy0, i1 - i0, iy1 - iy0} : SDL_Rect{ix0, i0, ix1 - ix0, i1 - i0};
    queue_.fill(run, c, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  triangles_ += 2;  // counted as the two triangles it stands for
  return true;
}

void SdlRenderer::stroke_outline(const std::vector<Point>& ring_in, double width, const Affine& m, Color c) {
  if (ring_in.empty()) return;
  {
    double x0, y0, x1, y1;
    screen_bounds(ring_in, m, x0, y0, x1, y1);
    const double reach = width * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    const View view = visible_area();
    if (!(x1 + reach > view.x0 && x0 - reach < view.x1 && y1 + reach > view.y0 && y0 - reach < view.y1)) return;
  }
  // Drop repeated points: they have no direction to offset along. (Two a
  // step apart along either axis are surely apart: no hypot is shorter.)
  auto apart = [](Point a, Point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::abs(dx) > 1e-9 || std::abs(dy) > 1e-9 || std::hypot(dx, dy) > 1e-9;
  };
  std::vector<Point> ring;
  for (Point p : ring_in)
    if (ring.empty() || apart(p, ring.back())) ring.push_back(p);
  while (ring.size() > 1 && !apart(ring.front(), ring.back())) ring.pop_back();
  const std::size_t n = ring.size();
  if (n < 2 || byte(c.a) == 0) return;
  const double hw = width / 2;
  use(nullptr, byte(c.a) == 255);
  const int base = static_cast<int>(verts_.size());
  const SDL_Color col = bytes_of(c);  // every corner's, made bytes once
  // Each side's length, worked out once for the two corners it joins.
  const double closing = std::hypot(ring[0].x - ring[n - 1].x, ring[0].y - ring[n - 1].y);
  double l1 = closing;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = ring[i], prev = ring[(i + n - 1) % n], next = ring[(i + 1) % n];
    double d0x = p.x - prev.x, d0y = p.y - prev.y, d1x = next.x - p.x, d1y = next.y - p.y;
    const double l0 = l1;
    l1 = i + 1 < n ? std::hypot(d1x, d1y) : closing;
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
    const Point out = m.apply({p.x + mx * len, p.y + my * len}), in = m.apply({p.x - mx * len, p.y - my * len});
    verts_.push_back({{static_cast<float>(out.x), static_cast<float>(out.y)}, col, {0, 0}});
    verts_.push_back({{static_cast<float>(in.x), static_cast<float>(in.y)}, col, {0, 0}});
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
  const std::string& path = o.image.empty() && o.sheet() ? o.sheet()->file : o.image;
  const SdlResources::Texture& t = res_.image(path);
  if (!t.tex) {
    const Box b = own_box(o);
    placeholder(m, b.x0, b.y0, b.x1, b.y1, alpha);
    return;
  }
  const Box b = image_box(o);
  FrameRect src{0, 0, t.w, t.h};
  double sw = t.w, sh = t.h;
  if (o.sheet() && o.frame() >= 1 && static_cast<std::size_t>(o.frame()) <= o.sheet()->frames.size()) {
    src = o.sheet()->frames[static_cast<std::size_t>(o.frame()) - 1];
    if (o.sheet()->sheetContentWidth > 0) sw = o.sheet()->sheetContentWidth;
    if (o.sheet()->sheetContentHeight > 0) sh = o.sheet()->sheetContentHeight;
  }
  Color c = with_alpha(o.tint, alpha);
  if (o.fill.type == Paint::Type::Color) c = mul(c, o.fill.color);
  // Sheet units to texture pixels (a sheet may describe a bigger texture).
  const double kx = t.w / sw, ky = t.h / sh;
  textured_quad(t, src.x * kx, src.y * ky, (src.x + src.width) * kx, (src.y + src.height) * ky,
                {m.apply({b.x0, b.y0}), m.apply({b.x1, b.y0}), m.apply({b.x1, b.y1}), m.apply({b.x0, b.y1})}, c);
}

void SdlRenderer::draw_text(const DisplayObject& o, const Affine& m, double alpha) {
  if (o.text.empty()) return;
  // Sharp at the window's resolution, but only as fine as the text is shown.
  const double scale = std::clamp(pixel_scale, 1.0, 4.0);
  const SdlResources::Texture& t = res_.text(o.text, o.font, o.fontSize, o.boxWidth, o.align, scale);
  if (!t.tex) return;
  const double tw = t.w / scale, th = t.h / scale, block = t.block_w / scale;
  // Boxed text keeps its box; other text is as big as it draws, even when
  // its measured size went stale after a change.
  const double bw = o.boxWidth > 0 ? o.boxWidth : block, bh = th;
  double x0 = -o.anchorX * bw;
  const double y0 = -o.anchorY * bh;
  if (o.boxWidth > 0) {
    if (o.align == "right")
      x0 += bw - block;
    else if (o.align != "left")
      x0 += (bw - block) / 2;
  }
  // The picture holds the block's inked columns only.
  if (t.block_x > 0) x0 += t.block_x / scale;
  auto quad = [&](double dx, double dy, Color c) {
    const double qx = x0 + dx, qy = y0 + dy;
    textured_quad(t, 0, 0, t.w, t.h,
                  {m.apply({qx, qy}), m.apply({qx + tw, qy}), m.apply({qx + tw, qy + th}), m.apply({qx, qy + th})}, c);
  };
  const Color tint = with_alpha(o.tint, alpha);
  // The layers from the lowest: an outline, the text in the stroke colour
  // all around; the emboss's shadow and highlight; the fill.
  std::array<Layer, 11> layers;
  std::size_t n = 0;
  if (o.strokeWidth > 0) {
    const double w = o.strokeWidth;
    static constexpr double kRing[8][2] = {{1, 0}, {0.707, 0.707}, {0, 1}, {-0.707, 0.707},
                                           {-1, 0}, {-0.707, -0.707}, {0, -1}, {0.707, -0.707}};
    for (const auto& d : kRing) layers[n++] = {d[0] * w, d[1] * w, o.stroke};
  }
  if (o.embossed) {
    layers[n++] = {1, 1, o.embossShadow};
    layers[n++] = {-1, -1, o.embossHighlight};
  }
  layers[n++] = {0, 0, o.fill.color};
  if (n > 1 && draw_layered(o, m, t, scale, x0, y0, std::span<const Layer>(layers.data(), n), tint)) return;
  for (std::size_t i = 0; i < n; ++i) quad(layers[i].dx, layers[i].dy, mul(layers[i].c, tint));
}

// A text of several layers as one picture composed of them, made once for
// its caption, font, colours and the whole pixels its layers move: one copy
// instead of one per layer. Shown fading, its layers fade as one, where
// copies of their own would show through each other.
bool SdlRenderer::draw_layered(const DisplayObject& o, const Affine& m, const SdlResources::Texture& t,
                               double scale, double x0, double y0, std::span<const Layer> layers, Color tint) {
  const double tw = t.w / scale, th = t.h / scale;
  double reach = 0;
  for (const auto& l : layers) reach = std::max({reach, std::abs(l.dx), std::abs(l.dy)});
  if (!(reach < 64)) return false;  // outlandish outlines go layer by layer
  {
    double sx0, sy0, sx1, sy1;
    screen_bounds({{x0 - reach, y0 - reach}, {x0 + tw + reach, y0 - reach}, {x0 + tw + reach, y0 + th + reach},
                   {x0 - reach, y0 + th + reach}},
                  m, sx0, sy0, sx1, sy1);
    const View view = visible_area();
    if (!std::isfinite(sx0 + sy0 + sx1 + sy1)) return true;
    if (sx1 <= view.x0 || sx0 >= view.x1 || sy1 <= view.y0 || sy0 >= view.y1) return true;
  }
  // Shown one to one, each layer lands on the whole pixels its own copy
  // would: the picture copy truncates its corner.
  const bool one_to_one = pieces_ok_ && scale == 1 && upright(m) && m.a == 1 && m.d == 1;
  auto corner = [&](double dx, double dy) {
    const Point q = m.apply({x0 + dx, y0 + dy});
    return SDL_Point{static_cast<int>(static_cast<float>(q.x)), static_cast<int>(static_cast<float>(q.y))};
  };
  const SDL_Point at = corner(0, 0);
  const Color rgb{tint.r, tint.g, tint.b, 1};
  std::vector<TextLayer> made;
  made.reserve(layers.size());
  for (const auto& l : layers) {
    TextLayer k;
    if (one_to_one) {
      const SDL_Point p = corner(l.dx, l.dy);
      k.dx = p.x - at.x, k.dy = p.y - at.y;
    } else {
      k.dx = static_cast<int>(std::lround(l.dx * scale)), k.dy = static_cast<int>(std::lround(l.dy * scale));
    }
    const Color c = mul(l.c, rgb);
    k.r = byte(c.r), k.g = byte(c.g), k.b = byte(c.b), k.a = byte(c.a);
    made.push_back(k);
  }
  const SdlResources::Texture& c = res_.layered_text(o.text, o.font, o.fontSize, o.boxWidth, o.align, scale, made);
  if (!c.tex) return false;
  const Color shown{1, 1, 1, tint.a};
  if (one_to_one) {
    copy_pieces(c, {0, 0, c.w, c.h}, at.x - c.margin, at.y - c.margin, shown);
    return true;
  }
  const double mg = c.margin / scale, cw = c.w / scale, ch = c.h / scale;
  const double qx = x0 - mg, qy = y0 - mg;
  textured_quad(c, 0, 0, c.w, c.h,
                {m.apply({qx, qy}), m.apply({qx + cw, qy}), m.apply({qx + cw, qy + ch}), m.apply({qx, qy + ch})},
                shown);
  return true;
}

void SdlRenderer::fill_polygon(const std::vector<Point>& pts, const std::vector<Color>& colors) {
  if (pts.size() < 3) return;
  bool opaque = true;
  for (std::size_t i = 0; i < pts.size() && opaque; ++i)
    opaque = byte((colors.empty() ? Color{} : colors[std::min(i, colors.size() - 1)]).a) == 255;
  use(nullptr, opaque);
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
  textured_quad(t, src.x, src.y, src.x + src.width, src.y + src.height, quad, modulate);
}

void SdlRenderer::moving_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                              Color modulate) {
  moving_ = true;
  image_quad(path, src, quad, modulate);
  moving_ = false;
}

void SdlRenderer::shade_around(Point centre, double lit, double fade, Color shade) {
  const Uint8 a = byte(shade.a);
  if (a == 0 || !std::isfinite(centre.x + centre.y + lit + fade)) return;
  close_batch();  // what is batched lies underneath
  const std::uint32_t colour = std::uint32_t{a} << 24 | std::uint32_t{byte(shade.r)} << 16 |
                               std::uint32_t{byte(shade.g)} << 8 | byte(shade.b);
  lit = std::clamp(lit, 0.0, 2048.0), fade = std::clamp(fade, lit, 2048.0);
  triangles_ += 2;  // counted as the two triangles it stands for
  if (pieces_ok_ && queue_.shade({centre.x, centre.y, lit, fade, colour})) return;
  // Elsewhere the whole shade is one picture, copied once over the view.
  const int f = static_cast<int>(std::ceil(fade));
  const View v = visible_area();
  const int vw = static_cast<int>(std::ceil(view_.x1 - view_.x0)), vh = static_cast<int>(std::ceil(view_.y1 - view_.y0));
  const SdlResources::Texture& t = res_.light(static_cast<int>(std::lround(lit)), f, colour, vw, vh);
  const double x0 = centre.x - (vw + f), y0 = centre.y - (vh + f);
  if (t.tex && x0 <= v.x0 && y0 <= v.y0 && x0 + 2.0 * t.w >= v.x1 && y0 + 2.0 * t.h >= v.y1) {
    SDL_SetTextureColorMod(t.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.tex, 255);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    const SDL_FRect dst{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(2 * t.w),
                        static_cast<float>(2 * t.h)};
    queue_.copy_ex(t.tex, {0, 0, t.w, t.h}, dst, false, 0, 0, {0, 0});
    return;
  }
  // The light lies too far off the view to reach it: all shade.
  const int vx0 = static_cast<int>(std::floor(v.x0)), vy0 = static_cast<int>(std::floor(v.y0));
  queue_.fill({vx0, vy0, static_cast<int>(std::ceil(v.x1)) - vx0, static_cast<int>(std::ceil(v.y1)) - vy0},
              {byte(shade.r), byte(shade.g), byte(shade.b), a}, SDL_BLENDMODE_BLEND);
}

}  // namespace wb
