/*
 * Turns arbitrary bytes into short printable text by walking them one UTF-8 unit at a time. A long
 * text is first cut at a character boundary, then malformed bytes and control characters are
 * written as hex escapes. The quoting and parser-message forms build on that walk, and no state is
 * kept between calls.
 */
#include "engine/shown_text.h"

#include "engine/utf8.h"

namespace wb {

namespace {

// The bytes of one character, or the one byte of none, from text[i].
std::size_t unit_at(std::string_view text, std::size_t i, char32_t& code, bool& whole) {
  const Utf8Unit u = utf8_unit(text, i);
  code = u.code;
  whole = u.whole;
  // A malformed unit counts as one byte, so the callers' loops keep moving and the next byte may
  // start a character.
  return whole ? u.length : 1;
}

void escape_byte(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

std::size_t character_cut(std::string_view text, std::size_t n) {
  if (n >= text.size()) return text.size();
  std::size_t end = 0;
  char32_t code = 0;
  bool whole = false;
  while (end < text.size()) {
    const std::size_t len = unit_at(text, end, code, whole);
    // With "aé" (three bytes) and n = 2, 'a' fits but é would end at 3, so the cut falls at 1.
    if (end + len > n) break;
    end += len;
  }
  return end;
}

std::string shown_text(std::string_view text, TextCut cut) {
  const bool cut_short = text.size() > cut.longest;
  // The limits count source bytes; escapes written later can make the result longer.
  if (cut_short) text = text.substr(0, character_cut(text, cut.kept));
  std::string out;
  out.reserve(text.size() + 3);
  char32_t code = 0;
  bool whole = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = unit_at(text, i, code, whole);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (!whole || control) {
      for (std::size_t k = 0; k < len; ++k) escape_byte(out, static_cast<unsigned char>(text[i + k]));
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  if (cut_short) out += "...";
  return out;
}

std::string quoted_text(std::string_view text, TextCut cut) {
  std::string out = "\"";
  for (char c : shown_text(text, cut)) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string shown_parse_message(std::string_view what) {
  static constexpr std::string_view kLastRead = "; last read: '", kExpected = "'; expected ";
  constexpr std::size_t kLongestExpected = std::string_view("'[', '{', or a literal").size();
  const auto at = what.find(kLastRead);
  if (at == std::string_view::npos || what.back() != '\'') return shown_text(what, kPathCut);
  const auto from = at + kLastRead.size();
  auto to = what.size() - 1;
  if (const auto e = what.rfind(kExpected);
      e != std::string_view::npos && e >= from && what.size() - e - kExpected.size() <= kLongestExpected)
    to = e;
  // Happens when the opening quote is also the message's last character, so there is no token to
  // cut out.
  if (to < from) return shown_text(what, kPathCut);
  return std::string(what.substr(0, from)) + shown_text(what.substr(from, to - from)) + std::string(what.substr(to));
}

}  // namespace wb
