// Texts broken into lines: at newlines, and at blanks where a box is given,
// no line starting or ending in the blanks of a break.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_lines.h"

using namespace wb;

namespace {

// Every character 10 pixels wide, blanks too.
int ten_a_character(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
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
