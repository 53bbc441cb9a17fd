#include "engine/wrapped_text_sdl.h"

#include <algorithm>
#include <functional>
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

int piece_width(TTF_Font* font, std::string_view piece) {
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, std::string(piece).c_str(), &w, &h) == 0 ? w : 0;
}

// The lines and the block's size; no lines for a text SDL_ttf sizes as
// nothing. `widest` gives the widest line's pixels, asked only where the
// block's width depends on it.
struct Block {
  std::vector<TextLine> lines;
  int w = 0, h = 0;
};

Block block_of(TTF_Font* font, const std::string& text, int box_width, const std::string& align,
               const std::function<int(const std::vector<TextLine>&)>& widest) {
  Block b;
  if (!font || text.empty()) return b;
  // The block's height and whether it is anything at all, as SDL_ttf has them.
  int text_w = 0, text_h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &text_w, &text_h) != 0 || text_w <= 0) return b;
  b.lines = text_lines(text, box_width, [font](std::string_view piece) { return piece_width(font, piece); });
  const bool left = align == "left";
  if (box_width > 0 && !(b.lines.size() == 1 && left))
    b.w = box_width;
  else if (box_width > 0)
    b.w = std::min(box_width, std::max(1, widest(b.lines)));
  else
    b.w = std::max(1, widest(b.lines));
  const int skip = TTF_FontLineSkip(font);
  b.h = std::max(text_h, skip) + skip * static_cast<int>(b.lines.size() - 1);
  return b;
}

}  // namespace

bool wrapped_text_size(TTF_Font* font, const std::string& text, int box_width, const std::string& align, int& w,
                       int& h) {
  // A line's picture is as wide as SDL_ttf sizes it.
  const Block b = block_of(font, text, box_width, align, [&](const std::vector<TextLine>& lines) {
    int widest = 0;
    for (const TextLine& l : lines)
      if (l.end > l.begin)
        widest = std::max(widest, piece_width(font, std::string_view(text).substr(l.begin, l.end - l.begin)));
    return widest;
  });
  w = b.w, h = b.h;
  return !b.lines.empty();
}

WrappedText render_wrapped_text(TTF_Font* font, const std::string& text, int box_width, const std::string& align) {
  std::vector<Surface> drawn;
  const Block b = block_of(font, text, box_width, align, [&](const std::vector<TextLine>& lines) {
    drawn.reserve(lines.size());
    int widest = 0;
    for (const TextLine& l : lines) {
      drawn.push_back(line_picture(font, std::string_view(text).substr(l.begin, l.end - l.begin)));
      if (drawn.back()) widest = std::max(widest, drawn.back()->w);
    }
    return widest;
  });
  if (b.lines.empty()) return {};
  // Where the block's width did not need them, the lines are drawn now.
  if (drawn.empty())
    for (const TextLine& l : b.lines)
      drawn.push_back(line_picture(font, std::string_view(text).substr(l.begin, l.end - l.begin)));
  const bool left = align == "left", right = align == "right";
  const int w = b.w, h = b.h;
  const int skip = TTF_FontLineSkip(font);
  // Where each line lies in the block, and the columns they cover together.
  // Centred as SDL_ttf centres: an odd pixel left over goes to the left.
  std::vector<int> at(drawn.size());
  int x0 = w, x1 = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const SDL_Surface* line = drawn[i].get();
    if (!line) continue;
    at[i] = std::max(0, right ? w - line->w : left ? 0 : (w - line->w + 1) / 2);
    x0 = std::min(x0, at[i]), x1 = std::max(x1, std::min(w, at[i] + line->w));
  }
  if (x1 <= x0) x0 = 0, x1 = 1;
  const int pw = x1 - x0;
  Surface out(SDL_CreateRGBSurfaceWithFormat(0, pw, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out || SDL_LockSurface(out.get()) != 0) return {};
  // White everywhere, see-through where no line covers, as SDL_ttf starts its
  // pictures; each line's coverage joins in as SDL_ttf joins its glyphs'.
  constexpr Uint32 kClear = 0x00FFFFFF;
  auto* px = static_cast<Uint8*>(out->pixels);
  for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<Uint32*>(px + y * out->pitch), pw, kClear);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SDL_Surface* line = drawn[i].get();
    if (!line || SDL_LockSurface(line) != 0) continue;
    const int y0 = static_cast<int>(i) * skip;
    const int cols = std::min(line->w, x1 - at[i]), rows = std::min(line->h, h - y0);
    for (int y = 0; y < rows; ++y) {
      const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line->pixels) + y * line->pitch);
      auto* to = reinterpret_cast<Uint32*>(px + (y0 + y) * out->pitch) + (at[i] - x0);
      for (int x = 0; x < cols; ++x) to[x] |= from[x];
    }
    SDL_UnlockSurface(line);
  }
  SDL_UnlockSurface(out.get());
  return {out.release(), x0, w};
}

}  // namespace wb
