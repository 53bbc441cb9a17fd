#include "engine/wrapped_text_sdl.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/text_lines.h"

namespace wb {

namespace {

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// The line as TTF_RenderUTF8_Blended draws it, ARGB8888; null for nothing drawn.
Surface line_picture(TTF_Font* font, std::string_view line) {
  if (line.empty()) return nullptr;
  Surface s(TTF_RenderUTF8_Blended(font, std::string(line).c_str(), SDL_Color{255, 255, 255, 255}));
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888)
    s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  return s;
}

}  // namespace

SDL_Surface* render_wrapped_text(TTF_Font* font, const std::string& text, int box_width, const std::string& align) {
  if (!font || text.empty()) return nullptr;
  // The block's height and whether it is anything at all, as SDL_ttf has them.
  int text_w = 0, text_h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &text_w, &text_h) != 0 || text_w <= 0) return nullptr;
  const auto width = [font](std::string_view piece) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, std::string(piece).c_str(), &w, &h) == 0 ? w : 0;
  };
  const std::vector<TextLine> lines = text_lines(text, box_width, width);
  std::vector<Surface> drawn;
  drawn.reserve(lines.size());
  int widest = 0;
  for (const TextLine& l : lines) {
    drawn.push_back(line_picture(font, std::string_view(text).substr(l.begin, l.end - l.begin)));
    if (drawn.back()) widest = std::max(widest, drawn.back()->w);
  }
  const bool left = align == "left", right = align == "right";
  int w = std::max(1, widest);
  if (box_width > 0) w = lines.size() == 1 && left ? std::min(box_width, w) : box_width;
  const int skip = TTF_FontLineSkip(font);
  const int h = std::max(text_h, skip) + skip * static_cast<int>(lines.size() - 1);
  Surface out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out || SDL_LockSurface(out.get()) != 0) return nullptr;
  // White everywhere, see-through where no line covers, as SDL_ttf starts its
  // pictures; each line's coverage joins in as SDL_ttf joins its glyphs'.
  constexpr Uint32 kClear = 0x00FFFFFF;
  auto* px = static_cast<Uint8*>(out->pixels);
  for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<Uint32*>(px + y * out->pitch), w, kClear);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SDL_Surface* line = drawn[i].get();
    if (!line || SDL_LockSurface(line) != 0) continue;
    // Centred as SDL_ttf centres: an odd pixel left over goes to the left.
    const int x0 = std::max(0, right ? w - line->w : left ? 0 : (w - line->w + 1) / 2);
    const int y0 = static_cast<int>(i) * skip;
    const int cols = std::min(line->w, w - x0), rows = std::min(line->h, h - y0);
    for (int y = 0; y < rows; ++y) {
      const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line->pixels) + y * line->pitch);
      auto* to = reinterpret_cast<Uint32*>(px + (y0 + y) * out->pitch) + x0;
      for (int x = 0; x < cols; ++x) to[x] |= from[x];
    }
    SDL_UnlockSurface(line);
  }
  SDL_UnlockSurface(out.get());
  return out.release();
}

}  // namespace wb
