// A text of several lines, or one in a box, drawn white by SDL_ttf a line at
// a time into one picture. The lines are ours (engine/text_lines.h), so each
// is placed by its own ink: SDL_ttf 2's wrapped drawing counts the blank at
// a break in the width it centres or right-aligns.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <string>

namespace wb {

// The block as SDL_ttf's wrapped drawing sizes it: `box_width` pixels wide
// (as wide as its widest line without a box, as its one line when that is
// left-aligned and narrower), its lines the font's line skip apart; each line
// drawn as TTF_RenderUTF8_Blended draws it and placed "left", "right" or
// (any other `align`) centred. Its picture holds only the columns its lines
// cover, `left` columns into the block `width` wide: a box far wider than
// its lines costs nothing. Null for a text SDL_ttf sizes as nothing, or when
// a picture cannot be made.
struct WrappedText {
  SDL_Surface* picture = nullptr;  // the caller frees it
  int left = 0, width = 0;
};
WrappedText render_wrapped_text(TTF_Font* font, const std::string& text, int box_width, const std::string& align);

// The block's size as render_wrapped_text makes it, with no picture made;
// false (and 0 by 0) for a text SDL_ttf sizes as nothing.
bool wrapped_text_size(TTF_Font* font, const std::string& text, int box_width, const std::string& align, int& w,
                       int& h);

}  // namespace wb
