// The focus cursor: choosing the next control by direction, pressing the
// focused one, the stack of screens, and what a touch or a removal does.
// Keys go through the engine's key events into the game, as the players'
// keyboards and pads deliver them.
#include <gtest/gtest.h>

#include <optional>

#include "screen_test_options.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/frontend.h"
#include "services/cursor.h"

namespace wb {
namespace {

using testing_options::engine_options;
using testing_options::game_options;

// Plays keys and touches through a real engine and game. The members' order matters: game is built
// on engine, and the front end on game, so each has to be declared after what it uses.
class CursorTest : public ::testing::Test {
 protected:
  CursorTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    // The front end is installed before startup, and the cursor used throughout is the one it
    // owns.
    frontend->install();
    game.startup();
  }

  Cursor& cursor() { return *frontend->cursor; }

  std::shared_ptr<Layout> new_screen(const std::string& name) {
    auto l = std::make_shared<Layout>(engine, nullptr);
    l->name = name;
    // Kept here because a button's owner is a bare pointer, which does not keep its screen alive.
    screens.push_back(l);
    return l;
  }

  // A 60 by 40 button at (x, y) whose presses are counted.
  ObjectRef button(const std::shared_ptr<Layout>& owner, double x, double y) {
    auto b = engine.stage.new_button(engine.stage.root());
    // x and y are the middle of the button, so its left edge is at x - 30, where the picture is
    // expected to stand.
    b->x = x, b->y = y, b->width = 60, b->height = 40;
    auto o = std::make_shared<LayoutObject>();
    o->view = b;
    o->owner = owner.get();
    // Weakly: the object holds its own handler, which must not hold it back.
    o->on_button_event = [this, w = std::weak_ptr<LayoutObject>(o)](Event& e) {
      // A press may arrive as several phases. Counting only the end makes one press one entry in
      // presses.
      if (e.phase == "ended")
        if (auto self = w.lock()) presses.push_back(self);
      return true;
    };
    return o;
  }

  void key(const std::string& name) {
    engine.key(name, true);
    // The release follows at once, so one call is one complete keystroke and no key stays held
    // into the next.
    engine.key(name, false);
  }

  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  std::vector<std::shared_ptr<Layout>> screens;
  std::vector<ObjectRef> presses;
};

TEST_F(CursorTest, FirstKeyOnlyShowsTheCursorThenArrowsMoveAndSelectPresses) {
  auto menu = new_screen("Menu");
  auto a = button(menu, 300, 300), b = button(menu, 500, 300);
  cursor().push_level(menu);
  cursor().add_objects(menu.get(), std::vector<ObjectRef>{a, b});
  cursor().set_target(menu.get(), a);

  // While the cursor is hidden, a key only brings it up and is used up by that. This is why the
  // other cases spend one key before the one they mean to test.
  key("right");  // shows the cursor only
  EXPECT_TRUE(cursor().active());
  EXPECT_EQ(cursor().get_target(menu.get()).object, a);
  key("right");
  EXPECT_EQ(cursor().get_target(menu.get()).object, b);
  key("space");
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], b);

  // A key that is neither an arrow nor a select key leaves everything alone.
  key("back");
  // The active check shows that an unrelated key does not hide the cursor either.
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_TRUE(cursor().active());

  // A touch gives control back to the finger; the next key only shows the cursor again.
  engine.touch("began", 10, 10);
  engine.touch("ended", 10, 10);
  EXPECT_FALSE(cursor().active());
  key("buttonA");
  // The first select key after the touch is spent on showing the cursor, so the count stays at 1
  // until the second.
  EXPECT_EQ(presses.size(), 1u);
  key("buttonA");
  EXPECT_EQ(presses.size(), 2u);
}

struct DirectionCase {
  const char* what;
  std::string key;
  std::vector<Point> offsets;  // candidates relative to the target at (400, 300)
  int winner;                  // index into offsets, -1 for none
  std::vector<int> hidden{};   // indices made invisible
  std::vector<int> faded{};    // indices at alpha 0
};
// Found by googletest when it prints the parameter, so a failing case shows its description and
// not the struct's raw bytes.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.what; }

// CursorTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CursorDirection : public CursorTest, public ::testing::WithParamInterface<DirectionCase> {};

// A candidate's score is its distance along the key plus twice its distance across it, and the
// lowest wins. For right, (100, 0) scores 100 and beats (60, 30), which scores 60 + 2 * 30 = 120.
TEST_P(CursorDirection, ChoosesTheLowestScoreThatLiesThatWay) {
  const auto& c = GetParam();
  auto screen = new_screen("Screen");
  auto target = button(screen, 400, 300);
  std::vector<ObjectRef> cands;
  for (auto p : c.offsets) cands.push_back(button(screen, 400 + p.x, 300 + p.y));
  for (int i : c.hidden) cands[i]->view->isVisible = false;
  for (int i : c.faded) cands[i]->view->alpha = 0;
  std::vector<ObjectRef> all{target};
  // The target goes in first and the candidates keep their order, which decides between equal
  // scores: (-20, 50) and (20, 50) both score 90 for down, and the one added first is taken.
  all.insert(all.end(), cands.begin(), cands.end());
  cursor().push_level(screen);
  cursor().add_objects(screen.get(), all);
  cursor().set_target(screen.get(), target);
  key(c.key);  // shows
  // Exactly one move follows the key that shows the cursor, so the result is one choice made from
  // the target at (400, 300).
  key(c.key);
  auto got = cursor().get_target(screen.get()).object;
  if (c.winner < 0)
    EXPECT_EQ(got, target) << c.what;
  else
    EXPECT_EQ(got, cands[c.winner]) << c.what;
}

