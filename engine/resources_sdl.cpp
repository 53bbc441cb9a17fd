#include "engine/resources_sdl.h"

#include <vector>

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include "engine/log.h"
#include "engine/raster/nearest_scale.h"
#include "engine/raster/quarter_turn.h"
#include "engine/wrapped_text_sdl.h"

namespace wb {

namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDisplayFontFile = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
// A text not drawn for this many frames gives its texture back.
constexpr std::uint64_t kTextKeepFrames = 90;
constexpr std::uint64_t kImageKeepFrames = 300;
constexpr std::uint64_t kRingedKeepFrames = 10;

bool file_exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

int pixel_size(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

// The pixels a text's box is wide, 0 for none. A box of a fraction of a
// pixel still wraps; one wider than any picture makes none wider (the
// renderer places the picture in its box all the same).
int wrap_pixels(double box_width) {
  constexpr double kWidest = 16384;
  return box_width > 0 ? static_cast<int>(std::lround(std::clamp(box_width, 1.0, kWidest))) : 0;
}

std::string text_key(const std::string& text, const std::string& font, int px, int wrap, const std::string& align) {
  std::string k = font;
  k += '\x1f';
  k += std::to_string(px);
  k += '\x1f';
  k += std::to_string(wrap);
  k += '\x1f';
  k += align;
  k += '\x1f';
  k += text;
  return k;
}

using Pieces = std::vector<SdlResources::Piece>;

// The width a picture made here is given: an odd number of pixels, one
// see-through column more when needed. SDL's software copy of rows whose
// pitch is a multiple of 8 bytes writes around the cache in 64-byte bursts,
// which is slow, and very slow for narrow rows; an odd width keeps it to a
// plain memcpy. Only the first `w` columns are ever drawn.
int odd(int w) { return w % 2 ? w : w + 1; }

// Rows looked at together, and the narrowest opaque or empty span given a
// copy of its own: a copy costs about as much as blending this many pixels.
constexpr int kBand = 16, kMinSpan = 16;

// The pieces of ARGB8888 pixels: each band of rows is cut into spans of
// columns that are opaque in every row of the band, empty in every row, or
// neither; narrow spans join their neighbours, and a piece that continues
// the band above with the same columns is lengthened instead of repeated.
// Rows flagged in `same_as_above` (h flags, or none) hold what the row
// above holds, which a band's other rows have already told. `alphas(y,
// some, every)` ors and ands the alphas of row y's w pixels into some[x]
// and every[x].
template <class Alphas>
std::shared_ptr<const Pieces> pieces_by(int w, int h, Alphas alphas, const std::vector<std::uint8_t>* same_as_above) {
  auto out = std::make_shared<Pieces>();
  if (w <= 0 || h <= 0) return out;
  enum : char { kEmpty, kOpaque, kMixed };
  std::vector<char> col(static_cast<std::size_t>(w));
  std::vector<Uint8> some(static_cast<std::size_t>(w)), every(static_cast<std::size_t>(w));
  struct Span {
    int x0, x1;
    char kind;
  };
  std::vector<Span> spans;
  std::vector<std::size_t> open, next;  // pieces reaching down to the band about to be cut
  for (int y0 = 0; y0 < h; y0 += kBand) {
    const int y1 = std::min(h, y0 + kBand);
    // Each column's alphas over the band, ored (some show) and anded (all
    // opaque), row by row as they lie in memory.
    std::fill(some.begin(), some.end(), 0);
    std::fill(every.begin(), every.end(), 255);
    for (int y = y0; y < y1; ++y) {
      if (y > y0 && same_as_above && (*same_as_above)[static_cast<std::size_t>(y)]) continue;
      alphas(y, some.data(), every.data());
    }
    for (int x = 0; x < w; ++x)
      col[static_cast<std::size_t>(x)] = every[static_cast<std::size_t>(x)] == 255 ? kOpaque
                                         : some[static_cast<std::size_t>(x)]        ? kMixed
                                                                                    : kEmpty;
    spans.clear();
    for (int x = 0; x < w;) {
      int e = x + 1;
      while (e < w && col[static_cast<std::size_t>(e)] == col[static_cast<std::size_t>(x)]) ++e;
      spans.push_back({x, e, col[static_cast<std::size_t>(x)]});
      x = e;
    }
    // Narrow opaque spans are blended, narrow gaps inside the picture too.
    for (std::size_t i = 0; i < spans.size(); ++i) {
      Span& sp = spans[i];
      const bool inside = i > 0 && i + 1 < spans.size();
      if (sp.x1 - sp.x0 < kMinSpan && (sp.kind == kOpaque || (sp.kind == kEmpty && inside))) sp.kind = kMixed;
    }
    next.clear();
    for (std::size_t i = 0; i < spans.size();) {
      std::size_t j = i + 1;
      while (j < spans.size() && spans[j].kind == spans[i].kind) ++j;
      const int x0 = spans[i].x0, x1 = spans[j - 1].x1;
      const char kind = spans[i].kind;
      i = j;
      if (kind == kEmpty) continue;
      const bool opaque = kind == kOpaque;
      auto same = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
        const SdlResources::Piece& p = (*out)[k];
        return p.x == x0 && p.w == x1 - x0 && p.opaque == opaque;
      });
      if (same != open.end()) {
        (*out)[*same].h += y1 - y0;
        next.push_back(*same);
      } else {
        out->push_back({x0, y0, x1 - x0, y1 - y0, opaque});
        next.push_back(out->size() - 1);
      }
    }
    open.swap(next);
  }
  return out;
}

std::shared_ptr<const Pieces> pieces_of(const Uint32* px, int w, int h, int stride,
                                        const std::vector<std::uint8_t>* same_as_above = nullptr) {
  return pieces_by(
      w, h,
      [px, w, stride](int y, Uint8* some, Uint8* every) {
        const Uint32* row = px + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
          const auto a = static_cast<Uint8>(row[x] >> 24);
          some[x] |= a;
          every[x] &= a;
        }
      },
      same_as_above);
}

