// The on-screen keyboard over its real layout, pressed by touches and by the
// focus cursor or typed on a real keyboard: the case of the captions, the
// length limit, the characters typed text may enter, accepting and
// cancelling, and text that is not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "screen_test_options.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/utf8.h"
#include "flow/game.h"
#include "screens/frontend.h"
#include "screens/keyboard.h"

namespace wb {
namespace {

using testing_options::engine_options;
using testing_options::game_options;

// Drives the on-screen keyboard of a started game with touches, cursor keys and injected text, and
// checks the text it holds, its captions and what it hands back. open() shows the keyboard and
// routes accepted text into `accepted`, while `touches_behind` counts touches that got past it.
// press() finds a control in the live layout and sends a touch pair through the engine, so layout,
// hit testing and key handling are exercised together. Closing is a fade, so a test that needs the
// keyboard gone must run frames after accepting or cancelling.
class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "began") ++touches_behind;
      return false;
    });
  }

  Keyboard& kb() { return *frontend->keyboard; }

  // The ASSERT in here returns from open() alone, not from the calling test, so a test whose
  // keyboard failed to open carries on after the reported failure.
  void open(const std::string& value = "", const std::string& label = "Name") {
    KeyboardOptions o;
    o.label = label;
    o.value = value;
    // Appending rather than assigning makes a second hand-back visible as a second entry.
    o.on_accept = [this](const std::string& t) { accepted.push_back(t); };
    kb().show(o);
    ASSERT_TRUE(kb().is_open());
  }
  // Valid only while the keyboard is open: after the fade-out layout() is empty, and there is
  // nothing left to search.
  ObjectRef obj(const std::string& name) { return kb().layout()->find_object(name); }
  // Presses a control with a touch; letters by their layout name ("key_q", "key_comma").
  void press(const std::string& name) {
    // The control's own origin is converted to content coordinates, so the touch follows the
    // control wherever the layout places it.
    Point p = obj(name)->view->local_to_content(0, 0);
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
  }
  void press_all(std::initializer_list<const char*> names) {
    for (auto n : names) press(n);
  }
  // Reads the label that is drawn, so a test can catch captions that disagree with is_upper().
  std::string caption(const std::string& key) { return obj(key)->button_label->text; }

  // Declaration order matters: game is built on engine and frontend on game, and they are
  // destroyed in the reverse order.
  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  std::vector<std::string> accepted;
  int touches_behind = 0;
};

TEST_F(KeyboardTest, OpensInLowerCaseWithLabelValueAndFocusOnAccept) {
  open("Bob", "Hero name");
  EXPECT_EQ(obj("keyboard_label")->view->text, "Hero name");
  EXPECT_EQ(kb().text(), "Bob");
  EXPECT_FALSE(kb().is_upper());
  std::string row2;
  for (const char* k : {"key_q", "key_w", "key_e", "key_r", "key_t", "key_y", "key_u", "key_i", "key_o", "key_p"})
    row2 += caption(k);
  EXPECT_EQ(row2, "qwertyuiop");
  EXPECT_EQ(caption("key_1"), "1");
  EXPECT_EQ(caption("key_comma"), ",");
  EXPECT_EQ(kb().layout()->objects_with_class("key").size(), 38u);
  EXPECT_EQ(frontend->cursor->get_target(kb().layout().get()).object, obj("btn_keyboard_accept"));
  // A touch that hits no key must still be held back; otherwise the stage listener would raise
  // touches_behind to 1.
  engine.touch("began", 20, 620);  // behind the keyboard, beside every key
  engine.touch("ended", 20, 620);
  EXPECT_EQ(touches_behind, 0);
}

