#include "engine/draw_queue.h"

#include "engine/raster/pixel_blend.h"
#include "engine/raster/triangle_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace wb {

namespace {

// The bits of word `wi` that stand for columns [x0, x1).
std::uint64_t span_mask(int wi, int x0, int x1) {
  const int lo = std::max(x0 - wi * 64, 0), hi = std::min(x1 - wi * 64, 64);
  const std::uint64_t below_hi = hi >= 64 ? ~0ull : (1ull << hi) - 1;
  return below_hi & (~0ull << lo);
}

// The first column in [x0, x1) whose bit is clear; -1 for none.
int first_clear(const std::uint64_t* row, int x0, int x1) {
  for (int wi = x0 >> 6; wi <= (x1 - 1) >> 6; ++wi)
    if (const std::uint64_t f = ~row[wi] & span_mask(wi, x0, x1)) return wi * 64 + std::countr_zero(f);
  return -1;
}

bool meet(SDL_Rect& a, int x0, int y0, int x1, int y1) {
  const int ax1 = std::min(a.x + a.w, x1), ay1 = std::min(a.y + a.h, y1);
  a.x = std::max(a.x, x0), a.y = std::max(a.y, y0);
  a.w = ax1 - a.x, a.h = ay1 - a.y;
  return a.w > 0 && a.h > 0;
}

std::uint64_t area(const SDL_Rect& r) { return static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h); }

// An unblended fill, cut on 16-pixel columns. SDL writes a row wider than
// 15 pixels with stores that bypass the cache, and where those share a
// cache line with the plain stores it makes at the row's ends, each row
// costs about half a microsecond (a flag strip of 20 by 84 took 40 us, 2 in
// pieces). Cut there, the middle is whole lines of a target whose rows
// start on one (the headless surface's do) and the ends are plain stores.
void fill_unblended(SDL_Renderer* r, const SDL_Rect& rc) {
  constexpr int kLine = 16;  // 32-bit pixels in 64 bytes
  const int x1 = rc.x + rc.w;
  auto part = [&](int from, int to) {
    if (to <= from) return;
    const SDL_Rect p{from, rc.y, to - from, rc.h};
    SDL_RenderFillRect(r, &p);
  };
  if (rc.w < kLine || rc.x < 0) {
    part(rc.x, x1);
    return;
  }
  const int a = (rc.x + kLine - 1) / kLine * kLine, b = x1 / kLine * kLine;
  part(rc.x, a);
  part(a, std::max(a, b));
  part(std::max(a, b), x1);
}

}  // namespace

void DrawQueue::begin(int w, int h, bool hold, bool straight) {
  send();
  hold_ = hold;
  straight_ = hold && straight && surface_;
  writable_ = straight && surface_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_);
  w_ = std::max(w, 0), h_ = std::max(h, 0);
  clipping_ = false;
  sdl_clipping_ = true;  // not known: set at once
  set_sdl_clip(false, {});
  sent_px_ = hidden_px_ = 0;
  if (!hold_) return;
  words_ = ((w_ + kCellSize - 1) / kCellSize + 63) / 64;
  const std::size_t rows = static_cast<std::size_t>((h_ + kCellSize - 1) / kCellSize);
  covered_.assign(static_cast<std::size_t>(words_) * rows, 0);
  row_id_.assign(rows, 0);
  next_id_ = 0;
  dirty0_ = dirty1_ = 0;
}

void DrawQueue::clip(const SDL_Rect* r) {
  clipping_ = r != nullptr;
  if (r) clip_ = *r;
  // Copies and fills are cut here; what SDL cuts itself is sent under it.
  if (!hold_) set_sdl_clip(clipping_, clip_);
}

void DrawQueue::set_sdl_clip(bool on, const SDL_Rect& r) {
  if (on == sdl_clipping_ && (!on || (r.x == sdl_clip_.x && r.y == sdl_clip_.y && r.w == sdl_clip_.w &&
                                      r.h == sdl_clip_.h)))
    return;
  sdl_clipping_ = on, sdl_clip_ = r;
  SDL_RenderSetClipRect(r_, on ? &r : nullptr);
}