// The pieces of texels scaled as nearest_texels() maps them: those of the
// copy it stands for, pixel for pixel.
std::shared_ptr<const Pieces> pieces_of(const TexturePixels& from, const std::vector<int>& cols,
                                        const std::vector<int>& rows) {
  const int w = static_cast<int>(cols.size());
  std::vector<std::uint8_t> same_as_above(rows.size(), 0);
  for (std::size_t y = 1; y < rows.size(); ++y) same_as_above[y] = rows[y] == rows[y - 1];
  return pieces_by(
      w, static_cast<int>(rows.size()),
      [&from, &cols, &rows, w](int y, Uint8* some, Uint8* every) {
        const Uint32* row = from.px.data() + static_cast<std::ptrdiff_t>(rows[static_cast<std::size_t>(y)]) * from.w;
        for (int x = 0; x < w; ++x) {
          const auto a = static_cast<Uint8>(row[cols[static_cast<std::size_t>(x)]] >> 24);
          some[x] |= a;
          every[x] &= a;
        }
      },
      &same_as_above);
}

// A surface's pixels as ARGB8888, converted as SDL converts it into a texture.
std::shared_ptr<TexturePixels> argb_pixels(SDL_Surface* s) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  auto out = std::make_shared<TexturePixels>();
  out->w = argb->w, out->h = argb->h;
  out->px.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(out->px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w),
                static_cast<const Uint8*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                4 * static_cast<std::size_t>(argb->w));
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return out;
}

std::shared_ptr<const Pieces> pieces_of(const TexturePixels& p) { return pieces_of(p.px.data(), p.w, p.h, p.w); }

// The first `w` columns of `from` mirrored by SDL_RendererFlip bits into
// `to` (of the same size); the columns past them stay as they are.
void mirrored(const TexturePixels& from, int w, int flip, TexturePixels& to) {
  for (int y = 0; y < from.h; ++y) {
    const int fy = flip & SDL_FLIP_VERTICAL ? from.h - 1 - y : y;
    const std::uint32_t* row = from.px.data() + static_cast<std::ptrdiff_t>(fy) * from.w;
    std::uint32_t* out = to.px.data() + static_cast<std::ptrdiff_t>(y) * to.w;
    if (flip & SDL_FLIP_HORIZONTAL)
      std::reverse_copy(row, row + w, out);
    else
      std::copy(row, row + w, out);
  }
}

// Whether SDL holds the texture's pixels as ARGB8888, as the ones kept for it.
bool holds_argb(SDL_Texture* t) {
  Uint32 format = 0;
  return t && SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) == 0 && format == SDL_PIXELFORMAT_ARGB8888;
}

// What is kept of `px` (the pixels texture `t` was made from, as ARGB8888)
// for our copies of it: all of it where SDL holds the texture as ARGB8888,
// marked converted where it holds it as ABGR8888 (as images load), nothing
// where it holds it any other way.
std::shared_ptr<TexturePixels> kept_for(SDL_Texture* t, std::shared_ptr<TexturePixels> px) {
  Uint32 format = 0;
  if (!px || !t || SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  if (format == SDL_PIXELFORMAT_ABGR8888) px->converted = true;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888 ? px : nullptr;
}

}  // namespace

SdlResources::SdlResources(SDL_Renderer* renderer, std::string data_dir)
    : renderer_(renderer), data_dir_(std::move(data_dir)) {
  // TTF_Init counts its users, so every back end may take and give back its own.
  ttf_ok_ = TTF_Init() == 0;
  SDL_RendererInfo info{};
  software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlResources::~SdlResources() {
  for (auto& [k, e] : images_)
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
  for (auto& [k, e] : texts_)
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
  for (auto& [k, e] : scaled_)
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
  for (auto& [k, e] : turned_)
    if (e.e.t.tex) SDL_DestroyTexture(e.e.t.tex);
  for (auto& [k, e] : shaped_)
    if (e.k.t.tex) SDL_DestroyTexture(e.k.t.tex);
  for (auto& [k, e] : lights_)
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
  for (auto& [k, e] : ringed_)
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttf_ok_) TTF_Quit();
}

void SdlResources::report_once(const std::string& key, const std::string& line) {
  if (!reported_.insert(key).second) return;
  if (log)
    log(line);
  else
    emit_log(LogArea::Render, LogLevel::Warn, line);
}

std::string SdlResources::resolve(const std::string& path) const {
  if (path.empty() || path[0] == '/' || data_dir_.empty()) return path;
  // Relative names belong to the data folder, unless they already name a file
  // from here (a stage whose images folder was given relative to us).
  std::string in_data = data_dir_ + "/" + path;
  if (file_exists(in_data) || !file_exists(path)) return in_data;
  return path;
}

namespace {

// Whether no pixel of the picture lets anything through (checked once per file).
bool fully_opaque(SDL_Surface* s) {
  if (!s->format->Amask && !s->format->palette) return true;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  bool opaque = true;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h && opaque; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      if (row[4 * x + 3] != 255) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return opaque;
}

// Fully see-through pixels next to drawn ones take their neighbours' mean
// colour (staying see-through). Filtering a scaled or turned picture mixes
// neighbouring pixels colour and alpha alike; with the black that a
// transparent pixel usually holds, every edge would get a dark halo. Two
// rings out cover what bilinear filtering reaches. Returns a new surface,
// or null when the picture needs nothing.
SDL_Surface* bled_edges(SDL_Surface* s) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return nullptr;
  const int w = rgba->w, h = rgba->h;
  auto px = [&](int x, int y) { return static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + 4 * x; };
  std::vector<Uint8> filled(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) filled[static_cast<std::size_t>(y) * w + x] = px(x, y)[3] != 0;
  for (int ring = 0; ring < 2; ++ring) {
    std::vector<Uint8> next = filled;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (filled[static_cast<std::size_t>(y) * w + x]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !filled[static_cast<std::size_t>(ny) * w + nx]) continue;
            const Uint8* q = px(nx, ny);
            sum[0] += q[0], sum[1] += q[1], sum[2] += q[2], ++n;
          }
        if (n == 0) continue;
        Uint8* p = px(x, y);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<Uint8>(sum[c] / n);
        next[static_cast<std::size_t>(y) * w + x] = 1;
      }
    filled.swap(next);
  }
  return rgba;
}

}  // namespace