// The cases fix the limits of the choice: a candidate has to lie at least 5 units along the key,
// since 4 is refused, and one that is hidden, at alpha 0 or outside the content area is passed
// over even if it is nearest.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorDirection,
    ::testing::Values(
        DirectionCase{"4 units is not to the right", "right", {{4, 0}}, -1},
        DirectionCase{"5 units is", "right", {{5, 0}}, 0},
        DirectionCase{"across the key weighs double: 100 beats 60+2x30", "right", {{100, 0}, {60, 30}}, 0},
        DirectionCase{"equal scores: the first added", "down", {{-20, 50}, {20, 50}}, 0},
        DirectionCase{"up takes the nearer", "up", {{0, -200}, {0, -80}, {0, 80}}, 1},
        DirectionCase{"left ignores what lies right", "left", {{200, 0}, {-300, 10}}, 1},
        DirectionCase{"on the content edge is outside", "right", {{560, 0}, {100, 100}}, 1},
        DirectionCase{"beyond the content area", "down", {{0, 400}}, -1},
        DirectionCase{"hidden and faded ones are passed over", "right", {{50, 0}, {80, 0}, {120, 0}}, 2, {0}, {1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// With both handlers set, only the release handler is called, with phase ended and the view as
// target, so a press is not acted on twice. A plain display object has neither and gets a touch
// that begins and ends.
TEST_F(CursorTest, PressUsesReleaseHandlerFirstThenEventHandlerThenTouch) {
  auto screen = new_screen("Screen");
  std::vector<std::string> calls;
  auto both = button(screen, 300, 300);
  both->on_button_event = [&](Event& e) {
    calls.push_back("event " + e.phase);
    return true;
  };
  both->on_button_release = [&](Event& e) {
    calls.push_back(std::string("release ") + e.phase + (e.target == both->view ? " on view" : ""));
    return true;
  };
  auto bare = engine.stage.new_rect(engine.stage.root(), 500, 300, 50, 50);
  bare->x = 500, bare->y = 300;
  bare->listeners.add("touch", [&](Event& e) {
    calls.push_back("touch " + e.phase);
    return true;
  });
  cursor().push_level(screen);
  // Focusable lets layout objects and bare display objects stand in one list, so the arrows move
  // between the two kinds.
  cursor().add_objects(screen.get(), std::vector<Focusable>{both, bare});
  cursor().set_target(screen.get(), both);
  key("space");  // shows
  key("space");
  key("right");
  key("buttonB");
  EXPECT_EQ(calls, (std::vector<std::string>{"release ended on view", "touch began", "touch ended"}));
}

// Each screen on the stack keeps its own objects and target, and the keys act on the top one
// alone. What lies beneath finds its focus unchanged when it comes back up.
TEST_F(CursorTest, ScreensStackAndGiveTheKeysBackWithTheirFocus) {
  auto menu = new_screen("Menu"), dialog = new_screen("Dialog");
  auto m1 = button(menu, 200, 200), m2 = button(menu, 400, 200);
  auto d1 = button(dialog, 300, 400), d2 = button(dialog, 600, 400);
  cursor().push_level(menu);
  cursor().add_objects(menu.get(), std::vector<ObjectRef>{m1, m2});
  cursor().set_target(menu.get(), m1);
  key("right");
  key("right");
  ASSERT_EQ(cursor().get_target(menu.get()).object, m2);

  cursor().push_level(dialog);
  cursor().add_objects(dialog.get(), std::vector<ObjectRef>{d1, d2});
  cursor().set_target(dialog.get(), d1);
  EXPECT_EQ(cursor().get_active_level(), dialog);
  key("right");
  EXPECT_EQ(cursor().get_target(dialog.get()).object, d2);
  EXPECT_EQ(cursor().get_target(menu.get()).object, m2) << "keys go to the top screen only";

  // to_front raises an entry with its focus.
  cursor().to_front(menu.get());
  EXPECT_EQ(cursor().get_active_level(), menu);
  EXPECT_EQ(cursor().get_target(menu.get()).object, m2);
  cursor().to_front(dialog.get());

  cursor().pop_level(dialog.get());
  EXPECT_EQ(cursor().get_active_level(), menu);
  key("left");
  EXPECT_EQ(cursor().get_target(menu.get()).object, m1);

  // Pushing a screen already there starts it afresh on top.
  cursor().push_level(dialog);
  cursor().push_level(menu);
  // The menu moved to the top and was not entered twice. Unlike to_front, pushing drops the old
  // objects and target, so a screen has to add them again after every push.
  EXPECT_EQ(cursor().stack().size(), 2u);
  EXPECT_FALSE(cursor().get_target(menu.get()));
  EXPECT_TRUE(cursor().stack().back().objects.empty());

  // Operations on a screen without entry do nothing.
  auto other = new_screen("Other");
  // m1 belongs to another screen, but as this one has no entry, nothing is stored and the stack
  // does not grow.
  cursor().set_target(other.get(), m1);
  cursor().pop_level(other.get());
  EXPECT_FALSE(cursor().get_target(other.get()));
  EXPECT_EQ(cursor().stack().size(), 2u);
}

TEST_F(CursorTest, RemovedTargetIsDroppedAndRemovedCandidatesPassedOver) {
  auto screen = new_screen("Screen");
  auto a = button(screen, 200, 300), gone = button(screen, 300, 300), c = button(screen, 500, 300);
  cursor().push_level(screen);
  cursor().add_objects(screen.get(), std::vector<ObjectRef>{a, gone, c});
  cursor().set_target(screen.get(), a);
  key("right");
  gone->view->remove();
  // The owner is cleared along with the view, as the object now belongs to no screen, though the
  // cursor's list still holds it.
  gone->owner = nullptr;
  key("right");
  EXPECT_EQ(cursor().get_target(screen.get()).object, c) << "the removed one in between is skipped";

  engine.run_frames(9);
  const DisplayRef& pic = cursor().image();
  ASSERT_DOUBLE_EQ(pic->alpha, 1);
  // Copied now because pic refers to the live picture, and the place has to be compared after the
  // target is gone.
  const Point at{pic->x, pic->y};

  c->view->remove();
  // Removing the view does not tell the cursor by itself; the target is checked and dropped when a
  // frame runs.
  engine.run_frames(1);
  EXPECT_FALSE(cursor().get_target(screen.get())) << "a removed target goes at the next frame";
  // With nothing focused, the picture fades where it stood, pointing at nothing.
  engine.run_frames(8);
  EXPECT_DOUBLE_EQ(pic->alpha, 0);
  EXPECT_EQ(pic->x, at.x);
  EXPECT_EQ(pic->y, at.y);
  key("left");
  // The cursor is still active, so these keys are not spent on showing it. They do nothing because
  // there is no target to move from or to press.
  key("space");
  EXPECT_TRUE(presses.empty());
}

// The glide and the fade run apart: the picture travels to its target even while it is hidden, and
// a key starts the fade in without moving it.
TEST_F(CursorTest, PictureGlidesToTheTargetsLeftEdgeAndFadesWithActivity) {
  auto screen = new_screen("Screen");
  auto a = button(screen, 300, 200), b = button(screen, 700, 500);
  cursor().push_level(screen);
  cursor().add_objects(screen.get(), std::vector<ObjectRef>{a, b});
  cursor().set_target(screen.get(), a);
  const DisplayRef& pic = cursor().image();
  ASSERT_TRUE(pic);
  EXPECT_NEAR(pic->width, 960 * 0.03, 1e-9);
  engine.run_frames(12);  // past the 300 ms glide
  // The button is 60 wide about x = 300, so its left edge is at 270.
  EXPECT_NEAR(pic->x, 300 - 30, 1e-6);
  EXPECT_NEAR(pic->y, 200, 1e-6);
  EXPECT_DOUBLE_EQ(pic->alpha, 0) << "hidden until a key";

  key("down");
  engine.run_frames(9);  // 0.3 s: fully shown after 0.25 s
  EXPECT_DOUBLE_EQ(pic->alpha, 1);
  key("down");
  // Three frames are about 0.1 s of the 0.3 s glide, so the picture has to lie strictly between
  // the two left edges, 270 and 670.
  engine.run_frames(3);
  EXPECT_GT(pic->x, 270);
  EXPECT_LT(pic->x, 670) << "mid-glide";
  engine.run_frames(10);
  EXPECT_NEAR(pic->x, 700 - 30, 1e-6);
  EXPECT_NEAR(pic->y, 500, 1e-6);

  // Nothing left on the stack: the picture fades out.
  cursor().pop_level(screen.get());
  engine.run_frames(9);
  EXPECT_DOUBLE_EQ(pic->alpha, 0);
}

// On a device that gets no cursor, every call has to be harmless: init makes no picture, and
// push_level keeps no screen. The methods are called directly, as no front end is there to pass
// keys and frames on.
TEST(CursorDisabled, PhonesHaveNoCursorAndNothingChanges) {
  Engine engine(engine_options());
  engine.system.quiet = true;
  Ctrans ctrans(engine);
  DeviceFlags phone;
  phone.isAndroid = phone.isGoogle = true;
  auto cursor = std::make_shared<Cursor>(engine, ctrans, phone);
  cursor->init();
  auto screen = std::make_shared<Layout>(engine, nullptr);
  cursor->push_level(screen);
  cursor->key_pressed("right");
  cursor->do_frame(0.1);
  EXPECT_FALSE(cursor->enabled());
  EXPECT_FALSE(cursor->is_active());
  EXPECT_FALSE(cursor->image());
  EXPECT_FALSE(cursor->get_active_level());

  DeviceFlags console;
  console.isAndroid = console.isOuya = true;
  // The same Android flag with a console flag beside it turns the cursor on, so Android alone does
  // not decide it.
  EXPECT_TRUE(Cursor(engine, ctrans, console).enabled());
}

}  // namespace
}  // namespace wb
