// Text from outside the game (a file's, an argument's, an environment
// variable's) as a message shows it: short, UTF-8, and with nothing in it a
// terminal would act on. Every message that quotes such text goes through
// here, so a 100,000-byte name costs a line, not 100 KB, and an escape
// sequence in a layout name cannot recolour or move the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wb {

// How much a message shows: all of a text of at most `longest` bytes, else
// its first `kept` bytes (fewer rather than cut a character in two) and "...".
struct TextCut {
  std::size_t longest, kept;
};
inline constexpr TextCut kWordCut{40, 37};    // a name, a key, a value, a word
inline constexpr TextCut kPathCut{256, 253};  // a file or folder someone named

// `text` cut as `cut` says, then written out: each well-formed UTF-8
// character stays as it is, except the control characters (below 0x20, 0x7f
// and U+0080...U+009F), whose bytes are written \xNN in lower case, as is
// each byte that is not part of a well-formed character (a stray
// continuation byte, an overlong form, half of a surrogate pair). A
// backslash stays as it is, so a name with one (a path written for Windows)
// reads as it was typed.
std::string shown_text(std::string_view text, TextCut cut = kWordCut);
// The same in double quotes, a quote of its own written \".
std::string quoted_text(std::string_view text, TextCut cut = kWordCut);

// The length of the longest start of `text` of at most `n` bytes that does
// not end inside a character (a byte that is no part of one counts alone).
std::size_t character_cut(std::string_view text, std::size_t n);

// A JSON parser's message as a message shows it. The parser quotes the token
// it stopped in, which can be the rest of the file ("...; last read:
// 'TOKEN'", at times then "; expected ':'" or another short name of what it
// wanted): the token is shown as shown_text() shows it and the rest kept as
// the parser wrote it. A message of any other form is shown whole up to
// kPathCut, as shown_text() shows it.
std::string shown_parse_message(std::string_view what);

}  // namespace wb
