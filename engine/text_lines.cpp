#include "engine/text_lines.h"

namespace wb {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The byte after the character that starts at `i` (a stray byte counts alone).
std::size_t next_char(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

std::size_t skip_blanks(std::string_view s, std::size_t i, std::size_t end) {
  while (i < end && blank(s[i])) ++i;
  return i;
}

std::size_t trim_blanks(std::string_view s, std::size_t begin, std::size_t end) {
  while (end > begin && blank(s[end - 1])) --end;
  return end;
}

// The end of the next word after `i`, the blanks before it included.
std::size_t word_end(std::string_view s, std::size_t i, std::size_t end) {
  i = skip_blanks(s, i, end);
  while (i < end && !blank(s[i])) ++i;
  return i;
}

}  // namespace

std::vector<TextLine> text_lines(std::string_view text, int box_width,
                                 const std::function<int(std::string_view)>& width) {
  std::vector<TextLine> lines;
  auto fits = [&](std::size_t b, std::size_t e) { return width(text.substr(b, e - b)) <= box_width; };
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
    if (box_width <= 0) {
      lines.push_back({start, trim_blanks(text, start, stop)});
    } else {
      std::size_t at = start;
      bool first = true;
      while (first || at < stop) {
        std::size_t end = at;
        // Word by word while the line, without its last blanks, fits.
        while (end < stop) {
          const std::size_t more = word_end(text, end, stop);
          if (more == end || !fits(at, more)) break;
          end = more;
        }
        if (end == at && at < stop && word_end(text, at, stop) > at) {
          // Not one word fits: as many of its characters as do, at least one.
          std::size_t lo = next_char(text, at), hi = word_end(text, at, stop);
          if (!fits(at, hi)) {
            // lo fits (or is the least a line takes), hi does not.
            while (next_char(text, lo) < hi) {
              std::size_t mid = lo + (hi - lo) / 2;
              while (mid > lo && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80) --mid;
              if (mid == lo) mid = next_char(text, lo);
              if (mid >= hi) break;
              if (fits(at, mid))
                lo = mid;
              else
                hi = mid;
            }
            end = lo;
          } else {
            end = hi;
          }
        }
        lines.push_back({at, trim_blanks(text, at, end)});
        at = skip_blanks(text, end, stop);
        first = false;
      }
    }
    if (nl == std::string_view::npos || nl + 1 == text.size()) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace wb
