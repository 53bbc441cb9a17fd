#include "engine/text_lines.h"

#include "engine/utf8.h"

namespace wb {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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
  std::vector<std::size_t> ends;  // where the characters of a word cut up end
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
          // Not one word fits: as many of its characters as do, at least
          // one, cut where utf8_unit says a character (or a stray piece of
          // one) ends. A blank is never part of one, so the word's end is
          // such a place.
          const std::size_t word = word_end(text, at, stop);
          if (!fits(at, word)) {
            ends.clear();
            for (std::size_t i = at; i < word;) ends.push_back(i += utf8_unit(text, i).length);
            // ends[lo] fits (or is the least a line takes), ends[hi] does not.
            std::size_t lo = 0, hi = ends.size() - 1;
            while (hi - lo > 1) {
              const std::size_t mid = lo + (hi - lo) / 2;
              if (fits(at, ends[mid]))
                lo = mid;
              else
                hi = mid;
            }
            end = ends[lo];
          } else {
            end = word;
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