// `start` is the value the keyboard opens with and may be longer than the typing limit; `presses`
// are layout names, touched in order.
struct TypingCase {
  const char* what;
  std::string start;
  std::vector<const char*> presses;
  std::string text;
  bool upper_after;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class KeyboardTyping : public KeyboardTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(KeyboardTyping, CaseAndLengthRules) {
  const auto& c = GetParam();
  open(c.start);
  for (const char* p : c.presses) press(p);
  EXPECT_EQ(kb().text(), c.text) << c.what;
  EXPECT_EQ(kb().is_upper(), c.upper_after) << c.what;
  EXPECT_EQ(caption("key_a"), c.upper_after ? "A" : "a") << c.what;
}

// The limit is 14 characters. In the long case 17 letters ignore "x", four deletions leave the 13
// of "abcdefghijklm", the next "x" makes 14 and "y" is ignored. In the space and del case "ab"
// becomes "ab ", then "ab", then "a", and the shift still pending gives "aC". Test names use the
// index because gtest allows no blanks or signs in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardTyping,
    ::testing::Values(
        TypingCase{"shift lasts one letter", "", {"btn_keyboard_shift", "key_b", "key_o"}, "Bo", false},
        TypingCase{"shift twice types nothing", "", {"btn_keyboard_shift", "btn_keyboard_shift"}, "", false},
        TypingCase{"space and del keep the shift", "ab", {"btn_keyboard_shift", "btn_keyboard_space",
                                                          "btn_keyboard_del", "btn_keyboard_del", "key_c"},
                   "aC", false},
        TypingCase{"a digit ends the shift", "", {"btn_keyboard_shift", "key_7"}, "7", false},
        TypingCase{"13 + 1 reaches the limit, then nothing", "abcdefghijklm",
                   {"key_n", "key_o", "btn_keyboard_space"}, "abcdefghijklmn", false},
        TypingCase{"at the limit a key leaves the shift on", "abcdefghijklmn", {"btn_keyboard_shift", "key_z"},
                   "abcdefghijklmn", true},
        TypingCase{"a long value stays whole until deleted below the limit", "abcdefghijklmnopq",
                   {"key_x", "btn_keyboard_del", "btn_keyboard_del", "btn_keyboard_del", "btn_keyboard_del", "key_x",
                    "key_y"},
                   "abcdefghijklmx", false},
        TypingCase{"signs no key types stay", "a-b!", {"key_period"}, "a-b!.", false},
        TypingCase{"del on empty", "", {"btn_keyboard_del"}, "", false},
        TypingCase{"del takes a whole character", "caf\xC3\xA9", {"btn_keyboard_del"}, "caf", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Text from a real keyboard, sent through the back end as one sends it:
// only what the on-screen keys (and SPACE) type is entered, every other
// character is dropped without taking room, and neither typed text nor the
// keys that typed it reach anything behind the keyboard.
struct TypedCase {
  const char* what;
  std::string start;
  std::vector<std::string> typed;  // one text event each
  std::string text;
};
// gtest finds this by argument type and prints the case's title instead of the bytes of the
// struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }

class KeyboardTypedText : public KeyboardTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(KeyboardTypedText, EntersOnlyWhatItsKeysType) {
  const auto& c = GetParam();
  // The listeners below hold this local by reference, so no event may be sent once the test body
  // has ended.
  int behind = 0;
  for (const char* name : {"text", "key"})
    engine.runtime.add(name, [&behind](Event&) {
      ++behind;
      return false;
    });
  open(c.start);
  for (const std::string& t : c.typed) {
    engine.backend->inject(InputEvent::typed(t));
    engine.frame();
  }
  // Key events follow the text events, as on a real keyboard. They must neither add their
  // character a second time nor press the focused control.
  for (const char* k : {"-", "'", "Space", "A"}) {  // the keys that type such text
    engine.backend->inject(InputEvent::key(k, true));
    engine.backend->inject(InputEvent::key(k, false));
    engine.frame();
  }
  EXPECT_EQ(kb().text(), c.text) << c.what;
  EXPECT_EQ(behind, 0) << c.what;
  EXPECT_FALSE(kb().is_upper()) << c.what << ": typed capitals leave the captions alone";
}

// Explicit lengths keep bytes a C string would lose, such as the lone NUL. The literal "a\xFF\xC3"
// "b" is split because b is a hex digit and would otherwise join the escape before it. With 13
// letters present, "xyz" enters only its x.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardTypedText,
    ::testing::Values(
        TypedCase{"signs and accents one by one", "", {"a", "-", "b", "'", "c", " ", "\xC3\xA9", ",", "."}, "abc ,."},
        TypedCase{"signs and accents in one event", "", {"a-b'c \xC3\xA9,."}, "abc ,."},
        TypedCase{"capitals and digits as SHIFT and the digit row give them", "", {"Q7x", "Z0"}, "Q7xZ0"},
        TypedCase{"control characters, other scripts, an emoji", "",
                  {"\t", "\x7F", "\r\n", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x90\xA6", std::string("\0", 1)},
                  ""},
        TypedCase{"a byte that is no UTF-8 at all", "", {std::string("a\xFF\xC3" "b", 4)}, "ab"},
        TypedCase{"the limit holds for typed text", "abcdefghijklm", {"xyz"}, "abcdefghijklmx"},
        TypedCase{"a dropped character takes no room", "abcdefghijklm", {"!", "\xC3\xA9", "z"}, "abcdefghijklmz"},
        TypedCase{"signs the value brought stay, typed ones do not", "a-b", {"!-?", "c"}, "a-bc"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(KeyboardTest, AcceptHandsBackTheTextOnceAndFadesOut) {
  open(" a ");
  press("btn_keyboard_accept");
  press("btn_keyboard_accept");  // closing: ignored
  kb().close_dialog();           // likewise
  EXPECT_EQ(accepted, std::vector<std::string>{" a "});
  EXPECT_TRUE(kb().is_open()) << "during the fade-out";
  EXPECT_TRUE(kb().closing());
  press("key_q");
  EXPECT_EQ(kb().text(), " a ") << "keys do nothing while closing";
  KeyboardOptions again;
  // These options carry an empty value and no callback, so obeying this call would replace the
  // text and the pending close.
  kb().show(again);  // still open: ignored
  engine.run_frames(8);
  EXPECT_FALSE(kb().is_open());
  EXPECT_FALSE(kb().layout());
  EXPECT_EQ(frontend->cursor->get_active_level(), nullptr);

  open("");
  press("btn_keyboard_accept");
  EXPECT_EQ(accepted.back(), "") << "an empty text is handed back too";
}

// Cancelling drops "oldnew" without calling on_accept, whereas close_dialog() counts as accepting.
// That is why `accepted` ends with the single entry "olds".
TEST_F(KeyboardTest, CancelHandsBackNothingAndCloseDialogAccepts) {
  open("old");
  press_all({"key_n", "key_e", "key_w"});
  press("btn_keyboard_cancel");
  EXPECT_TRUE(accepted.empty());
  engine.run_frames(8);
  open("old");
  press("key_s");
  kb().close_dialog();
  EXPECT_EQ(accepted, std::vector<std::string>{"olds"});
}

TEST_F(KeyboardTest, TheCursorTypesAndAccepts) {
  open("");
  for (int i = 0; i < 10; ++i) engine.run_frames(1);  // the fade-in
  // From Accept: the first key shows the cursor, then left walks along row 3.
  engine.key("left", true);
  engine.key("left", true);
  // The space key and buttonA both press the focused control, so one L from each gives "ll".
  engine.key("space", true);
  engine.key("buttonA", true);
  std::string typed = kb().text();
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed, "ll") << "the key left of Accept is L";
  // One step right leads back from L to Accept, where buttonA now accepts instead of typing.
  engine.key("right", true);
  engine.key("buttonA", true);
  EXPECT_EQ(accepted, std::vector<std::string>{"ll"});
}

// Each rejected byte becomes one replacement character: FF and C3 give two, the surrogate ED A0 80
// gives three. With "ab" and the emoji that makes 2 + 5 + 1 = 8 characters. nlohmann's dump()
// throws on invalid UTF-8 by default, hence the check through it.
TEST_F(KeyboardTest, BytesThatAreNotUtf8AreNeverShownOrHandedBack) {
  const std::string bad = std::string("ab\xFF\xC3", 4) + "\xED\xA0\x80" + "\xF0\x9F\x90\xA6";
  open(bad, std::string("\xC0\xAF", 2));
  const std::string shown = kb().text();
  EXPECT_EQ(shown, "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x90\xA6");
  EXPECT_EQ(obj("keyboard_label")->view->text, "\xEF\xBF\xBD\xEF\xBF\xBD");
  press("btn_keyboard_accept");
  ASSERT_EQ(accepted.size(), 1u);
  nlohmann::json hero{{"name", accepted[0]}};
  EXPECT_NO_THROW((void)hero.dump()) << "the accepted text goes through the JSON writer";
  EXPECT_EQ(utf8_length(accepted[0]), 8u);
}

// Covers a stray continuation byte, overlong forms (C1 BF, E0 80 80), a code point above U+10FFFF
// (F4 90 80 80) and a sequence cut short (E2 82). An embedded NUL is valid and stays.
TEST(Utf8, SanitizeTable) {
  struct Case {
    std::string in, out;
  };
  const std::string R = "\xEF\xBF\xBD";
  for (const Case& c : {Case{"plain", "plain"}, Case{"\xC3\xA9", "\xC3\xA9"}, Case{"\x80", R},
                        Case{"\xC1\xBF", R + R}, Case{"\xE0\x80\x80", R + R + R}, Case{"\xF4\x90\x80\x80", R + R + R + R},
                        Case{"\xE2\x82", R + R}, Case{std::string("a\0b", 3), std::string("a\0b", 3)}})
    EXPECT_EQ(utf8_sanitize(c.in), c.out);
}

}  // namespace
}  // namespace wb
