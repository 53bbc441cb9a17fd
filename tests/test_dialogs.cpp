// The dialog controller over its real layouts: which buttons each kind
// keeps, that a press calls its function exactly once, the shade that
// blocks what lies behind, replacing a dialog, and a layout that is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screen_test_options.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/modal.h"

namespace wb {
namespace {

using testing_options::engine_options;
using testing_options::game_options;

// A quiet engine with a started game and an installed front end. The members are declared in the
// order they depend on each other: the game is built on the engine and the front end on the game,
// and destruction runs the other way round.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    // The stage calls global listeners when no object has handled the touch, so this counts the
    // presses that got past the shade and the dialog.
    engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "began") ++touches_behind;
      return false;
    });
  }

  Dialog& dialog() { return *frontend->dialog; }
  Cursor& cursor() { return *frontend->cursor; }

  // Where an object of the open dialog is on the screen now.
  Point where(const std::shared_ptr<Layout>& level, const std::string& name) {
    // A missing object is reported but does not stop the test, since a function that returns a
    // value cannot use ASSERT. The caller then goes on with a default point.
    auto o = level->find_object(name);
    EXPECT_TRUE(o) << name;
    return o ? o->view->local_to_content(0, 0) : Point{};
  }
  // Both phases fall on the same point, so a button under it sees a press and a release inside
  // itself.
  void tap(Point p) {
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
  }
  // Looks only at the direct children of the root, where the shades are put, and skips those
  // already removed.
  int shades() const {
    int n = 0;
    for (const auto& c : engine.stage.root()->children()) n += c->name == "modal shade" && !c->is_removed();
    return n;
  }
  // Counts how often an effect was played by searching the audio history for entries that begin
  // with "effect:" and contain the file name. The const_cast lets this const method call audio().
  int sounds(const std::string& name) const {
    const auto& h = const_cast<Engine&>(engine).audio().history();
    return int(std::count_if(h.begin(), h.end(), [&](const std::string& s) {
      return s.find("effect:") == 0 && s.find(name + ".wav") != std::string::npos;
    }));
  }
  void settle() { engine.run_frames(30); }  // past the 800 ms drop

  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  int touches_behind = 0;
};

DialogOptions options(const std::string& level, bool yesno = false, std::optional<std::string> title = {},
                      std::optional<std::string> msg = {}) {
  // Title and message are assigned even when no value was given, so an omitted argument clears
  // whatever a new DialogOptions holds there.
  DialogOptions o;
  o.level = level;
  o.yesno = yesno;
  o.title = std::move(title);
  o.msg = std::move(msg);
  return o;
}

// One button of one kind of dialog, and the single function its press must call.
struct PressCase {
  const char* level;
  bool yesno;
  const char* button;
  const char* called;  // which of yes / no / dismiss
};

