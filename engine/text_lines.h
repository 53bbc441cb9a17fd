// A text broken into the lines it is drawn in: at its newlines, and where a
// box is given, at the blanks before a word that would reach past it. The
// blanks at a break belong to neither line, and no line ends in a blank, so
// a centred or right-aligned line is placed by the ink it shows. (SDL_ttf 2
// keeps the blank at each break in the line it centres, so its first lines
// sit left of the middle.)
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace wb {

// One line: the bytes [begin, end) of the text.
struct TextLine {
  std::size_t begin = 0, end = 0;
  bool operator==(const TextLine&) const = default;
};

// `width` gives the pixels a piece of the text is drawn in. With
// `box_width` > 0 a line takes as many words as fit that wide; a word wider
// than the box alone is cut between characters, as many on a line as fit
// (at least one). Blanks (space, tab, carriage return) that start a
// paragraph stay; those at a break or a line's end are left out. A newline
// ending the text starts no line of its own, as SDL_ttf has it.
std::vector<TextLine> text_lines(std::string_view text, int box_width,
                                 const std::function<int(std::string_view)>& width);

}  // namespace wb
