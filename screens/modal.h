// What the modal screens share: the shade that dims and blocks what lies
// behind them, and the close operation they leave on their layout.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "layout/runtime.h"
#include "services/cursor.h"

namespace wb {

class Engine;
class Sounds;

// A black rectangle over the whole content area, at `alpha`, in `parent`
// (the stage root when null), whose touch handler claims every touch.
DisplayRef make_modal_shade(Engine& engine, const DisplayRef& parent, double alpha);

// Modal screens drop in from one content height above their place with a
// bouncing-out curve, and slide back up with a bouncing-in curve; `done`
// runs when the slide out has ended.
void modal_drop_in(Engine& engine, const DisplayRef& view, double ms);
void modal_slide_out(Engine& engine, const DisplayRef& view, double ms, std::function<void()> done);

// Fades a shade out over `ms` and then takes it off the stage; `shade` is
// released at once. The fade holds only the shade, weakly: it may end after
// the screen that started it is gone.
void fade_out_modal_shade(Engine& engine, DisplayRef& shade, double ms);

// Dims what lies behind a modal screen as it comes up: a fresh shade that
// fades in from nothing to `alpha` over `ms`, the screen moved over it.
DisplayRef dim_behind(Engine& engine, Layout& screen, double alpha, double ms);

// Gives a modal screen the focus cursor: its level on top of the cursor's
// stack, its buttons offered and `first` focused.
void focus_modal(Cursor& cursor, const std::shared_ptr<Layout>& screen, const Focusable& first);

// Sends a modal screen away: it slides back up (then `done`), its shade
// fades out over `shade_ms`, the closing sound plays and the focus cursor
// leaves it at once.
void slide_modal_away(Engine& engine, Sounds& sounds, Cursor& cursor, const std::shared_ptr<Layout>& screen,
                      DisplayRef& shade, double slide_ms, double shade_ms, std::function<void()> done);

// Takes a modal screen and its shade off the stage at once, with whatever
// slide or fade still runs on them (the screen's owner is going away).
void drop_modal_now(Engine& engine, const std::shared_ptr<Layout>& screen, const DisplayRef& shade);

// A screen's close operation, kept on its layout as "close_dialog" so that
// whoever holds the layout can close it without a press.
void set_close_dialog(Layout& level, std::function<void()> close);
// Calls it; false when the layout carries none.
bool call_close_dialog(Layout& level);

// The buttons of a panel by name, in the order they were made.
using NamedButtons = std::vector<std::pair<std::string, std::shared_ptr<Button>>>;

// Releases the button called `name` as a touch ending on it; false when no
// button of that name has a release handler.
bool release_named_button(const NamedButtons& buttons, const std::string& name);

// Takes down a panel drawn on a borrowed layout: its cursor level, the
// layout, the shade and the buttons go; nothing happens twice.
void close_modal_panel(Cursor& cursor, std::shared_ptr<Layout>& level, DisplayRef& shade, DisplayRef& group,
                       NamedButtons& buttons);

// A function of no arguments kept in a field (a button view's "on_select").
void set_action(PropStore& fields, const std::string& key, std::function<void()> fn);
std::function<void()> get_action(const PropStore& fields, const std::string& key);

}  // namespace wb