// Joins the fixture with a parameter, so each case below runs as its own test on a fresh engine
// and game.
class DialogPress : public DialogTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(DialogPress, EachButtonCallsItsFunctionOnceEvenWhenPressedAgain) {
  const auto& c = GetParam();
  // The functions append to this list by reference, so it records which were called, in what order
  // and how often.
  std::vector<std::string> calls;
  DialogOptions o;
  o.level = c.level;
  o.yesno = c.yesno;
  o.msg = "Are you having fun?";
  o.on_yes = [&] { calls.push_back("yes"); };
  o.on_no = [&] { calls.push_back("no"); };
  o.on_dismiss = [&] { calls.push_back("dismiss"); };
  auto level = dialog().show_dialog(o);
  ASSERT_TRUE(level);
  // The position is read after the drop has ended; read earlier it would be a point the button
  // only passes through.
  settle();
  Point p = where(level, c.button);
  tap(p);
  tap(p);  // the dialog has hardly moved: a second press on the leaving dialog
  engine.key("space", true);  // and the cursor's select key (the first only shows it)
  engine.key("space", true);
  // A third way to close, through the layout itself, which must do nothing more once the dialog is
  // leaving.
  call_close_dialog(*level);
  // Comparing the whole list catches a wrong function as well as a second call.
  EXPECT_EQ(calls, std::vector<std::string>{c.called});
  EXPECT_EQ(dialog().get_dialog_level(), level) << "still sliding out";
  EXPECT_EQ(sounds("dlg_close"), 1);
  // Long enough for the slide-out to end; only then does the controller let go of the level, and
  // the view and shade are gone.
  engine.run_frames(25);
  EXPECT_FALSE(dialog().get_dialog_level());
  EXPECT_TRUE(level->view->is_removed());
  EXPECT_EQ(shades(), 0);
  // Counted again at the end, in case the finished slide-out called a function once more.
  EXPECT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogPress,
                         ::testing::Values(PressCase{"DialogScreen", false, "btn_dismiss", "dismiss"},
                                           PressCase{"DialogScreen", true, "btn_yes", "yes"},
                                           PressCase{"DialogScreen", true, "btn_no", "no"},
                                           PressCase{"Dialog Feedback Screen", true, "btn_yes", "yes"},
                                           PressCase{"Dialog Feedback Screen", true, "btn_no", "no"},
                                           PressCase{"Dialog Feedback Screen", false, "btn_dismiss", "dismiss"},
                                           PressCase{"Freebee Screen", false, "btn_dismiss", "dismiss"},
                                           PressCase{"Last Level Dialog", false, "btn_dismiss", "dismiss"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The same layout serves as a message and as a question: buttons the mode does not use are taken
// out, so find_object no longer finds them.
TEST_F(DialogTest, MessageAndQuestionKeepOnlyTheirButtonsAndFocusTheFirst) {
  // The title is left unset here, and the text expected below is the one shown in that case.
  DialogOptions msg;
  msg.msg = "Hello";
  auto m = dialog().show_dialog(msg);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "DialogScreen");
  EXPECT_EQ(m->find_object("text_title")->view->text, "Title");
  EXPECT_TRUE(m->find_object("btn_dismiss"));
  EXPECT_FALSE(m->find_object("btn_yes"));
  EXPECT_FALSE(m->find_object("btn_no"));
  EXPECT_EQ(cursor().get_target(m.get()).object, m->find_object("btn_dismiss"));
  EXPECT_EQ(sounds("dlg_open"), 1);

  DialogOptions q;
  q.yesno = true;
  q.title = "Quit?";
  // Opened while the message is still up. The old dialog goes without sliding out, and one shade
  // remains, not two.
  auto d = dialog().show_dialog(q);
  ASSERT_TRUE(d);
  EXPECT_TRUE(m->view->is_removed()) << "the message made way at once";
  EXPECT_EQ(shades(), 1);
  EXPECT_EQ(d->find_object("text_title")->view->text, "Quit?");
  EXPECT_FALSE(d->find_object("btn_dismiss"));
  auto yes = d->find_object("btn_yes"), no = d->find_object("btn_no");
  EXPECT_LT(no->view->x, yes->view->x) << "no at the left, yes at the right";
  EXPECT_EQ(cursor().get_target(d.get()).object, yes);
  settle();  // candidates count once they are on the screen
  // The first key press only brings the cursor into view, so left is sent twice to move from yes
  // to no. After that a single right moves back.
  engine.key("left", true);
  engine.key("left", true);
  EXPECT_EQ(cursor().get_target(d.get()).object, no);
  engine.key("right", true);
  EXPECT_EQ(cursor().get_target(d.get()).object, yes);
}

// The layout has no title text, so a title in the options must be passed over without failing.
TEST_F(DialogTest, FreebeeIgnoresTheTitleAndOffersNoOtherCandidate) {
  DialogOptions o;
  o.level = "Freebee Screen";
  o.title = "ignored";
  o.msg = "Pick one power-up for free!";
  auto f = dialog().show_dialog(o);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->find_object("text_title"));
  auto dismiss = f->find_object("btn_dismiss");
  EXPECT_EQ(cursor().get_target(f.get()).object, dismiss);
  // Whatever the direction, the focus has nowhere else to go; the extra key at the start covers
  // the press that only shows the cursor.
  for (const char* k : {"up", "up", "left", "down", "right"}) engine.key(k, true);
  EXPECT_EQ(cursor().get_target(f.get()).object, dismiss);
}

TEST_F(DialogTest, ShadeBlocksTouchesUntilItHasFadedAndTheFocusReturns) {
  // An empty layout stands in for the screen below, so the cursor has a level to return to.
  auto menu = std::make_shared<Layout>(engine, nullptr);
  menu->name = "Menu";
  cursor().push_level(menu);

  DialogOptions o;
  o.msg = "Blocking";
  auto level = dialog().show_dialog(o);
  settle();
  // The panel spans 160 to 800 across and 112 to 528 down, so this point lies outside it and only
  // the shade can stop the touch.
  tap({60, 60});
  EXPECT_EQ(touches_behind, 0);
  EXPECT_EQ(cursor().get_active_level(), level);

  tap(where(level, "btn_dismiss"));
  // The focus goes back at once, while the dialog is still sliding out and its shade still blocks
  // touches.
  EXPECT_EQ(cursor().get_active_level(), menu) << "popped at the press";
  engine.run_frames(3);
  tap({60, 60});
  EXPECT_EQ(touches_behind, 0) << "still blocked while the shade fades";
  // Eight frames after the press the shade has to be gone: blocked at three, open at eight.
  engine.run_frames(5);
  tap({60, 60});
  EXPECT_EQ(touches_behind, 1);
  EXPECT_EQ(shades(), 0);
}

// A replaced dialog must give up both its shade and its cursor level. If either stayed, closing
// the second dialog would leave the screen below blocked or without focus.
TEST_F(DialogTest, ReplacingAnOpenDialogLeavesOneShadeAndTheFocusWhereItWas) {
  auto menu = std::make_shared<Layout>(engine, nullptr);
  menu->name = "Menu";
  cursor().push_level(menu);
  dialog().show_dialog({});
  auto second = dialog().show_dialog(options("Dialog Feedback Screen", true));
  ASSERT_TRUE(second);
  EXPECT_EQ(shades(), 1);
  // The menu and the second dialog; a level left by the first would make it three.
  EXPECT_EQ(cursor().stack().size(), 2u);
  settle();
  tap(where(second, "btn_no"));
  engine.run_frames(30);
  EXPECT_EQ(shades(), 0);
  EXPECT_EQ(cursor().get_active_level(), menu);
  tap({20, 20});
  // Exactly one: the press on the button was taken by the dialog and did not count.
  EXPECT_EQ(touches_behind, 1);
}

// The function runs inside the release of the first dialog's button, so show_dialog is entered
// while that dialog is already closing.
TEST_F(DialogTest, AFunctionMayOpenTheNextDialogAtOnce) {
  std::shared_ptr<Layout> next;
  DialogOptions o;
  o.yesno = true;
  o.on_yes = [&] { next = dialog().show_dialog(options("Last Level Dialog", false, "Next", "Done")); };
  auto first = dialog().show_dialog(o);
  settle();
  // The new dialog is opened during this call, so next is set as soon as tap returns.
  tap(where(first, "btn_yes"));
  ASSERT_TRUE(next);
  EXPECT_TRUE(first->view->is_removed()) << "the closing dialog vanished";
  EXPECT_EQ(shades(), 2) << "the old shade goes on fading beside the new one";
  // Enough for the old fade to end; the shade that stays belongs to the new dialog.
  engine.run_frames(8);
  EXPECT_EQ(shades(), 1);
  EXPECT_EQ(dialog().get_dialog_level(), next);
  // Runs past the time at which the first dialog's slide-out would have finished and cleared the
  // current level.
  engine.run_frames(30);
  EXPECT_EQ(dialog().get_dialog_level(), next) << "the old slide-out does not take the new dialog";
}

// Every message is set at the dialog's size, one line or far too long for
// its box: the controller never shrinks it, so a caller with a long text
// must split it (the achievements view does). It is measured in the box's
// width and centred on the box.
TEST_F(DialogTest, AMessageKeepsTheDialogsSizeHoweverLong) {
  // Builds a comma-separated list of numbered words: words(2) gives "supersize_destroy0,
  // supersize_destroy1".
  auto words = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::string("supersize_destroy") + std::to_string(i);
    return s;
  };
  struct Case {
    const char* what;
    std::string msg;
    bool fits;
  };
  const Case cases[] = {
      {"a line", "Thanks for playing!", true},
      {"as long as every achievement's key", words(35), false},
      {"far too long", words(150), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = dialog().show_dialog(options("DialogScreen", false, "Title", c.msg));
    ASSERT_TRUE(l);
    DisplayRef text;
    // The message text is looked up by name among the children of the dialog's view, as a display
    // object and not as an object of the layout.
    for (const auto& child : l->view->children())
      if (child->name == "text_message") text = child;
    ASSERT_TRUE(text);
    const DisplayRef box = l->find_object("rect_content")->view;
    EXPECT_EQ(text->fontSize, Dialog::kMessageSize);
    EXPECT_EQ(text->boxWidth, box->width);
    EXPECT_GT(text->height, 0);
    // Compared with the flag and not just asserted, so a long text that suddenly fits fails too:
    // it would mean the text had been shrunk or cut.
    EXPECT_EQ(text->height <= box->height, c.fits) << text->height;
    const Point at = text->local_to_content(0, 0), centre = box->local_to_content(0, 0);
    EXPECT_NEAR(at.x, centre.x, 1e-9);
    EXPECT_NEAR(at.y, centre.y, 1e-9);
  }
}

// Each frame, dropped in and settled, puts its panel and its message box
// where its design has them, the box inside the panel and clear of every
// button: the feedback dialog's box once sat 14 units too high.
TEST_F(DialogTest, EveryFrameHasItsPanelAndMessageBoxWhereItsDesignPutsThem) {
  // Size first, then the centre, in content coordinates; the edges are worked out below as centre
  // plus or minus half the size.
  struct Box {
    double w, h, x, y;
  };
  struct Case {
    const char* level;
    Box panel;
    bool panel_raised;  // set a little above the middle: only its x and size are fixed
    Box content;
    bool asks;  // has a question's buttons too
  };
  const Case cases[] = {
      {"DialogScreen", {640, 416, 480, 320}, false, {480, 176, 480, 312}, true},
      {"Dialog Feedback Screen", {640, 464, 480, 0}, true, {480, 224, 480, 304}, true},
      {"Freebee Screen", {640, 544, 480, 0}, true, {512, 112, 496, 136}, false},
      {"Last Level Dialog", {728, 484, 480, 320}, false, {636, 286, 492, 319}, false},
  };
  // Every frame is tried as a message and, where it has the buttons, as a question, since the two
  // modes keep different buttons that must clear the box.
  for (const Case& c : cases)
    for (const bool yesno : {false, true}) {
      if (yesno && !c.asks) continue;
      SCOPED_TRACE(std::string(c.level) + (yesno ? ", a question" : ", a message"));
      auto l = dialog().show_dialog(options(c.level, yesno, "Title", "Thanks for playing!"));
      ASSERT_TRUE(l);
      settle();
      const auto panel = l->find_object("rect_panel"), box = l->find_object("rect_content");
      ASSERT_TRUE(panel && box);
      const Point p = where(l, "rect_panel"), b = where(l, "rect_content");
      EXPECT_EQ(panel->view->width, c.panel.w);
      EXPECT_EQ(panel->view->height, c.panel.h);
      EXPECT_NEAR(p.x, c.panel.x, 1e-9);
      // The middle of the 640 high area is 320. For a raised panel the table's y is a placeholder
      // and is not read; the centre has to lie from 280 up to, but not at, 320.
      if (c.panel_raised) {
        EXPECT_LT(p.y, 320);
        EXPECT_GE(p.y, 280);
      } else {
        EXPECT_NEAR(p.y, c.panel.y, 1e-9);
      }
      EXPECT_EQ(box->view->width, c.content.w);
      EXPECT_EQ(box->view->height, c.content.h);
      EXPECT_NEAR(b.x, c.content.x, 1e-9);
      EXPECT_NEAR(b.y, c.content.y, 1e-9);
      EXPECT_EQ(box->view->alpha, 0) << "the box is only a place";

      // For DialogScreen the box runs from 480 - 240 = 240 to 720 across and from 312 - 88 = 224
      // to 400 down, inside a panel of 160 to 800 by 112 to 528.
      const double bx0 = b.x - c.content.w / 2, bx1 = b.x + c.content.w / 2;
      const double by0 = b.y - c.content.h / 2, by1 = b.y + c.content.h / 2;
      EXPECT_GE(bx0, p.x - c.panel.w / 2);
      EXPECT_LE(bx1, p.x + c.panel.w / 2);
      EXPECT_GE(by0, p.y - c.panel.h / 2);
      EXPECT_LE(by1, p.y + c.panel.h / 2);
      // The buttons this mode keeps.
      for (const auto& layer : l->draw_order)
        for (const auto& o : layer->objects) {
          // Buttons the mode has dropped are skipped, as they may have been placed over the box.
          if (o->view->kind != Kind::Button || o->view->is_removed()) continue;
          double x0, y0, x1, y1;
          ASSERT_TRUE(o->view->content_bounds(x0, y0, x1, y1)) << o->view->name;
          // Being clear on one side is enough. Edges that touch count as apart, hence <= and >=.
          const bool apart = x1 <= bx0 || x0 >= bx1 || y1 <= by0 || y0 >= by1;
          EXPECT_TRUE(apart) << o->view->name << " lies over the message box";
        }
      // Closed and left to finish, so the next case drops in on its own and does not replace an
      // open dialog.
      dialog().close_dialog();
      settle();
    }
}

TEST_F(DialogTest, MissingLayoutLeavesNothingThatBlocks) {
  // A dialog is open first, so the failed call also has to clean up what it was about to replace:
  // level, shade and cursor entry.
  dialog().show_dialog({});
  EXPECT_FALSE(dialog().show_dialog(options("No Such Dialog")));
  EXPECT_FALSE(dialog().get_dialog_level());
  EXPECT_EQ(shades(), 0);
  EXPECT_FALSE(cursor().get_active_level());
  tap({100, 100});
  EXPECT_EQ(touches_behind, 1);
  dialog().close_dialog();  // nothing to close: harmless
}

TEST_F(DialogTest, SoundOptionSilencesBothSounds) {
  // Set before the dialog is shown, because the opening sound is played by show_dialog.
  game.save.savedata["options"]["sound"] = false;
  auto l = dialog().show_dialog({});
  settle();
  tap(where(l, "btn_dismiss"));
  EXPECT_EQ(sounds("dlg_open"), 0);
  EXPECT_EQ(sounds("dlg_close"), 0);
}

// A closing dialog hands its shade to a fade that may outlast the front end
// and the game (leaving for good mid-fade): the fade still takes the shade
// off the stage, so nothing is left that blocks touches.
TEST(DialogShade, FadesAwayAfterTheGameIsGone) {
  Engine engine(engine_options());
  engine.system.quiet = true;
  auto game = std::make_unique<Game>(engine, game_options());
  auto frontend = std::make_unique<FrontEnd>(*game);
  frontend->install();
  game->startup();
  frontend->dialog->show_dialog({});
  engine.run_frames(30);
  frontend->dialog->close_dialog();
  // The front end goes first because it was built on the game. The engine stays, and with it the
  // stage that holds the shade.
  frontend.reset();
  game.reset();
  const auto shades = [&] {
    int n = 0;
    for (const auto& c : engine.stage.root()->children()) n += c->name == "modal shade" && !c->is_removed();
    return n;
  };
  EXPECT_EQ(shades(), 1) << "the shade is still fading";
  // The frames now run with no game at all, so the fade may not reach back into the dialog or the
  // game.
  engine.run_frames(30);
  EXPECT_EQ(shades(), 0);
}

}  // namespace
}  // namespace wb
