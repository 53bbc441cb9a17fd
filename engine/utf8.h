// UTF-8 read a character at a time, by the one rule of what is well formed
// that the game's messages, the save's reader and the keyboard all keep: no
// overlong forms, no halves of surrogate pairs, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace wb {

struct Utf8Unit {
  std::size_t length;  // bytes, at least 1
  bool whole;          // a well-formed character
  char32_t code;       // its code point when whole, else 0
};

// What starts at text[i]: a well-formed character, whole, with its length
// and code point; else the longest start of one found there (the byte alone
// where it starts none), not whole. Past the end, a NUL of one byte.
Utf8Unit utf8_unit(std::string_view text, std::size_t i);

// The characters of a well-formed UTF-8 text: its bytes that are not
// continuation bytes.
std::size_t utf8_length(std::string_view text);

// Where to cut `text` to its first `n` characters: the bytes they take (the
// whole text when it holds no more). Each unit utf8_unit() reads counts
// one, a piece that is no character too, as a reader writing U+FFFD for
// it would count it.
std::size_t utf8_prefix(std::string_view text, std::size_t n);

}  // namespace wb
