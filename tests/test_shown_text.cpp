// Text from outside the game as a message shows it: short, cut between
// characters, with no byte a terminal acts on and nothing but UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "engine/shown_text.h"

namespace wb {
namespace {

std::string x(std::size_t n) { return std::string(n, 'x'); }
std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
const std::string kTail(100, 'y');  // makes a text long enough to be cut

TEST(ShownText, CutsBetweenCharactersAndEscapesWhatATerminalWouldActOn) {
  struct Case {
    const char* what;
    std::string text, shown;
    TextCut cut = kWordCut;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"plain", "Level Template", "Level Template"},
      {"a character of two bytes, another script", "Caf\xc3\xa9 \xe6\x97\xa5", "Caf\xc3\xa9 \xe6\x97\xa5"},
      {"40 bytes show whole", x(40), x(40)},
      {"41 bytes show their first 37", x(41), x(37) + "..."},
      {"100,000 bytes too", x(100000), x(37) + "..."},
      // The cut falls at byte 37: a character ending by it stays, one across it goes whole.
      {"a two-byte character ending at the cut", x(35) + "\xc3\xa9" + kTail, x(35) + "\xc3\xa9..."},
      {"a two-byte character across the cut", x(36) + "\xc3\xa9" + kTail, x(36) + "..."},
      {"a three-byte character ending at the cut", x(34) + "\xe2\x82\xac" + kTail, x(34) + "\xe2\x82\xac..."},
      {"a three-byte character across the cut", x(35) + "\xe2\x82\xac" + kTail, x(35) + "..."},
      {"its last byte just past the cut", x(36) + "\xe2\x82\xac" + kTail, x(36) + "..."},
      {"a four-byte character ending at the cut", x(33) + "\xf0\x9f\x98\x80" + kTail, x(33) + "\xf0\x9f\x98\x80..."},
      {"a four-byte character across the cut", x(34) + "\xf0\x9f\x98\x80" + kTail, x(34) + "..."},
      {"two-byte characters only: 18 of them make 36 bytes", times("\xc3\xa9", 30), times("\xc3\xa9", 18) + "..."},
      {"escape sequences and a bell", "\x1b[31mred\x1b[0m\a", "\\x1b[31mred\\x1b[0m\\x07"},
      {"a line break, a tab, a nul", std::string("a\nb\tc\0d", 7), "a\\x0ab\\x09c\\x00d"},
      {"DEL and a C1 control (the one-byte CSI)", "\x7f\xc2\x9b" "2J", "\\x7f\\xc2\\x9b2J"},
      {"a backslash stays as it is", "..\\Outside", "..\\Outside"},
      {"bytes that are no UTF-8", "\xff\xfe tap", "\\xff\\xfe tap"},
      {"a lead byte with nothing after it", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"a lead byte before plain text", "\xc3x", "\\xc3x"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"half of a surrogate pair", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      // Counted by the bytes given: 37 of them, however long they are shown.
      {"stray continuation bytes, cut one by one", std::string(50, '\x80'), times("\\x80", 37) + "..."},
      {"a control byte just before the cut", x(36) + "\x1b" + kTail, x(36) + "\\x1b..."},
      {"a cut of the caller's own", x(61), x(60) + "...", TextCut{60, 60}},
      {"a path of 256 bytes shows whole", x(256), x(256), kPathCut},
      {"a longer path its first 253", x(257), x(253) + "...", kPathCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = shown_text(c.text, c.cut);
    EXPECT_EQ(shown, c.shown);
    for (char ch : shown) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << int(ch);
  }
}

TEST(ShownText, CharacterCutEndsBetweenCharacters) {
  const std::string e = "\xc3\xa9";  // é
  struct Case {
    std::string text;
    std::size_t n, cut;
  } cases[] = {
      {"", 5, 0}, {"abc", 5, 3}, {"abc", 0, 0}, {e + e, 3, 2}, {e + e, 1, 0}, {e + e, 4, 4},
      {"a\x80\x80", 2, 2},  // a byte no character holds counts alone
  };
  for (const Case& c : cases) EXPECT_EQ(character_cut(c.text, c.n), c.cut) << c.text << " at " << c.n;
}

// In quotes, a quote of the text's own is escaped, so the quoted text ends
// where its closing quote stands.
TEST(ShownText, QuotedTextEscapesItsQuotes) {
  EXPECT_EQ(quoted_text(""), "\"\"");
  EXPECT_EQ(quoted_text("say \"hi\" \x1b"), "\"say \\\"hi\\\" \\x1b\"");
  EXPECT_EQ(quoted_text(x(36) + "\"" + kTail), "\"" + x(36) + "\\\"...\"");
}

// The parser's token is the outside text in its message: only it is cut and
// escaped, what the parser says around it stays as it wrote it.
TEST(ShownText, ParserMessagesShowTheirTokenShort) {
  const std::string head = "parse error at line 1, column 9: syntax error while parsing value - invalid literal; last read: '";
  struct Case {
    const char* what;
    std::string message, shown;
  } cases[] = {
      {"a short token", head + "\"a\" x'", head + "\"a\" x'"},
      {"a long token", head + x(100000) + "'", head + x(37) + "...'"},
      {"what it expected stays", head + x(100) + "'; expected ':'", head + x(37) + "...'; expected ':'"},
      {"bytes of the token escaped", head + "\xff\x7f'", head + "\\xff\\x7f'"},
      {"no token", "syntax error - unexpected end of input; expected '[', '{', or a literal",
       "syntax error - unexpected end of input; expected '[', '{', or a literal"},
      {"a message of another form, cut all the same", x(1000), x(253) + "..."},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_parse_message(c.message), c.shown);
  }
}

}  // namespace
}  // namespace wb