bool DrawQueue::cut(Item& it) const {
  it.clipped = clipping_, it.clip = clip_;
  SDL_Rect& box = it.box;
  if (!meet(box, 0, 0, w_, h_)) return false;
  return !clipping_ || meet(box, clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h);
}

void DrawQueue::copy(SDL_Texture* t, const SDL_Rect& src, int x, int y, SDL_Color mod, SDL_BlendMode mode,
                     const TexturePixels* px) {
  Item it{};
  it.kind = Kind::Copy;
  it.mode = mode;
  it.tex = t;
  it.box = {x, y, src.w, src.h};
  if (!cut(it)) return;
  it.from = {src.x + it.box.x - x, src.y + it.box.y - y};
  it.color = mod;
  // Copied by us only from inside its pixels: SDL shrinks a copy reaching past them.
  const bool inside = px && it.from.x >= 0 && it.from.y >= 0 && it.from.x + it.box.w <= px->w &&
                      it.from.y + it.box.h <= px->h &&
                      px->px.size() == static_cast<std::size_t>(px->w) * static_cast<std::size_t>(px->h);
  if (writable_ && inside && copies_upright(mode)) it.px = px;
  if (!it.px && !t) return;  // pixels alone, and nowhere they can be copied by us
  add(it);
}

bool DrawQueue::copy_scaled(const TexturePixels& px, const int* cols, const int* rows, const SDL_Rect& part, int x,
                            int y, SDL_Color mod, SDL_BlendMode mode) {
  if (!writable_ || !copies_upright(mode)) return false;
  Item it{};
  it.kind = Kind::Scaled;
  it.mode = mode;
  it.box = {x + part.x, y + part.y, part.w, part.h};
  if (part.w <= 0 || part.h <= 0 || !cut(it)) return true;
  it.from = {it.box.x - x, it.box.y - y};
  it.color = mod;
  it.px = &px, it.cols = cols, it.rows = rows;
  add(it);
  return true;
}

void DrawQueue::fill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode) {
  Item it{};
  it.kind = Kind::Fill;
  it.mode = mode;
  it.box = r;
  if (!cut(it)) return;
  it.color = c;
  add(it);
}

void DrawQueue::hide_next(const SDL_Rect& r) {
  if (!hold_) return;  // sent as they come: nothing before is left to leave out
  Item it{};
  it.kind = Kind::Hide;
  it.box = r;
  if (cut(it)) items_.push_back(it);
}

