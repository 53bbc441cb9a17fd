// The dialog controller: one modal dialog at a time over whatever is on
// screen, a message with a dismiss button or a question with yes and no.
// A dialog is a layout that follows the dialog frame: `text_title`,
// `rect_content` (the box the message fills), `btn_dismiss`, `btn_yes` and
// `btn_no`; everything else in it is decoration.
//
// A dialog drops in from above over a shade that dims and blocks what lies
// behind it; a press slides it out and then calls the caller's function for
// that button. A dialog that is closing ignores further presses and closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "layout/runtime.h"

namespace wb {

class Engine;
class Cursor;
class Sounds;

struct DialogOptions {
  std::string level;                  // layout to load; "" means "DialogScreen"
  std::optional<std::string> title;   // into text_title
  std::optional<std::string> msg;     // drawn in the box of rect_content
  bool yesno = false;                 // a question (btn_yes, btn_no) or a message (btn_dismiss)
  std::function<void()> on_yes, on_no, on_dismiss;
};

class Dialog {
 public:
  static constexpr double kSlideMs = 800;
  static constexpr double kShadeMs = 200;
  static constexpr double kShadeAlpha = 0.3;
  // Every message is set at this size, however long: a caller whose text may
  // not fit the box splits it itself (the achievements view shows pages).
  static constexpr double kMessageSize = 30;
  static constexpr const char* kFont = "Freaky Paper Cutouts";

  // It shows on the engine's stage, gives its buttons to `cursor` and plays
  // the dialog sounds.
  Dialog(Engine& engine, Cursor& cursor, Sounds& sounds);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // The loaded dialog, or null when its layout cannot be loaded (any dialog
  // that was current is gone all the same, and nothing dims the screen).
  std::shared_ptr<Layout> show_dialog(const DialogOptions& options);
  // The dialog on screen, including one that is sliding out.
  std::shared_ptr<Layout> get_dialog_level() const { return current_; }
  // Closes the current dialog as a press would, calling none of its functions.
  void close_dialog();
  // What Back does: closes the dialog as its dismiss button (a message) or its
  // "no" (a question) would, calling that button's function. False when no
  // dialog is open or it is already closing.
  bool back();

  bool closing() const { return current_ && closing_; }
  // The shade of the open dialog (none once closing has handed it to its fade).
  const DisplayRef& shade() const { return shade_; }

 private:
  Engine& engine_;
  Cursor& cursor_;
  Sounds& sounds_;
  std::shared_ptr<Layout> current_;
  DisplayRef shade_;
  bool closing_ = false;

  void take_away_current();
  void bind(const ObjectRef& button, std::function<void()> on_select);
};

}  // namespace wb