const SdlResources::Texture& SdlResources::image(const std::string& path) {
  // A trail's particles ask for one picture hundreds of times a frame: the
  // last one found is matched by its path alone, with no hash of it.
  if (last_image_ && last_image_->first == path) {
    last_image_->second.used = frame_;
    return last_image_->second.t;
  }
  auto it = images_.find(path);
  if (it != images_.end()) {
    last_image_ = &*it;
    it->second.used = frame_;
    return it->second.t;
  }
  Texture t;
  std::string file = resolve(path);
  if (!path.empty() && renderer_) {
    ++files_read_;
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      t.w = s->w;
      t.h = s->h;
      t.opaque = fully_opaque(s);
      SDL_Surface* bled = t.opaque ? nullptr : bled_edges(s);
      t.tex = SDL_CreateTextureFromSurface(renderer_, bled ? bled : s);
      if (t.tex && software_) {
        auto px = argb_pixels(bled ? bled : s);
        if (px && !t.opaque) t.pieces = pieces_of(*px);
        t.pixels = kept_for(t.tex, std::move(px));
      }
      if (bled) SDL_FreeSurface(bled);
      SDL_FreeSurface(s);
      if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    }
  }
  if (!t.tex) {
    t.w = t.h = 0;
    report_once("image:" + path, "image not readable: " + (path.empty() ? std::string("(no file)") : file) +
                                     (path.empty() ? "" : std::string(" (") + IMG_GetError() + ")"));
  }
  return images_.emplace(path, ImageEntry{t, frame_}).first->second.t;
}

void SdlResources::hold_images(const std::vector<std::string>& paths) {
  for (auto& [path, e] : images_) e.held = false;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    image(path);
    images_.find(path)->second.held = true;
  }
}

bool SdlResources::image_size(const std::string& path, int& w, int& h) {
  const Texture& t = image(path);
  if (!t.tex) return false;
  w = t.w;
  h = t.h;
  return true;
}

std::string SdlResources::font_file(const std::string& font_name) const {
  std::string own, fallback;
  if (font_name == "Freaky Paper Cutouts") {
    own = "FreakyPaperCutouts.ttf";
    fallback = "DejaVuSans-Bold.ttf";
  } else if (font_name == "Courier-Bold") {
    own = "CourierBold.ttf";
    fallback = "DejaVuSansMono-Bold.ttf";
  } else {
    // The system font, and any name we ship nothing for.
    fallback = "DejaVuSans.ttf";
  }
  const std::string fonts = (data_dir_.empty() ? std::string(".") : data_dir_) + "/fonts/";
  if (!own.empty() && file_exists(fonts + own)) return fonts + own;
  // The display font is a playful hand-lettered face; setup installs it.
  if (font_name == "Freaky Paper Cutouts" && file_exists(kDisplayFontFile)) return kDisplayFontFile;
  if (file_exists(fonts + fallback)) return fonts + fallback;
  return kSystemFontDir + fallback;
}

TTF_Font* SdlResources::open_font(const std::string& name, int px) {
  auto by_name = std::make_pair(name, px);
  if (auto it = fonts_by_name_.find(by_name); it != fonts_by_name_.end()) return it->second;
  std::string file = font_file(name);
  auto key = std::make_pair(file, px);
  TTF_Font* f = nullptr;
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    f = it->second;
  } else {
    f = ttf_ok_ ? TTF_OpenFont(file.c_str(), px) : nullptr;
    if (!f) report_once("font:" + file, "font not readable: " + file + " (" + TTF_GetError() + ")");
    fonts_.emplace(key, f);
  }
  fonts_by_name_.emplace(std::move(by_name), f);
  return f;
}

WrappedText SdlResources::render_text(const std::string& text, const std::string& font, int px, int wrap,
                                      const std::string& align) {
  TTF_Font* f = open_font(font, px);
  if (!f || text.empty()) return {};
  const SDL_Color white{255, 255, 255, 255};
  const bool multi = wrap > 0 || text.find('\n') != std::string::npos;
  if (!multi) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    return {s, 0, s ? s->w : 0};
  }
  // Our own lines: SDL_ttf 2 centres a wrapped line with its last blank.
  return render_wrapped_text(f, text, wrap, align);
}

const SdlResources::Texture& SdlResources::text(const std::string& text, const std::string& font, double size,
                                                double box_width, const std::string& align, double scale) {
  if (!(scale > 0)) scale = 1;
  const int px = pixel_size(size * scale);
  const int wrap = wrap_pixels(box_width * scale);
  std::string key = text_key(text, font, px, wrap, align);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextEntry e;
    const WrappedText made = render_text(text, font, px, wrap, align);
    if (SDL_Surface* s = made.picture) {
      e.t.w = s->w;
      e.t.h = s->h;
      e.t.block_x = made.left, e.t.block_w = made.width;
      if (renderer_) e.t.tex = SDL_CreateTextureFromSurface(renderer_, s);
      if (e.t.tex && software_) {
        auto px = argb_pixels(s);
        if (px) e.t.pieces = pieces_of(*px);
        e.t.pixels = kept_for(e.t.tex, std::move(px));
      }
      if (e.t.tex) SDL_SetTextureBlendMode(e.t.tex, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(s);
    }
    it = texts_.emplace(std::move(key), e).first;
  }
  it->second.used = frame_;
  return it->second.t;
}