void DrawQueue::geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& verts, const std::vector<int>& idx,
                         bool opaque) {
  if (idx.empty()) return;
  if (!hold_) {
    if (opaque) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(r_, t, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    if (opaque) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    return;
  }
  Item it{};
  it.kind = Kind::Geometry;
  it.mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  it.tex = t;
  float x0 = verts[0].position.x, y0 = verts[0].position.y, x1 = x0, y1 = y0;
  for (const SDL_Vertex& v : verts) {
    x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
  }
  if (!std::isfinite(x0 + y0 + x1 + y1)) {
    it.box = {0, 0, w_, h_};  // let SDL make of it what it does
  } else {
    // A pixel of room all round for SDL's rounding of the corners.
    const float lim = 1e6f;
    const int ix0 = static_cast<int>(std::floor(std::clamp(x0, -lim, lim))) - 1;
    const int iy0 = static_cast<int>(std::floor(std::clamp(y0, -lim, lim))) - 1;
    const int ix1 = static_cast<int>(std::ceil(std::clamp(x1, -lim, lim))) + 2;
    const int iy1 = static_cast<int>(std::ceil(std::clamp(y1, -lim, lim))) + 2;
    it.box = {ix0, iy0, ix1 - ix0, iy1 - iy0};
  }
  if (!cut(it)) return;
  if (t) {
    // Triangles take the texture's modulation when they are drawn: kept as it is now.
    SDL_GetTextureColorMod(t, &it.color.r, &it.color.g, &it.color.b);
    SDL_GetTextureAlphaMod(t, &it.color.a);
    SDL_GetTextureScaleMode(t, &it.scale);
  }
  it.vfirst = static_cast<std::uint32_t>(verts_.size());
  it.vcount = static_cast<std::uint32_t>(verts.size());
  it.ifirst = static_cast<std::uint32_t>(idx_.size());
  it.icount = static_cast<std::uint32_t>(idx.size());
  verts_.insert(verts_.end(), verts.begin(), verts.end());
  idx_.insert(idx_.end(), idx.begin(), idx.end());
  items_.push_back(it);
}

void DrawQueue::copy_ex(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst, bool turned, double angle,
                        int flip, SDL_FPoint shift) {
  if (!hold_) {
    if (turned)
      SDL_RenderCopyExF(r_, t, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
      SDL_RenderCopyF(r_, t, &src, &dst);
    return;
  }
  Item it{};
  it.kind = Kind::CopyEx;
  it.tex = t;
  it.src = src, it.dst = dst, it.turned = turned, it.angle = angle, it.flip = flip;
  // Turned any way about its centre, it stays within the circle through its corners.
  const double cx = dst.x + shift.x + dst.w / 2.0, cy = dst.y + shift.y + dst.h / 2.0;
  const double rx = turned ? std::hypot(dst.w, dst.h) / 2 : std::abs(dst.w) / 2.0;
  const double ry = turned ? rx : std::abs(dst.h) / 2.0;
  if (!std::isfinite(cx + cy + rx + ry)) {
    it.box = {0, 0, w_, h_};
  } else {
    const double lim = 1e6;
    const int ix0 = static_cast<int>(std::floor(std::clamp(cx - rx, -lim, lim))) - 2;
    const int iy0 = static_cast<int>(std::floor(std::clamp(cy - ry, -lim, lim))) - 2;
    const int ix1 = static_cast<int>(std::ceil(std::clamp(cx + rx, -lim, lim))) + 2;
    const int iy1 = static_cast<int>(std::ceil(std::clamp(cy + ry, -lim, lim))) + 2;
    it.box = {ix0, iy0, ix1 - ix0, iy1 - iy0};
  }
  if (!cut(it)) return;
  SDL_GetTextureColorMod(t, &it.color.r, &it.color.g, &it.color.b);
  SDL_GetTextureAlphaMod(t, &it.color.a);
  SDL_GetTextureBlendMode(t, &it.mode);
  SDL_GetTextureScaleMode(t, &it.scale);
  items_.push_back(it);
}

template <class Entry>
void DrawQueue::hold_or_play(Item& it, std::vector<Entry>& entries) {
  if (hold_) {
    items_.push_back(it);
    return;
  }
  it.shown = true;
  play(it);
  entries.clear();
}

bool DrawQueue::picture(std::shared_ptr<const PmPicture> pic, const PlacedQuad& at, std::uint32_t mod) {
  if (!pic) return false;
  return add_picture({std::move(pic), nullptr, at, mod});
}

bool DrawQueue::pixels(std::shared_ptr<const PmPixels> px, int x, int y) {
  if (!px) return false;
  PlacedQuad at;
  at.x = x, at.y = y, at.w = px->w, at.h = px->h;
  return add_picture({nullptr, std::move(px), at, 0});
}

bool DrawQueue::shade(const LightShade& sh) {
  if (!writable_) return false;
  Item it{};
  it.kind = Kind::Shade;
  it.box = {0, 0, w_, h_};
  if (!cut(it)) return true;
  it.vfirst = static_cast<std::uint32_t>(shades_.size());
  shades_.push_back(sh);
  hold_or_play(it, shades_);
  return true;
}

bool DrawQueue::add_picture(Drawn d) {
  if (!writable_) return false;
  Item it{};
  it.kind = Kind::Picture;
  it.box = {d.at.x, d.at.y, d.at.w, d.at.h};
  if (d.at.w <= 0 || d.at.h <= 0 || !cut(it)) return true;
  it.vfirst = static_cast<std::uint32_t>(pictures_.size());
  pictures_.push_back(std::move(d));
  hold_or_play(it, pictures_);
  return true;
}

void DrawQueue::add(const Item& it) {
  if (hold_) {
    items_.push_back(it);
    return;
  }
  // Sent at once, whole; the texture's blending is put back as it was.
  Item one = it;
  one.pfirst = static_cast<std::uint32_t>(parts_.size());
  one.pcount = 1;
  parts_.push_back(it.box);
  SDL_BlendMode before = SDL_BLENDMODE_BLEND;
  if (it.tex) SDL_GetTextureBlendMode(it.tex, &before);
  play(one);
  if (it.tex) SDL_SetTextureBlendMode(it.tex, before);
  if (it.kind == Kind::Fill) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  parts_.clear();
  sent_px_ += area(it.box);
}

void DrawQueue::remember(SDL_Texture* t) {
  for (auto it = states_.rbegin(); it != states_.rend(); ++it)
    if (it->tex == t) return;
  TexState s{t, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND, SDL_ScaleModeNearest};
  SDL_GetTextureScaleMode(t, &s.scale);
  SDL_GetTextureColorMod(t, &s.mod.r, &s.mod.g, &s.mod.b);
  SDL_GetTextureAlphaMod(t, &s.mod.a);
  SDL_GetTextureBlendMode(t, &s.mode);
  states_.push_back(s);
}

void DrawQueue::send() {
  if (items_.empty()) return;
  // From the last draw back: what later unblended draws cover is cut away.
  parts_.clear();
  states_.clear();
  SDL_Texture* last = nullptr;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->tex && it->tex != last) remember(last = it->tex);
    if (it->kind == Kind::Hide) {
      cover(it->box);
      continue;
    }
    if (it->kind == Kind::Geometry || it->kind == Kind::CopyEx || it->kind == Kind::Picture ||
        it->kind == Kind::Shade) {
      it->shown = !all_covered(it->box);
      continue;
    }
    it->pfirst = static_cast<std::uint32_t>(parts_.size());
    // SDL writes unblended fills past the cache, fast for whole rows of the
    // screen only, slow for any part of a row: such fills lose whole rows
    // only, unless they are written here.
    it->pcount = uncovered(it->box, it->kind == Kind::Fill && it->mode == SDL_BLENDMODE_NONE && !writable_);
    std::uint64_t shown = 0;
    for (std::uint32_t k = 0; k < it->pcount; ++k) shown += area(parts_[it->pfirst + k]);
    sent_px_ += shown;
    hidden_px_ += area(it->box) - shown;
    if (it->mode == SDL_BLENDMODE_NONE) cover(it->box);
  }
  // Then in their order, as drawn.
  SDL_BlendMode draw_mode = SDL_BLENDMODE_BLEND;
  SDL_GetRenderDrawBlendMode(r_, &draw_mode);
  for (const Item& it : items_) play(it);
  set_sdl_clip(clipping_, clip_);  // for what is drawn straight with SDL next
  SDL_SetRenderDrawBlendMode(r_, draw_mode);
  for (const TexState& s : states_) {
    SDL_SetTextureColorMod(s.tex, s.mod.r, s.mod.g, s.mod.b);
    SDL_SetTextureAlphaMod(s.tex, s.mod.a);
    SDL_SetTextureBlendMode(s.tex, s.mode);
    SDL_SetTextureScaleMode(s.tex, s.scale);
  }
  items_.clear();
  pictures_.clear();
  shades_.clear();
  verts_.clear();
  idx_.clear();
  parts_.clear();
  for (int y = dirty0_; y < dirty1_; ++y)
    std::fill_n(covered_.begin() + static_cast<std::ptrdiff_t>(y) * words_, words_, 0);
  std::fill(row_id_.begin() + dirty0_, row_id_.begin() + dirty1_, 0);
  next_id_ = 0;
  dirty0_ = dirty1_ = 0;
}

