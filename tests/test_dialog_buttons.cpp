// Every modal screen, opened as the game opens it and left to settle: no two
// of its buttons may overlap on the screen, or a press on one lands on the
// other (the settings' About button once covered its check button).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen_test_options.h"
#include "app/screens_flow.h"
#include "screens/about_screen.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"

namespace wb {
namespace {

struct Placed {
  std::string name;
  double x0, y0, x1, y1;
};

// Gathers buttons depth first. A removed or hidden object ends the walk there, so a button inside
// a hidden group is not counted. The walk also stops at a button, so the parts a button is built
// from are never compared with it. A button without bounds draws nothing and is left out.
void collect(const DisplayRef& o, std::vector<Placed>& out) {
  if (!o || o->is_removed() || !o->isVisible) return;
  if (o->kind == Kind::Button) {
    Placed p{o->name, 0, 0, 0, 0};
    if (o->content_bounds(p.x0, p.y0, p.x1, p.y1)) out.push_back(p);
    return;
  }
  for (const auto& c : o->children()) collect(c, out);
}

// The buttons drawn over the topmost shade: those of the open modal screen.
std::vector<Placed> buttons_over_the_shade(Stage& st) {
  const auto& top = st.root()->children();
  // Starting at the end means that without a shade the result is empty, which then fails the
  // caller's minimum count.
  std::size_t first = top.size();
  // The loop runs on after a match, so the last live shade wins; what lies under it cannot be
  // pressed.
  for (std::size_t i = 0; i < top.size(); ++i)
    if (top[i]->name == "modal shade" && !top[i]->is_removed()) first = i + 1;
  std::vector<Placed> out;
  for (std::size_t i = first; i < top.size(); ++i) collect(top[i], out);
  return out;
}

// One screen to open. The minimum number of buttons keeps a case from passing with nothing to
// compare, and open returns false when the screen did not appear.
struct ModalCase {
  const char* name;
  int min_buttons;
  std::function<bool(ScreensFlow&, Game&)> open;
};

DialogOptions dialog(const char* level, bool yesno) {
  DialogOptions o;
  o.level = level;
  o.yesno = yesno;
  o.title = "Title";
  o.msg = "A message long enough to fill a line or two of the box.";
  return o;
}

// The lambda keeps the bare pointer, so the name must outlive it; the callers pass string
// literals.
std::function<bool(ScreensFlow&, Game&)> screen(const char* name) {
  return [name](ScreensFlow& flow, Game& game) { return show_screen(flow, game, name, 1, nullptr); };
}

// Shows the title menu first, so the dialog opens over a screen that has buttons of its own, and
// those must be left out of the comparison.
std::function<bool(ScreensFlow&, Game&)> dialog_over_menu(const char* level, bool yesno) {
  return [level, yesno](ScreensFlow& flow, Game&) {
    flow.show_menu(MenuPage::Title, 1);
    return flow.frontend().dialog->show_dialog(dialog(level, yesno)) != nullptr;
  };
}

TEST(DialogButtons, NoTwoButtonsOfAnyModalScreenOverlap) {
  const std::vector<ModalCase> cases = {
      {"Settings", 5, screen("Settings")},
      {"message", 1, dialog_over_menu("DialogScreen", false)},
      {"question", 2, dialog_over_menu("DialogScreen", true)},
      {"Dialog Feedback Screen", 2, dialog_over_menu("Dialog Feedback Screen", true)},
      {"Last Level Dialog", 1, dialog_over_menu("Last Level Dialog", false)},
      {"Freebee Screen", 5, dialog_over_menu("Freebee Screen", false)},
      {"Daily Gift Screen", 2,
       [](ScreensFlow& flow, Game&) {
         flow.show_menu(MenuPage::Title, 1);
         flow.frontend().daily_gift_screen->show();
         return flow.frontend().daily_gift_screen->get_dialog_level() != nullptr;
       }},
      {"About Screen", 1,
       [](ScreensFlow& flow, Game&) {
         flow.show_menu(MenuPage::Title, 1);
         return flow.frontend().about_screen->show() != nullptr;
       }},
      {"Pause", 3, screen("Pause")},
      {"LoseScreen", 3, screen("LoseScreen")},
      {"Continue", 4, screen("Continue")},
      {"Won", 3, screen("Won")},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own engine, game and flow, so no dialog or shade is carried over. The
    // flow is built on the game and the game on the engine; being locals, they are destroyed in
    // the reverse order.
    Engine engine(testing_options::engine_options());
    engine.system.quiet = true;
    Game game(engine, testing_options::game_options());
    ScreensFlow flow(game);
    ASSERT_TRUE(c.open(flow, game));
    engine.run_frames(40);  // past every drop-in
    const auto buttons = buttons_over_the_shade(engine.stage);
    // Comes before the pair loop, which would have nothing to check on an empty list.
    EXPECT_GE(static_cast<int>(buttons.size()), c.min_buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i)
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        // Each pair is compared once. The overlap on an axis is the smaller end less the larger
        // start: boxes from 0 to 100 and from 90 to 200 share 10, while a start at 120 gives -20,
        // a gap.
        const Placed &a = buttons[i], &b = buttons[j];
        // Touching edges are fine; a unit of overlap is a fault.
        const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
        const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        // Both axes must overlap: buttons side by side share their full height but no width.
        EXPECT_FALSE(w > 1 && h > 1) << a.name << " (" << a.x0 << "," << a.y0 << " to " << a.x1 << "," << a.y1
                                     << ") overlaps " << b.name << " (" << b.x0 << "," << b.y0 << " to " << b.x1
                                     << "," << b.y1 << ")";
      }
  }
}

}  // namespace
}  // namespace wb
