// The on-screen keyboard: lets the player type a short text (a hero's
// words) by touch, with the focus cursor or on a real keyboard. It fades in
// over what is on screen, dims and blocks what lies behind, and closes
// through Accept, which hands the text to the caller, or Cancel, which hands
// nothing back.
//
// While it shows it owns the keys: a character a real keyboard types is
// entered when one of its own keys (or SPACE) types it too, and dropped
// otherwise; Backspace deletes a character, Enter accepts and Escape cancels
// (as does a game pad's Back); the arrows and a game pad's other buttons move
// the focus cursor over its keys. No key and no typed text reaches the page
// behind it.
//
// The text it shows and hands back is always valid UTF-8: a given value may
// hold any bytes (a damaged save, say), and those that are not UTF-8 are
// shown and returned as U+FFFD, so the text goes safely into a hero record
// and through the JSON writer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/events.h"
#include "layout/runtime.h"

namespace wb {

class Engine;
class Cursor;

struct KeyboardOptions {
  std::string label;  // what is being entered
  std::string value;  // the text to start from (not shortened to the limit)
  std::function<void(const std::string&)> on_accept;
};

// Replaces every byte that is not part of a well-formed UTF-8 character
// (engine/utf8.h: stray continuation bytes, overlong forms, surrogates,
// beyond U+10FFFF) with U+FFFD.
std::string utf8_sanitize(std::string_view s);

class Keyboard {
 public:
  static constexpr std::size_t kMaxLength = 14;
  static constexpr double kFadeMs = 200;
  static constexpr double kShadeAlpha = 0.8;

  Keyboard(Engine& engine, Cursor& cursor);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Opens the keyboard; nothing when one is open or still fading out, or
  // when its layout is missing.
  void show(const KeyboardOptions& options);
  // Closes as Accept does, handing the current text to the accept callback.
  void close_dialog();
  // From show until the fade-out after a close has ended.
  bool is_open() const;
  // Its layout while it is open.
  const std::shared_ptr<Layout>& layout() const { return keyboard_level_; }
  void keyboard_make_lower();
  void keyboard_make_upper();
  // The cancel button's handler.
  bool btn_keyboard_cancel(Event& e);

  bool is_upper() const { return is_upper_; }
  bool closing() const { return closing_; }
  // What keyboard_text_field shows.
  std::string text() const;

 private:
  Engine& engine_;
  Cursor& cursor_;
  std::function<void(const std::string&)> on_accept_;
  bool is_upper_ = false;
  bool closing_ = false;
  // The keyboard's layout (keyboardLevel) from show until its fade-out has ended.
  std::shared_ptr<Layout> keyboard_level_;
  ListenerId keys_ = 0;  // while it owns the keys
  std::string typeable_;  // the characters typed text may enter

  void set_text(const std::string& t);
  void set_captions(bool upper);
  void type(const std::string& s);
  void type_text(const std::string& typed);
  void delete_one();
  bool on_key(Event& e);
  void close(bool accept);
  void release_keys();
};

}  // namespace wb
