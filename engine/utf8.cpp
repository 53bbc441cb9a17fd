/*
 * Reads UTF-8 by sorting the lead byte into a length class and checking each byte that follows;
 * the prefix cut walks these units, while the character count looks at bit patterns alone.
 */
#include "engine/utf8.h"

#include <algorithm>

namespace wb {

Utf8Unit utf8_unit(std::string_view text, std::size_t i) {
  // Past the end this gives 0, which no continuation range admits, so a character cut short by the
  // end of the text comes back not whole.
  const auto b = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned lead = b(i);
  if (lead < 0x80) return {1, true, lead};
  // The second byte's range narrows where the lead alone would allow an
  // overlong form, a surrogate or a code point past U+10FFFF.
  unsigned lo = 0x80, hi = 0xBF;
  std::size_t n;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, code = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, code = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {1, false, 0};
  }
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned c = b(i + k);
    // The refused byte is left out of the length and starts the next unit: E2 82 41 gives a broken
    // unit of 2, then "A".
    if (c < (k == 1 ? lo : 0x80u) || c > (k == 1 ? hi : 0xBFu)) return {k, false, 0};
    code = code << 6 | (c & 0x3F);
  }
  return {n, true, code};
}

std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::size_t utf8_prefix(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; seen < n && i < text.size(); ++seen) i += utf8_unit(text, i).length;
  return std::min(i, text.size());
}

}  // namespace wb