const SdlResources::Texture& SdlResources::layered_text(const std::string& text, const std::string& font,
                                                        double size, double box_width, const std::string& align,
                                                        double scale, const std::vector<TextLayer>& layers) {
  if (!(scale > 0)) scale = 1;
  const int px = pixel_size(size * scale);
  const int wrap = wrap_pixels(box_width * scale);
  // Layers after the text's own key: the plain text's cache never meets it.
  const std::string plain = text_key(text, font, px, wrap, align);
  std::string key = plain;
  key += '\x1e';
  for (const TextLayer& l : layers) {
    key += std::to_string(l.dx) + ',' + std::to_string(l.dy) + ',';
    for (const std::uint8_t v : {l.r, l.g, l.b, l.a}) key += std::to_string(v) + ',';
    key += ';';
  }
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextEntry e;
    // The text's own pixels are kept from its last composition while it shows.
    GlyphsEntry& g = glyphs_[plain];
    g.used = frame_;
    if (!g.g) {
      auto made = std::make_shared<TextGlyphs>();
      // Cropped as the plain text is: drawn where the plain text's picture lies.
      SDL_Surface* s = render_text(text, font, px, wrap, align).picture;
      SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
      if (s) SDL_FreeSurface(s);
      if (argb && SDL_LockSurface(argb) == 0) {
        *made = glyphs_of(static_cast<const Uint32*>(argb->pixels), argb->w, argb->h, argb->pitch / 4);
        SDL_UnlockSurface(argb);
      }
      if (argb) SDL_FreeSurface(argb);
      g.g = std::move(made);
    }
    ComposedText c = compose_layers(*g.g, layers);
    if (c.w > 0 && c.h > 0 && renderer_) {
      // One see-through column more when even: see odd(). An odd width
      // keeps the composed pixels as they are.
      const int tw = odd(c.w);
      std::vector<Uint32> px;
      if (tw == c.w) {
        px = std::move(c.argb);
      } else {
        px.assign(static_cast<std::size_t>(tw) * static_cast<std::size_t>(c.h), 0);
        for (int y = 0; y < c.h; ++y)
          std::copy_n(c.argb.begin() + static_cast<std::ptrdiff_t>(y) * c.w, c.w,
                      px.begin() + static_cast<std::ptrdiff_t>(y) * tw);
      }
      if (SDL_Surface* made = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), tw, c.h, 32, tw * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888)) {
        e.t.tex = SDL_CreateTextureFromSurface(renderer_, made);
        SDL_FreeSurface(made);
      }
      if (e.t.tex) {
        SDL_SetTextureBlendMode(e.t.tex, SDL_BLENDMODE_BLEND);
        e.t.w = c.w, e.t.h = c.h, e.t.margin = c.margin;
        if (software_) e.t.pieces = pieces_of(px.data(), c.w, c.h, tw);
        if (software_ && holds_argb(e.t.tex)) {
          auto kept = std::make_shared<TexturePixels>();
          kept->w = tw, kept->h = c.h, kept->px = std::move(px);
          e.t.pixels = std::move(kept);
        }
      }
    }
    it = texts_.emplace(std::move(key), e).first;
  }
  it->second.used = frame_;
  return it->second.t;
}

void SdlResources::text_size(const std::string& text, const std::string& font, double size, double box_width,
                             double& w, double& h) {
  w = h = 0;
  TTF_Font* f = open_font(font, pixel_size(size));
  if (!f) return;
  if (text.empty()) {
    h = TTF_FontHeight(f);
    return;
  }
  // Several lines are measured as their block is made, so layout and
  // drawing agree, but no picture is made: a text is measured far more
  // often than drawn (a page filled key by key, in a box of any width).
  const bool multi = box_width > 0 || text.find('\n') != std::string::npos;
  const int wrap = wrap_pixels(box_width);
  constexpr std::size_t kMaxMeasured = 4096;
  std::string key = font;
  key += '\0';
  key += std::to_string(pixel_size(size));
  key += '\0';
  if (multi) key += std::to_string(wrap) + '\n';
  key += text;
  if (auto it = measured_.find(key); it != measured_.end()) {
    w = it->second.first;
    h = it->second.second;
    return;
  }
  int tw = 0, th = 0;
  if (multi ? wrapped_text_size(f, text, wrap, "center", tw, th) : TTF_SizeUTF8(f, text.c_str(), &tw, &th) == 0) {
    w = tw;
    h = th;
    if (measured_.size() >= kMaxMeasured) measured_.clear();
    measured_.emplace(std::move(key), std::make_pair(tw, th));
  }
}

