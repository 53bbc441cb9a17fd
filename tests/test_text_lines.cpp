// Texts broken into lines: at newlines, and at blanks where a box is given,
// no line starting or ending in the blanks of a break.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "engine/text_lines.h"
#include "engine/utf8.h"
#include "engine/wrapped_text_sdl.h"
#include "tests/software_target.h"

using namespace wb;

namespace {

// Every character 10 pixels wide, blanks too, and so each piece of bytes
// that utf8_unit finds no character in.
int ten_a_character(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += utf8_unit(s, i).length) ++n;
  return 10 * n;
}

std::vector<std::string> lines_of(const std::string& text, int box) {
  std::vector<std::string> out;
  for (const TextLine& l : text_lines(text, box, ten_a_character)) out.push_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

struct Case {
  const char* what;
  std::string text;
  int box;
  std::vector<std::string> lines;
};

TEST(TextLines, BreakAtBlanksNewlinesAndInsideTooLongWords) {
  const std::vector<Case> cases = {
      {"one line fits", "aaa bbb", 70, {"aaa bbb"}},
      {"a line fits without the blank after it", "aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
      {"words go down whole", "aaa bbb ccc", 60, {"aaa", "bbb", "ccc"}},
      {"the blanks of a break are dropped", "aaa  \t bbb", 50, {"aaa", "bbb"}},
      {"blanks that start the text stay", "  aa bb", 50, {"  aa", "bb"}},
      {"blanks ending a line are dropped", "aa  \nbb \r\ncc", 0, {"aa", "bb", "cc"}},
      {"newlines break, empty lines kept", "aa\n\nbb", 0, {"aa", "", "bb"}},
      {"newlines break in a box too", "aa bb\ncc", 100, {"aa bb", "cc"}},
      {"a newline that starts the text", "\naa", 100, {"", "aa"}},
      {"a newline that ends the text starts no line", "aa\n", 100, {"aa"}},
      {"two that end it, one empty line", "aa\n\n", 0, {"aa", ""}},
      {"a word wider than the box is cut", "abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
      {"after a word that fits", "ab cdefghijkl m", 50, {"ab", "cdefg", "hijkl", "m"}},
      {"cut between characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x", 20,
       {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9", "x"}},
      {"a box narrower than a character: one a line", "ab c", 5, {"a", "b", "c"}},
      // Cut where utf8_unit ends a character, for bytes that are none too.
      {"a stray continuation byte is a piece of its own", "\xC3\xA9\x80\xC3\xA9\x80", 20,
       {"\xC3\xA9\x80", "\xC3\xA9\x80"}},
      {"and alone", "\x80\x80\x80", 10, {"\x80", "\x80", "\x80"}},
      {"a character cut short is one piece", "\xE2\x82" "A\xE2\x82" "A", 20, {"\xE2\x82" "A", "\xE2\x82" "A"}},
      {"an overlong form is two", "\xC0\xAF\xC0\xAF", 10, {"\xC0", "\xAF", "\xC0", "\xAF"}},
      {"a surrogate's half is three", "\xED\xA0\x80", 20, {"\xED\xA0", "\x80"}},
      {"four bytes whole", "\xF0\x9F\x90\xA6\xF0\x9F\x90\xA6", 10, {"\xF0\x9F\x90\xA6", "\xF0\x9F\x90\xA6"}},
      {"blanks alone: one empty line", "   ", 20, {""}},
      {"no box: the longest line stays whole", "aaaa bbbb cccc dddd", 0, {"aaaa bbbb cccc dddd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.text, c.box), c.lines) << c.what;
}

// Text a layout or a player wrote can be anything: every line still lies
// inside the text, in order, and a long run is cut in about log n measures.
TEST(TextLines, StayInsideTheTextAndMeasureLittle) {
  std::string text(5000, 'x');
  text += "  \n\xff\x80 y";
  int measured = 0;
  auto counting = [&](std::string_view s) {
    ++measured;
    return ten_a_character(s);
  };
  const std::vector<TextLine> lines = text_lines(text, 1000, counting);
  ASSERT_EQ(lines.size(), 51u);  // 50 lines of 100 x, then the stray bytes and the y
  std::size_t at = 0;
  for (const TextLine& l : lines) {
    EXPECT_LE(at, l.begin);
    EXPECT_LE(l.begin, l.end);
    EXPECT_LE(l.end, text.size());
    at = l.end;
  }
  EXPECT_EQ(text.substr(lines[50].begin, lines[50].end - lines[50].begin), "\xff\x80 y");
  EXPECT_LT(measured, 50 * 20);
}

}  // namespace

// ---------------------------------------------------------------------------
// The lines as the game draws them.

namespace {

struct Band {
  int y0, y1;  // output rows, y1 past the last
  int x0, x1;  // ink columns, x1 past the last
};

struct Drawn {
  std::vector<Band> bands;
  double height = 0, line_height = 0;  // measured: the text's, one line's of the same font
};

// One text drawn by the software renderer over black at `scale` output
// pixels a unit (as a window that size draws it), cut into the bands of
// rows its ink covers.
Drawn drawn_lines(const std::function<void(DisplayObject&)>& dress, const std::string& text, double box,
                              double scale) {
  const int w = static_cast<int>(960 * scale), h = static_cast<int>(640 * scale);
  SoftwareTarget target(w, h);
  std::vector<Uint32> px;
  Drawn out;
  {
    if (scale != 1) SDL_RenderSetLogicalSize(target.ren, 960, 640);
    SdlResources res(target.ren, ".");
    SdlRenderer draw(target.ren, res);
    draw.pixel_scale = scale;
    if (scale == 1) draw.set_surface(target.surf);
    Stage stage;
    stage.resources = &res;
    stage.background = {0, 0, 0, 1};
    auto t = stage.new_text(stage.root(), text, 480, 320, "Freaky Paper Cutouts", 30, box);
    t->fill.color = {1, 1, 1, 1};
    dress(*t);
    out.height = t->height;
    out.line_height = stage.new_text(nullptr, "x", 0, 0, "Freaky Paper Cutouts", 30, box)->height;
    draw.draw(stage);
    SDL_RenderPresent(target.ren);
    px = target.pixels();
  }
  // Lines lie more than a few rows apart; the dot of an i less.
  const int apart = static_cast<int>(4 * scale);
  std::vector<Band>& bands = out.bands;
  for (int y = 0; y < h; ++y) {
    int x0 = w, x1 = 0;
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0) x0 = std::min(x0, x), x1 = x + 1;
    if (x1 == 0) continue;
    if (bands.empty() || y - bands.back().y1 >= apart) bands.push_back({y, y, x0, x1});
    Band& b = bands.back();
    b.y1 = y + 1, b.x0 = std::min(b.x0, x0), b.x1 = std::max(b.x1, x1);
  }
  return out;
}

// Every line of a centred text in a box centres on the box, by its ink; a
// right- or left-aligned line meets the box's edge. Messages as the dialogs
// show them (embossed, 30, a box 480 wide), narrower boxes for more lines,
// an explicit newline, an outline; at one output pixel a unit and drawn
// scaled as a bigger window draws it.
TEST(TextLines, EachDrawnLineSitsWhereItsAlignmentSays) {
  const auto plain = [](DisplayObject&) {};
  const auto embossed = [](DisplayObject& t) {
    // Shadow and highlight both show, one pixel either side: the ink stays centred.
    t.embossed = true;
    t.embossShadow = {1, 0, 0, 1};
    t.embossHighlight = {0, 0, 1, 1};
  };
  const auto outlined = [](DisplayObject& t) {
    t.strokeWidth = 2;
    t.stroke = {0, 1, 0, 1};
  };
  struct Case {
    const char* what;
    std::string text;
    double box;
    std::string align;
    std::function<void(DisplayObject&)> dress;
    std::size_t lines;
  };
  const std::string thanks = "Thanks for playing!  More levels are on their way.";
  const std::string coins = "Collect more coins in the levels, or take the free coins.";
  const std::vector<Case> cases = {
      {"the message", thanks, 480, "center", embossed, 2},
      {"three lines", coins, 330, "center", embossed, 3},
      {"four lines", coins, 210, "center", plain, 4},
      {"an explicit newline", "Not enough coins\n" + coins, 480, "center", embossed, 3},
      {"newlines, no box", "Not enough coins\nCollect more coins", 0, "center", plain, 2},
      {"the unlock question, outlined", "Unlock the Wingdash Chicken for 500 coins?", 480, "center", outlined, 2},
      {"the locked world", "Win the last level of world 1 to open this world.", 480, "center", embossed, 2},
      {"right-aligned", coins, 330, "right", plain, 3},
      {"right-aligned, embossed", thanks, 480, "right", embossed, 2},
      {"left-aligned", coins, 330, "left", plain, 3},
      {"a box far wider than the screen", "Not enough coins\n" + thanks, 16384, "center", embossed, 2},
  };
  for (const double scale : {1.0, 1.5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale));
      const Drawn drawn = drawn_lines(
          [&](DisplayObject& t) {
            t.align = c.align;
            c.dress(t);
          },
          c.text, c.box, scale);
      const std::vector<Band>& bands = drawn.bands;
      ASSERT_EQ(bands.size(), c.lines);
      // The lines a line apart, as SDL_ttf spaces them; the ink inside the
      // measured height, but for what an outline or emboss adds around it.
      EXPECT_DOUBLE_EQ(drawn.height, static_cast<double>(c.lines) * drawn.line_height);
      const double reach = 2;
      EXPECT_GE(bands.front().y0 / scale, 320 - drawn.height / 2 - reach);
      EXPECT_LE(bands.back().y1 / scale, 320 + drawn.height / 2 + reach);
      // Drawn scaled, a picture lands to an output pixel (a text of one line
      // too); a glyph's side bearing leaves an edge's ink a little inside.
      const double centred = 1 + (scale == 1 ? 0 : 1 / scale), edge = 3;
      for (std::size_t i = 0; i < bands.size(); ++i) {
        const double left = bands[i].x0 / scale, right = bands[i].x1 / scale;
        if (c.align == "center")
          EXPECT_NEAR((left + right) / 2, 480, centred) << "line " << i + 1 << " ink " << left << " to " << right;
        else if (c.align == "right")
          EXPECT_NEAR(right, 480 + c.box / 2, edge) << "line " << i + 1 << " ink ends at " << right;
        else
          EXPECT_NEAR(left, 480 - c.box / 2, edge) << "line " << i + 1 << " ink starts at " << left;
      }
    }
  }
}

// Apart from where the lines go, the picture is SDL_ttf's: a text of one
// line in a box, and left-aligned lines SDL_ttf breaks where we do, come out
// bit for bit as its wrapped drawing makes them (their place, the line skip,
// the block's size, how glyphs reaching past a line join the next, a word
// too long for the box).
TEST(TextLines, PicturesAreSdlTtfsOwnWhereItPlacesTheLinesRight) {
  SdlResources res(nullptr, ".");
  struct Case {
    const char* what;
    const char* text;
    int box;
    int sdl;  // TTF_WRAPPED_ALIGN_...
    const char* align;
  };
  const Case cases[] = {
      {"one line centred", "Not enough coins", 480, TTF_WRAPPED_ALIGN_CENTER, "center"},
      {"one line centred, an odd pixel over", "Wingbeat", 300, TTF_WRAPPED_ALIGN_CENTER, "center"},
      {"one line right", "Level Up", 301, TTF_WRAPPED_ALIGN_RIGHT, "right"},
      {"one line left", "Top Level", 400, TTF_WRAPPED_ALIGN_LEFT, "left"},
      {"a word cut to the box", "Wingbeat", 60, TTF_WRAPPED_ALIGN_CENTER, "center"},
      {"lines at newlines", "Hello \xC3\x84\xC3\x96\xC3\x9C\ng y j\n\n\xC3\x89\xC3\xA9 q", 2000, TTF_WRAPPED_ALIGN_LEFT,
       "left"},
      {"no box", "\xC3\x85gy\n\xC3\x89pq", 0, TTF_WRAPPED_ALIGN_LEFT, "left"},
  };
  for (const char* name : {"Freaky Paper Cutouts", "native.systemFont"}) {
    TTF_Font* font = TTF_OpenFont(res.font_file(name).c_str(), 30);
    ASSERT_NE(font, nullptr) << name;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      TTF_SetFontWrappedAlign(font, c.sdl);
      SDL_Surface* theirs = TTF_RenderUTF8_Blended_Wrapped(font, c.text, SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(c.box));
      const WrappedText made = render_wrapped_text(font, c.text, c.box, c.align);
      SDL_Surface* ours = made.picture;
      ASSERT_NE(theirs, nullptr);
      ASSERT_NE(ours, nullptr);
      ASSERT_EQ(ours->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
      // Without a box SDL_ttf counts a newline's glyph in a line's width, so
      // its picture may be wider: the columns both have must match.
      if (c.box > 0) {
        EXPECT_EQ(made.width, theirs->w);
      }
      ASSERT_EQ(ours->h, theirs->h);
      // Ours holds the block's columns from `left` that its lines cover;
      // theirs is see-through white on either side of them.
      EXPECT_GE(made.left, 0);
      EXPECT_LE(made.left + ours->w, made.width);
      int differ = 0;
      for (int y = 0; y < ours->h; ++y)
        for (int x = 0; x < std::min(made.width, theirs->w); ++x) {
          const auto at = [&](SDL_Surface* s, int sx) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[sx];
          };
          const int ox = x - made.left;
          differ += (ox >= 0 && ox < ours->w ? at(ours, ox) : 0x00FFFFFFu) != at(theirs, x);
        }
      EXPECT_EQ(differ, 0);
      SDL_FreeSurface(theirs);
      SDL_FreeSurface(ours);
    }
    TTF_CloseFont(font);
  }
}

// A text made once is kept by what it was made from: the same text with
// and without a box, even one narrower than a pixel, and in boxes that
// round alike or not, are pictures of their own.
TEST(TextLines, MadeTextsAreKeptApartByTheirBox) {
  SoftwareTarget target;
  SdlResources res(target.ren, ".");
  const std::string font = "Freaky Paper Cutouts";
  const int one_line = res.text("ab", font, 30, 0, "center").h;
  ASSERT_GT(one_line, 0);
  EXPECT_EQ(res.text("ab", font, 30, 0.3, "center").h, 2 * one_line) << "a box under a pixel wraps each character";
  EXPECT_EQ(res.text("ab", font, 30, 0, "center").h, one_line);
  EXPECT_EQ(res.text("ab", font, 30, 100.4, "right").block_w, 100);
  EXPECT_EQ(res.text("ab", font, 30, 100.6, "right").block_w, 101);
  EXPECT_EQ(res.text("ab", font, 30, 1e30, "center").block_w, 16384) << "no block wider than a renderer takes";
  // The picture is its lines' only: the box around them costs nothing.
  const SdlResources::Texture& wide = res.text("ab\ncd", font, 30, 16384, "right");
  EXPECT_EQ(wide.w, res.text("ab\ncd", font, 30, 0, "right").w);
  EXPECT_EQ(wide.block_x + wide.w, 16384);
  double w = 0, h = 0;
  res.text_size("ab\ncd", font, 30, 16384, w, h);
  EXPECT_EQ(w, 16384) << "measured as wide as its box";
}

}  // namespace