void DrawQueue::play(const Item& it) {
  set_sdl_clip(it.clipped, it.clip);
  switch (it.kind) {
    case Kind::Hide:
      return;
    case Kind::Copy: {
      if (it.pcount == 0) return;
      if (it.px) {
        auto* const px = static_cast<std::uint32_t*>(surface_->pixels);
        for (std::uint32_t k = 0; k < it.pcount; ++k) {
          const SDL_Rect& to = parts_[it.pfirst + k];
          const SDL_Rect from{it.from.x + to.x - it.box.x, it.from.y + to.y - it.box.y, to.w, to.h};
          copy_upright(px, surface_->pitch / 4, *it.px, from, to.x, to.y, it.color, it.mode);
        }
        return;
      }
      SDL_SetTextureColorMod(it.tex, it.color.r, it.color.g, it.color.b);
      SDL_SetTextureAlphaMod(it.tex, it.color.a);
      SDL_SetTextureBlendMode(it.tex, it.mode);
      for (std::uint32_t k = 0; k < it.pcount; ++k) {
        const SDL_Rect& to = parts_[it.pfirst + k];
        const SDL_Rect from{it.from.x + to.x - it.box.x, it.from.y + to.y - it.box.y, to.w, to.h};
        SDL_RenderCopy(r_, it.tex, &from, &to);
      }
      return;
    }
    case Kind::Scaled: {
      auto* const px = static_cast<std::uint32_t*>(surface_->pixels);
      const int stride = surface_->pitch / 4;
      const std::uint32_t* const texels = it.px->px.data();
      for (std::uint32_t k = 0; k < it.pcount; ++k) {
        const SDL_Rect& to = parts_[it.pfirst + k];
        const int* const cols = it.cols + it.from.x + to.x - it.box.x;
        const int* const rows = it.rows + it.from.y + to.y - it.box.y;
        // A row of texels made once and copied as a one-to-one copy's row,
        // again for each row below that takes the same texels.
        line_.w = to.w, line_.h = 1;
        line_.px.resize(static_cast<std::size_t>(to.w));
        int last = -1;
        for (int j = 0; j < to.h; ++j) {
          if (rows[j] != last) {
            last = rows[j];
            const std::uint32_t* const row = texels + static_cast<std::ptrdiff_t>(last) * it.px->w;
            for (int i = 0; i < to.w; ++i) line_.px[static_cast<std::size_t>(i)] = row[cols[i]];
          }
          copy_upright(px, stride, line_, {0, 0, to.w, 1}, to.x, to.y + j, it.color, it.mode);
        }
      }
      return;
    }
    case Kind::Fill: {
      if (it.pcount == 0) return;
      if (it.mode == SDL_BLENDMODE_NONE && writable_) {
        // Plain stores: the frame stays in the cache for the draws over it.
        const std::uint32_t c = SDL_MapRGBA(surface_->format, it.color.r, it.color.g, it.color.b, it.color.a);
        auto* const px = static_cast<std::uint32_t*>(surface_->pixels);
        const int stride = surface_->pitch / 4;
        for (std::uint32_t k = 0; k < it.pcount; ++k) {
          const SDL_Rect& to = parts_[it.pfirst + k];
          for (int y = to.y; y < to.y + to.h; ++y)
            fill_all(px + static_cast<std::ptrdiff_t>(y) * stride + to.x, c, to.w);
        }
        return;
      }
      SDL_SetRenderDrawBlendMode(r_, it.mode);
      SDL_SetRenderDrawColor(r_, it.color.r, it.color.g, it.color.b, it.color.a);
      if (it.mode != SDL_BLENDMODE_NONE) {
        SDL_RenderFillRects(r_, &parts_[it.pfirst], static_cast<int>(it.pcount));
        return;
      }
      for (std::uint32_t k = 0; k < it.pcount; ++k) fill_unblended(r_, parts_[it.pfirst + k]);
      return;
    }
    case Kind::CopyEx:
      if (!it.shown) return;
      SDL_SetTextureColorMod(it.tex, it.color.r, it.color.g, it.color.b);
      SDL_SetTextureAlphaMod(it.tex, it.color.a);
      SDL_SetTextureBlendMode(it.tex, it.mode);
      SDL_SetTextureScaleMode(it.tex, it.scale);
      if (it.turned)
        SDL_RenderCopyExF(r_, it.tex, &it.src, &it.dst, it.angle, nullptr, static_cast<SDL_RendererFlip>(it.flip));
      else
        SDL_RenderCopyF(r_, it.tex, &it.src, &it.dst);
      return;
    case Kind::Picture:
    case Kind::Shade: {
      if (!it.shown) return;
      PixelTarget to;
      to.px = static_cast<std::uint32_t*>(surface_->pixels);
      to.stride = surface_->pitch / 4;
      to.x0 = it.box.x, to.y0 = it.box.y, to.x1 = it.box.x + it.box.w, to.y1 = it.box.y + it.box.h;
      if (it.kind == Kind::Shade) {
        draw_shade(to, shades_[it.vfirst]);
        return;
      }
      const Drawn& d = pictures_[it.vfirst];
      if (d.pic)
        draw_picture(to, *d.pic, d.at, d.mod);
      else
        composite(to, *d.px, d.at.x, d.at.y);
      return;
    }
    case Kind::Geometry:
      if (!it.shown) return;
      SDL_SetRenderDrawBlendMode(r_, it.mode);
      if (straight_ && !it.tex &&
          fill_triangles(r_, surface_, it.clipped ? &it.clip : nullptr, &verts_[it.vfirst], static_cast<int>(it.vcount),
                         &idx_[it.ifirst], static_cast<int>(it.icount), it.mode == SDL_BLENDMODE_BLEND))
        return;
      if (it.tex) {
        SDL_SetTextureColorMod(it.tex, it.color.r, it.color.g, it.color.b);
        SDL_SetTextureAlphaMod(it.tex, it.color.a);
        SDL_SetTextureBlendMode(it.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(it.tex, it.scale);
      }
      SDL_RenderGeometry(r_, it.tex, &verts_[it.vfirst], static_cast<int>(it.vcount), &idx_[it.ifirst],
                         static_cast<int>(it.icount));
      return;
  }
}

std::uint32_t DrawQueue::uncovered(const SDL_Rect& box, bool whole_rows) {
  const std::size_t start = parts_.size();
  const int x0 = box.x, x1 = box.x + box.w, y0 = box.y, y1 = box.y + box.h;
  // The cells it touches.
  const int cx0 = x0 >> kCell, cx1 = (x1 + kCellSize - 1) >> kCell;
  const int cy0 = y0 >> kCell, cy1 = (y1 + kCellSize - 1) >> kCell;
  // Rows no opaque draw has reached yet hold no covered cell.
  if (std::min(cy1, dirty1_) <= std::max(cy0, dirty0_)) {
    parts_.push_back(box);
    return 1;
  }
  // The box's bits of a row, word by word.
  const int w0 = cx0 >> 6, nw = ((cx1 - 1) >> 6) - w0 + 1;
  mask_.resize(static_cast<std::size_t>(nw));
  bits_.resize(mask_.size());
  for (int k = 0; k < nw; ++k) mask_[static_cast<std::size_t>(k)] = span_mask(w0 + k, cx0, cx1);
  // The first column in [c, cx1) whose bit is clear (set false) or set (true); -1 for none.
  auto first = [&](int c, bool set) {
    for (int k = (c >> 6) - w0; k < nw; ++k) {
      const std::uint64_t b = bits_[static_cast<std::size_t>(k)];
      const std::uint64_t from = ~0ull << std::max(c - (w0 + k) * 64, 0);
      const std::uint64_t f = (set ? b : ~b) & mask_[static_cast<std::size_t>(k)] & from;
      if (f) return (w0 + k) * 64 + std::countr_zero(f);
    }
    return -1;
  };
  // Each row of cells as spans of uncovered cells; rows with the same spans
  // make one part per span.
  open_.clear();
  int open_y = y0;
  auto close = [&](int y) {
    for (const auto& [a, b] : open_) {
      const int px0 = std::max(a << kCell, x0), px1 = std::min(b << kCell, x1);
      parts_.push_back({px0, open_y, px1 - px0, y - open_y});
    }
    open_.clear();
  };
  const std::uint32_t* const id = row_id_.data();
  for (int cy = cy0, next = cy0; cy < cy1; cy = next) {
    // The rows below it that are it again have its spans.
    while (++next < cy1 && id[next] == id[cy]) {
    }
    bool none = true, all = true;
    if (cy >= dirty0_ && cy < dirty1_) {
      const std::uint64_t* row = &covered_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(words_) + w0];
      for (std::size_t k = 0; k < mask_.size(); ++k) {
        const std::uint64_t b = row[k] & mask_[k];
        bits_[k] = b;
        none = none && b == 0, all = all && b == mask_[k];
      }
    } else {
      std::fill(bits_.begin(), bits_.end(), 0);
      all = false;
    }
    row_.clear();
    if (none || (whole_rows && !all)) {
      row_.push_back({cx0, cx1});
    } else if (!all) {
      for (int c = cx0; c < cx1;) {
        const int a = first(c, false);
        if (a < 0) break;
        int b = first(a, true);
        if (b < 0) b = cx1;
        // A narrow covered gap is drawn over: cheaper than another copy.
        if (!row_.empty() && a - row_.back().second < kBridge)
          row_.back().second = b;
        else
          row_.push_back({a, b});
        c = b;
      }
    }
    if (row_ == open_) continue;
    const int ry = std::max(cy << kCell, y0);
    close(ry);
    open_.swap(row_);
    open_y = ry;
  }
  close(y1);
  return static_cast<std::uint32_t>(parts_.size() - start);
}