void SdlResources::end_frame() {
  ++frame_;
  auto sweep = [this](auto& cache, std::uint64_t keep) {
    for (auto it = cache.begin(); it != cache.end();) {
      if (frame_ - it->second.used > keep) {
        if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(texts_, kTextKeepFrames);
  sweep(lights_, kTextKeepFrames);
  // A turned picture's ringed copy is of one size on the screen: one not
  // drawn for a few frames has most likely changed size.
  sweep(ringed_, kRingedKeepFrames);
  std::erase_if(ringed_asked_, [this](const auto& a) { return frame_ - a.second > 2; });
  std::erase_if(glyphs_, [this](const auto& g) { return frame_ - g.second.used > kTextKeepFrames; });
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (frame_ - it->second.used > kTextKeepFrames) {
      forget_turned_from(it->second.t.tex);
      if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = turned_.begin(); it != turned_.end();) {
    if (frame_ - it->second.e.used > kTextKeepFrames) {
      if (it->second.e.t.tex) SDL_DestroyTexture(it->second.e.t.tex);
      it = turned_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(asked_, [this](const auto& a) { return frame_ - a.second > 2; });
  std::erase_if(quartered_, [this](const auto& q) { return frame_ - q.second.e.used > kTextKeepFrames; });
  std::erase_if(parted_, [this](const auto& p) { return frame_ - p.second.used > kTextKeepFrames; });
  std::erase_if(texels_, [this](const auto& p) { return frame_ - p.second.used > kTextKeepFrames; });
  std::erase_if(pictures_, [this](const auto& p) { return frame_ - p.second.used > kTextKeepFrames; });
  forget_shaped([this](const ShapedKey&, const ShapedEntry& e) { return frame_ - e.used > kTextKeepFrames; });
  shaped_asked_.forget_asked_if([this](std::uint64_t asked) { return frame_ - asked > 2; });
  // Pictures not drawn for a while (a background the title moved on from)
  // are freed and read again when next shown, so memory follows the screen.
  if (frame_ % 30 != 0) return;
  for (auto it = images_.begin(); it != images_.end();) {
    ImageEntry& e = it->second;
    if (!e.t.tex || e.held || frame_ - e.used <= kImageKeepFrames) {
      ++it;
      continue;
    }
    forget_made_from(e.t.tex);
    SDL_DestroyTexture(e.t.tex);
    if (last_image_ == &*it) last_image_ = nullptr;
    it = images_.erase(it);
  }
}

std::size_t SdlResources::ScaledHash::operator()(const ScaledKey& k) const {
  std::size_t h = std::hash<const void*>()(k.from);
  for (int v : {k.x, k.y, k.sw, k.sh, k.w, k.h, k.flip}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

namespace {

// A texture holding `px` (ARGB8888), blended; null when it cannot be made.
SDL_Texture* texture_of(SDL_Renderer* r, const TexturePixels& px) {
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, px.w, px.h);
  if (tex && SDL_UpdateTexture(tex, nullptr, px.px.data(), px.w * 4) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

}  // namespace

const SdlResources::Texture* SdlResources::scaled(const Texture& from, const SDL_Rect& src, int w, int h, int flip,
                                                  bool texture) {
  if (!from.tex || !renderer_ || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
  const ScaledKey key{from.tex, src.x, src.y, src.w, src.h, w, h, flip};
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.used = frame_;
    Texture& t = it->second.t;
    if (texture && !t.tex && t.pixels) t.tex = texture_of(renderer_, *t.pixels);
    return t.tex || (!texture && t.pixels) ? &t : nullptr;
  }
  TextEntry e;
  e.used = frame_;
  // A mirror image of a copy already made at this size is that copy
  // mirrored, either way scaling takes each pixel from the same texel: a
  // backdrop laid mirrored beside itself costs its pixels once.
  for (const int other : {0, 1, 2, 3}) {
    if (!software_ || other == flip) continue;
    const auto made = scaled_.find(ScaledKey{from.tex, src.x, src.y, src.w, src.h, w, h, other});
    if (made == scaled_.end() || !made->second.t.pixels) continue;
    const TexturePixels& base = *made->second.t.pixels;
    auto px = std::make_shared<TexturePixels>(base);  // its see-through column and all
    mirrored(base, w, flip ^ other, *px);
    SDL_Texture* tex = texture ? texture_of(renderer_, *px) : nullptr;
    if (texture && !tex) break;
    if (!from.opaque) e.t.pieces = pieces_of(*px);
    e.t.pixels = std::move(px);
    e.t.tex = tex, e.t.w = w, e.t.h = h, e.t.opaque = from.opaque;
    return &scaled_.emplace(key, e).first->second.t;
  }
  if (software_ && from.pixels) {
    // Scaled by us from the pixels kept for our copies, as SDL would have.
    auto px = std::make_shared<TexturePixels>();
    px->w = odd(w), px->h = h;
    px->px.assign(static_cast<std::size_t>(px->w) * static_cast<std::size_t>(h), 0);
    std::vector<std::uint8_t> same_as_above;
    if (scale_nearest(*from.pixels, src, w, h, flip, *px, &same_as_above)) {
      SDL_Texture* tex = texture ? texture_of(renderer_, *px) : nullptr;
      if (tex || !texture) {
        if (!from.opaque) e.t.pieces = pieces_of(px->px.data(), px->w, px->h, px->w, &same_as_above);
        e.t.pixels = std::move(px);
        e.t.tex = tex, e.t.w = w, e.t.h = h, e.t.opaque = from.opaque;
        return &scaled_.emplace(key, e).first->second.t;
      }
    }
  }
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, odd(w), h);
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (target && SDL_SetRenderTarget(renderer_, target) == 0) {
    // Drawn by the renderer itself, so it samples as a scaled copy on screen would.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(from.tex, SDL_BLENDMODE_NONE);
    const SDL_Rect whole{0, 0, w, h};
    // SDL's software renderer mirrors a copy through masks and a turn of
    // every pixel, many times the cost of the copy itself, and gives the
    // unmirrored copy's pixels mirrored: that is made, then mirrored here.
    const bool mirror = software_ && flip != 0;
    SDL_RenderCopyEx(renderer_, from.tex, &src, &whole, 0, nullptr,
                     static_cast<SDL_RendererFlip>(mirror ? SDL_FLIP_NONE : flip));
    SDL_SetTextureBlendMode(from.tex, SDL_BLENDMODE_BLEND);
    if (software_) {
      e.t.pixels = target_pixels(odd(w), h);
      if (e.t.pixels && mirror) {
        auto flipped = std::make_shared<TexturePixels>(*e.t.pixels);
        mirrored(*e.t.pixels, w, flip, *flipped);
        SDL_UpdateTexture(target, nullptr, flipped->px.data(), flipped->w * 4);
        e.t.pixels = std::move(flipped);
      }
      if (e.t.pixels && !from.opaque) e.t.pieces = pieces_of(*e.t.pixels);
    }
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    e.t.tex = target, e.t.w = w, e.t.h = h, e.t.opaque = from.opaque;
  } else if (target) {
    SDL_DestroyTexture(target);
  }
  auto& stored = scaled_.emplace(key, e).first->second;
  return stored.t.tex ? &stored.t : nullptr;
}

SdlResources::Made SdlResources::made_scaled(const Texture& from, const SDL_Rect& src, int w, int h, int flip) const {
  const ScaledKey key{from.tex, src.x, src.y, src.w, src.h, w, h, flip};
  if (const auto it = scaled_.find(key); it != scaled_.end() && it->second.t.pixels) return Made::Whole;
  return parted_.contains(key) ? Made::Parts : Made::None;
}

const SdlResources::Texels* SdlResources::scaled_texels(const Texture& from, const SDL_Rect& src, int w, int h,
                                                        int flip) {
  if (!from.tex || !from.pixels || !software_ || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
  const ScaledKey key{from.tex, src.x, src.y, src.w, src.h, w, h, flip};
  if (auto it = texels_.find(key); it != texels_.end()) {
    it->second.used = frame_;
    return &it->second.t;
  }
  TexelsEntry e;
  if (!nearest_texels(*from.pixels, src, w, h, flip, e.t.cols, e.t.rows)) return nullptr;
  if (!from.opaque) e.t.pieces = pieces_of(*from.pixels, e.t.cols, e.t.rows);
  e.pixels = from.pixels;
  e.t.pixels = e.pixels.get();
  e.t.opaque = from.opaque;
  e.used = frame_;
  return &texels_.emplace(key, std::move(e)).first->second.t;
}

const SdlResources::Texture* SdlResources::scaled_columns(const Texture& from, const SDL_Rect& src, int w, int h,
                                                          int flip, int x0, int x1) {
  if (!from.tex || !from.pixels || !software_ || w <= 0 || h <= 0 || w > 4096 || h > 4096 || x0 < 0 || x1 > w ||
      x0 >= x1)
    return nullptr;
  PartedEntry& e = parted_[ScaledKey{from.tex, src.x, src.y, src.w, src.h, w, h, flip}];
  e.used = frame_;
  for (std::size_t i = 0; i < e.columns.size(); ++i)
    if (e.columns[i] == std::pair{x0, x1}) return e.parts[i].pixels ? &e.parts[i] : nullptr;
  Texture t;
  auto px = std::make_shared<TexturePixels>();
  px->w = odd(x1 - x0), px->h = h;
  px->px.resize(static_cast<std::size_t>(px->w) * static_cast<std::size_t>(h));
  std::vector<std::uint8_t> same_as_above;
  if (scale_nearest_columns(*from.pixels, src, w, h, flip, x0, x1, *px, &same_as_above)) {
    if (!from.opaque) t.pieces = pieces_of(px->px.data(), x1 - x0, px->h, px->w, &same_as_above);
    t.pixels = std::move(px);
    t.w = x1 - x0, t.h = h, t.opaque = from.opaque;
  }
  e.columns.emplace_back(x0, x1);
  e.parts.push_back(std::move(t));
  return e.parts.back().pixels ? &e.parts.back() : nullptr;
}

void SdlResources::forget_turned_from(SDL_Texture* from) {
  for (auto it = turned_.begin(); it != turned_.end();) {
    if (it->first.from == from) {
      if (it->second.e.t.tex) SDL_DestroyTexture(it->second.e.t.tex);
      it = turned_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(asked_, [from](const auto& a) { return a.first.from == from; });
}

void SdlResources::forget_made_from(SDL_Texture* from) {
  forget_turned_from(from);
  std::erase_if(pictures_, [from](const auto& p) { return p.first.from == from; });
  std::erase_if(quartered_, [from](const auto& q) { return q.first.from == from; });
  std::erase_if(parted_, [from](const auto& p) { return p.first.from == from; });
  std::erase_if(texels_, [from](const auto& p) { return p.first.from == from; });
  for (auto it = ringed_.begin(); it != ringed_.end();) {
    if (it->first.pic.from == from) {
      if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
      it = ringed_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(ringed_asked_, [from](const auto& a) { return a.first.pic.from == from; });
  forget_shaped([from](const ShapedKey& k, const ShapedEntry&) { return k.pic.from == from; });
  shaped_asked_.forget_if([from](const ShapedKey& k, std::uint64_t) { return k.pic.from == from; });
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->first.from == from) {
      forget_turned_from(it->second.t.tex);
      if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<const TexturePixels> SdlResources::target_pixels(int w, int h) {
  auto out = std::make_shared<TexturePixels>();
  out->w = w, out->h = h;
  out->px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->px.data(), w * 4) != 0) return nullptr;
  return out;
}

std::size_t SdlResources::PictureHash::operator()(const PictureKey& k) const {
  std::size_t h = std::hash<const void*>()(k.from);
  for (int v : {k.x, k.y, k.w, k.h}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

std::shared_ptr<const PmPicture> SdlResources::picture(const Texture& from, const SDL_Rect& src) {
  if (!from.tex || src.w <= 0 || src.h <= 0) return nullptr;
  const PictureKey key{from.tex, src.x, src.y, src.w, src.h};
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    it->second.used = frame_;
    return it->second.pic;
  }
  PictureEntry made;
  made.used = frame_;
  for (const auto& [path, e] : images_) {
    if (e.t.tex != from.tex) continue;
    // From the pixels kept for our copies, where there are any: the file's,
    // save for the colour of wholly see-through ones, which premultiplying
    // clears. Else read from its file again: a texture's pixels cannot be
    // read back.
    if (const TexturePixels* kept = e.t.pixels.get(); kept && src.x >= 0 && src.y >= 0 &&
                                                       src.x + src.w <= kept->w && src.y + src.h <= kept->h) {
      made.pic = PmPicture::from_argb(kept->px.data() + static_cast<std::ptrdiff_t>(src.y) * kept->w + src.x, src.w,
                                      src.h, kept->w);
      break;
    }
    SDL_Surface* s = IMG_Load(resolve(path).c_str());
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb && src.x >= 0 && src.y >= 0 && src.x + src.w <= argb->w && src.y + src.h <= argb->h) {
      SDL_LockSurface(argb);
      const int stride = argb->pitch / 4;
      made.pic = PmPicture::from_argb(static_cast<const std::uint32_t*>(argb->pixels) + src.y * stride + src.x, src.w,
                                      src.h, stride);
      SDL_UnlockSurface(argb);
    }
    if (argb) SDL_FreeSurface(argb);
    if (s) SDL_FreeSurface(s);
    break;
  }
  return pictures_.emplace(key, made).first->second.pic;
}

SDL_BlendMode SdlResources::premultiplied() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

std::size_t SdlResources::RingedHash::operator()(const RingedKey& k) const {
  return PictureHash()(k.pic) * 1000003u ^ std::hash<int>()(k.w) * 31u ^ std::hash<int>()(k.h);
}

const SdlResources::Texture* SdlResources::ringed(const Texture& from, const SDL_Rect& src, int w, int h) {
  if (!from.tex || !renderer_ || src.w <= 0 || src.h <= 0 || w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
  const RingedKey key{{from.tex, src.x, src.y, src.w, src.h}, w, h};
  if (auto it = ringed_.find(key); it != ringed_.end()) {
    it->second.used = frame_;
    return it->second.t.tex ? &it->second.t : nullptr;
  }
  const auto [ask, first] = ringed_asked_.try_emplace(key, frame_);
  if (first || ask->second == frame_) return nullptr;
  ringed_asked_.erase(ask);
  TextEntry e;
  e.used = frame_;
  if (const auto pic = picture(from, src)) {
    // Drawn with its corners on whole pixels, its box holds it a pixel in
    // from the top and left (place_quad): the ring is the box less its
    // last column and row, which hold nothing.
    const double W = w, H = h;
    const PmPixels p = picture_pixels(*pic, place_quad({Point{0, 0}, {W, 0}, {W, H}, {0, H}}), 0xFFFFFFFFu);
    const int tw = w + 2, th = h + 2;
    if (p.w >= tw && p.h >= th) {
      std::vector<std::uint32_t> px(static_cast<std::size_t>(tw) * th);
      for (int y = 0; y < th; ++y)
        std::copy_n(p.px.begin() + static_cast<std::ptrdiff_t>(y) * p.w, tw,
                    px.begin() + static_cast<std::ptrdiff_t>(y) * tw);
      if (SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th)) {
        if (SDL_SetTextureBlendMode(tex, premultiplied()) == 0 && SDL_UpdateTexture(tex, nullptr, px.data(), tw * 4) == 0) {
          SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
          e.t.tex = tex, e.t.w = tw, e.t.h = th;
        } else {
          SDL_DestroyTexture(tex);
        }
      }
    }
  }
  auto& stored = ringed_.emplace(key, e).first->second;
  return stored.t.tex ? &stored.t : nullptr;
}

const SdlResources::Texture& SdlResources::light(int lit, int fade, std::uint32_t colour, int w, int h) {
  const auto key = std::make_tuple(lit, fade, colour, w, h);
  if (auto it = lights_.find(key); it != lights_.end()) {
    it->second.used = frame_;
    return it->second.t;
  }
  TextEntry e;
  e.used = frame_;
  const int tw = w + fade, th = h + fade;  // texels, two units each
  if (renderer_ && fade >= 0 && w > 0 && h > 0 && tw <= 4096 && th <= 4096) {
    const LightShade s{0, 0, static_cast<double>(lit), static_cast<double>(fade), colour};
    std::vector<std::uint32_t> px(static_cast<std::size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        const double d = std::hypot(2 * (x + 0.5) - tw, 2 * (y + 0.5) - th);
        const auto a = static_cast<std::uint32_t>(std::lround((colour >> 24) * s.share(d)));
        px[static_cast<std::size_t>(y) * tw + x] = a << 24 | (colour & 0xFFFFFFu);
      }
    if (SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th)) {
      SDL_UpdateTexture(tex, nullptr, px.data(), tw * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      e.t.tex = tex, e.t.w = tw, e.t.h = th;
    }
  }
  return lights_.emplace(key, e).first->second.t;
}

std::size_t SdlResources::ShapedHash::operator()(const ShapedKey& k) const {
  // The quad's numbers by their bits, mixed by a multiply each: every
  // turned particle asks for its placing every frame, and std::hash<double>
  // hashes each number byte by byte. The zeros are one, as == has them.
  std::uint64_t h = PictureHash()(k.pic) ^ k.mod;
  for (double v : k.q) {
    std::uint64_t bits = 0;
    if (v != 0) std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

const SdlResources::Kept* SdlResources::kept_picture(const Texture& from, const SDL_Rect& src, const PmPicture& pic,
                                                     const PlacedQuad& at, std::uint32_t mod, bool texture,
                                                     const SDL_Rect& need) {
  if (!from.tex || !renderer_ || at.w <= 0 || at.h <= 0) return nullptr;
  const Point o = at.q[0];
  const ShapedKey key{{from.tex, src.x, src.y, src.w, src.h},
                      {o.x, o.y, at.q[1].x - o.x, at.q[1].y - o.y, at.q[3].x - o.x, at.q[3].y - o.y},
                      mod};
  auto it = shaped_.find(key);
  if (it == shaped_.end()) {
    if (!shaped_asked_.asked_before(key, frame_)) return nullptr;
    ShapedEntry made;
    made.fits = static_cast<double>(at.w) * at.h <= 1024.0 * 1024.0;
    it = shaped_.emplace(key, std::move(made)).first;
  }
  if (ShapedEntry& e = it->second; e.fits) {
    // What is drawn grows to the box around what was and what is needed
    // (all of it for a texture): what was is moved into it, and at most
    // four strips around it are drawn anew.
    const SDL_Rect want = texture ? SDL_Rect{0, 0, at.w, at.h} : need;
    const int wx0 = std::max(0, want.x), wy0 = std::max(0, want.y);
    const int wx1 = std::min(at.w, want.x + want.w), wy1 = std::min(at.h, want.y + want.h);
    const PmPixels* had = e.k.px.get();
    const int dx0 = e.k.x, dy0 = e.k.y, dx1 = had ? dx0 + had->w : 0, dy1 = had ? dy0 + had->h : 0;
    if (wx0 < wx1 && wy0 < wy1 && (!had || wx0 < dx0 || wy0 < dy0 || wx1 > dx1 || wy1 > dy1)) {
      // Grown, it grows a good way further on the sides it grows, so a
      // picture coming into view a few pixels a frame is moved seldom.
      constexpr int kMore = 64;
      const int nx0 = had ? (wx0 < dx0 ? std::max(0, wx0 - kMore) : dx0) : wx0;
      const int ny0 = had ? (wy0 < dy0 ? std::max(0, wy0 - kMore) : dy0) : wy0;
      const int nx1 = had ? (wx1 > dx1 ? std::min(at.w, wx1 + kMore) : dx1) : wx1;
      const int ny1 = had ? (wy1 > dy1 ? std::min(at.h, wy1 + kMore) : dy1) : wy1;
      auto grown = std::make_shared<PmPixels>(picture_pixels_none(nx1 - nx0, ny1 - ny0));
      if (!had) {
        picture_pixels_part(*grown, nx0, ny0, pic, at, mod, nx0, ny0, nx1, ny1);
      } else {
        for (int y = dy0; y < dy1; ++y) {
          const auto from = static_cast<std::size_t>(y - dy0);
          std::copy_n(had->px.data() + from * static_cast<std::size_t>(had->w), had->w,
                      grown->px.data() + static_cast<std::size_t>(y - ny0) * grown->w + (dx0 - nx0));
          const PmPixels::Span sp = had->shows[from];
          if (sp.first < sp.past) grown->shows[static_cast<std::size_t>(y - ny0)] = {sp.first + dx0 - nx0, sp.past + dx0 - nx0};
        }
        picture_pixels_part(*grown, nx0, ny0, pic, at, mod, nx0, ny0, nx1, dy0);  // above
        picture_pixels_part(*grown, nx0, ny0, pic, at, mod, nx0, dy1, nx1, ny1);  // below
        picture_pixels_part(*grown, nx0, ny0, pic, at, mod, nx0, dy0, dx0, dy1);  // left
        picture_pixels_part(*grown, nx0, ny0, pic, at, mod, dx1, dy0, nx1, dy1);  // right
      }
      e.k.px = std::move(grown);
      e.k.x = nx0, e.k.y = ny0;
    }
  }
  ShapedEntry& e = it->second;
  e.used = frame_;
  if (!e.k.px) return nullptr;
  if (texture && !e.k.t.tex) {
    const PmPixels& p = *e.k.px;
    std::vector<std::uint32_t> straight(p.px.size());
    for (std::size_t i = 0; i < p.px.size(); ++i) straight[i] = unpremultiply(p.px[i]);
    if (SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h)) {
      SDL_UpdateTexture(tex, nullptr, straight.data(), p.w * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      e.k.t.tex = tex, e.k.t.w = p.w, e.k.t.h = p.h;
    }
  }
  return &e.k;
}

const SdlResources::Texture* SdlResources::quarter_turned(const Texture& from, const SDL_Rect& src, int w, int h,
                                                          int flip, SDL_Point& origin) {
  if (!from.tex || !from.pixels || !software_ || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
  const ScaledKey key{from.tex, src.x, src.y, src.w, src.h, w, h, flip};
  auto it = quartered_.find(key);
  if (it == quartered_.end()) {
    TurnedEntry made;
    const QuarterTurn q = quarter_turn(w, h);
    made.origin = q.origin;
    auto px = std::make_shared<TexturePixels>();
    if (turn_scaled_part(*from.pixels, src, w, h, flip, {0, 0, q.tw, q.th}, *px)) {
      made.e.t.pieces = pieces_of(*px);
      made.e.t.w = px->w, made.e.t.h = px->h;
      made.e.t.pixels = std::move(px);
    }
    it = quartered_.emplace(key, std::move(made)).first;
  }
  it->second.e.used = frame_;
  origin = it->second.origin;
  return it->second.e.t.pixels ? &it->second.e.t : nullptr;
}

std::size_t SdlResources::TurnedHash::operator()(const TurnedKey& k) const {
  std::size_t h = std::hash<const void*>()(k.from) ^ std::hash<double>()(k.angle) ^ (k.smooth ? 0x9e3779b9u : 0u);
  for (int v : {k.x, k.y, k.sw, k.sh, k.w, k.h}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

const SdlResources::Texture* SdlResources::turned(const Texture& from, const SDL_Rect& src, int w, int h,
                                                  double angle, bool smooth, SDL_Point& origin, bool texture) {
  if (!from.tex || !renderer_ || w <= 0 || h <= 0 || !std::isfinite(angle)) return nullptr;
  const TurnedKey key{from.tex, src.x, src.y, src.w, src.h, w, h, angle, smooth};
  if (auto it = turned_.find(key); it != turned_.end()) {
    it->second.e.used = frame_;
    origin = it->second.origin;
    Texture& t = it->second.e.t;
    if (texture && !t.tex && t.pixels) t.tex = texture_of(renderer_, *t.pixels);
    return t.tex || (!texture && t.pixels) ? &t : nullptr;
  }
  // A quarter turn unfiltered moves each pixel whole: made by us from the
  // kept pixels, where SDL's software renderer goes through a mask and three
  // blits of every pixel, and so made the first time it is asked for.
  const TexturePixels* kept = from.pixels.get();
  const bool ours = software_ && !smooth && angle == 90 && kept && src.w == w && src.h == h && src.x >= 0 &&
                    src.y >= 0 && src.x + w <= kept->w && src.y + h <= kept->h &&
                    kept->px.size() == static_cast<std::size_t>(kept->w) * static_cast<std::size_t>(kept->h);
  if (!ours) {
    const auto [ask, first] = asked_.try_emplace(key, frame_);
    if (first || ask->second == frame_) return nullptr;
    asked_.erase(ask);
  }
  // The turned box, with room for SDL's rounding on every side.
  const double rad = angle * 3.14159265358979323846 / 180;
  const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
  const int tw = static_cast<int>(std::ceil(w * c + h * s)) + 4, th = static_cast<int>(std::ceil(w * s + h * c)) + 4;
  TurnedEntry made;
  made.e.used = frame_;
  made.origin = {(tw - w) / 2, (th - h) / 2};
  if (ours && tw <= 4096 && th <= 4096) {
    // Where SDL lays it.
    const QuarterTurn q = quarter_turn(w, h);
    const int x0 = q.x0, y0 = q.y0;
    auto px = std::make_shared<TexturePixels>();
    px->w = odd(tw), px->h = th;
    px->px.assign(static_cast<std::size_t>(px->w) * static_cast<std::size_t>(th), 0);
    if (x0 >= 0 && y0 >= 0 && x0 + h <= px->w && y0 + w <= th) {
      // Sixteen rows at a time, so each column goes down as a run of
      // sixteen neighbours in its row.
      const std::ptrdiff_t stride = px->w;
      for (int y1 = 0; y1 < h; y1 += 16) {
        const int y2 = std::min(h, y1 + 16);
        for (int x = 0; x < w; ++x) {
          std::uint32_t* run = px->px.data() + (y0 + x) * stride + x0 + (h - 1);
          const std::uint32_t* column = kept->px.data() + static_cast<std::ptrdiff_t>(src.y) * kept->w + src.x + x;
          for (int y = y1; y < y2; ++y) run[-y] = column[static_cast<std::ptrdiff_t>(y) * kept->w];
        }
      }
      SDL_Texture* tex = texture ? texture_of(renderer_, *px) : nullptr;
      if (tex || !texture) {
        made.e.t.pieces = pieces_of(*px);
        made.e.t.pixels = std::move(px);
        made.e.t.tex = tex, made.e.t.w = tw, made.e.t.h = th;
      }
    }
    auto& stored = turned_.emplace(key, made).first->second;
    origin = stored.origin;
    return stored.e.t.tex || (!texture && stored.e.t.pixels) ? &stored.e.t : nullptr;
  }
  SDL_Texture* target =
      tw <= 4096 && th <= 4096
          ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, odd(tw), th)
          : nullptr;
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (target && SDL_SetRenderTarget(renderer_, target) == 0) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Written as it is, see-through pixels included: blending it later
    // blends what the turned copy would have blended.
    SDL_SetTextureBlendMode(from.tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(from.tex, 255);
    SDL_SetTextureScaleMode(from.tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_FRect dst{static_cast<float>(made.origin.x), static_cast<float>(made.origin.y), static_cast<float>(w),
                        static_cast<float>(h)};
    SDL_RenderCopyExF(renderer_, from.tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
    SDL_SetTextureBlendMode(from.tex, SDL_BLENDMODE_BLEND);
    if (software_) {
      made.e.t.pixels = target_pixels(odd(tw), th);
      if (made.e.t.pixels) made.e.t.pieces = pieces_of(*made.e.t.pixels);
    }
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    made.e.t.tex = target, made.e.t.w = tw, made.e.t.h = th;
  } else if (target) {
    SDL_DestroyTexture(target);
  }
  auto& stored = turned_.emplace(key, made).first->second;
  origin = stored.origin;
  return stored.e.t.tex ? &stored.e.t : nullptr;
}

}  // namespace wb
