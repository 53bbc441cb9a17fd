// The one rule of well-formed UTF-8 that the messages, the save's reader and
// the keyboard keep, a character at a time: what starts at a byte, how long
// it is, and how far a broken one reaches before the byte that breaks it.
#include <gtest/gtest.h>

#include <string>

#include "engine/utf8.h"

namespace wb {
namespace {

TEST(Utf8, EachByteStartsAWholeCharacterOrTheLongestStartOfOne) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t length;
    bool whole;
    char32_t code;
  };
  const Case cases[] = {
      {"a plain byte", "A", 1, true, U'A'},
      {"a nul", std::string("\0x", 2), 1, true, 0},
      {"two bytes", "\xc3\xa9", 2, true, U'\u00e9'},
      {"three bytes", "\xe2\x82\xac", 3, true, U'\u20ac'},
      {"the last before the surrogates", "\xed\x9f\xbf", 3, true, U'\ud7ff'},
      {"four bytes", "\xf0\x9f\x98\x80", 4, true, U'\U0001f600'},
      {"the last code point", "\xf4\x8f\xbf\xbf", 4, true, U'\U0010ffff'},
      {"a stray continuation byte", "\x80", 1, false, 0},
      {"an overlong lead", "\xc1\xbf", 1, false, 0},
      {"an overlong three bytes", "\xe0\x80\x80", 1, false, 0},
      {"an overlong four bytes", "\xf0\x8f\xbf\xbf", 1, false, 0},
      {"half of a surrogate pair", "\xed\xa0\x80", 1, false, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 1, false, 0},
      {"no lead at all", "\xf5\x80\x80\x80", 1, false, 0},
      {"cut short by the end", "\xe2\x82", 2, false, 0},
      {"cut short by a plain byte", "\xf0\x9f\x98x", 3, false, 0},
      {"cut short by a lead", "\xe2\xc3\xa9", 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Utf8Unit u = utf8_unit(c.text, 0);
    EXPECT_EQ(u.length, c.length);
    EXPECT_EQ(u.whole, c.whole);
    EXPECT_EQ(u.code, c.code);
  }
  // Read from inside a text, as the readers step through it.
  EXPECT_EQ(utf8_unit("Caf\xc3\xa9", 3).length, 2u);
  EXPECT_EQ(utf8_length("Caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"), 8u);
}

}  // namespace
}  // namespace wb