bool DrawQueue::all_covered(const SDL_Rect& box) const {
  const int cx0 = box.x >> kCell, cx1 = (box.x + box.w + kCellSize - 1) >> kCell;
  const int cy0 = box.y >> kCell, cy1 = (box.y + box.h + kCellSize - 1) >> kCell;
  if (cy0 < dirty0_ || cy1 > dirty1_) return false;
  for (int cy = cy0; cy < cy1; ++cy)
    if (first_clear(&covered_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(words_)], cx0, cx1) >= 0)
      return false;
  return true;
}

void DrawQueue::cover(const SDL_Rect& box) {
  // Only the cells it covers whole.
  const int cx0 = (box.x + kCellSize - 1) >> kCell, cx1 = (box.x + box.w) >> kCell;
  const int cy0 = (box.y + kCellSize - 1) >> kCell, cy1 = (box.y + box.h) >> kCell;
  if (cx1 <= cx0 || cy1 <= cy0) return;
  if (dirty0_ == dirty1_) {
    dirty0_ = cy0, dirty1_ = cy1;
  } else {
    dirty0_ = std::min(dirty0_, cy0), dirty1_ = std::max(dirty1_, cy1);
  }
  const int w0 = cx0 >> 6, nw = ((cx1 - 1) >> 6) - w0 + 1;
  mask_.resize(static_cast<std::size_t>(nw));
  for (int k = 0; k < nw; ++k) mask_[static_cast<std::size_t>(k)] = span_mask(w0 + k, cx0, cx1);
  // Neighbouring rows that were alike stay alike.
  std::uint32_t before = 0, after = 0;
  for (int cy = cy0; cy < cy1; ++cy) {
    std::uint64_t* row = &covered_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(words_) + w0];
    if (nw == 1)
      row[0] |= mask_[0];
    else
      for (std::size_t k = 0; k < mask_.size(); ++k) row[k] |= mask_[k];
    std::uint32_t& id = row_id_[static_cast<std::size_t>(cy)];
    if (cy == cy0 || id != before) before = id, after = ++next_id_;
    id = after;
  }
}

}  // namespace wb
