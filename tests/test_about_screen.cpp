// The about screen over its real layouts: the credits scroll by themselves
// to -2670 and stop at the first drag; closing, and only one screen at once.
#include <gtest/gtest.h>

#include "screen_test_options.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/about_screen.h"
#include "screens/frontend.h"
#include "screens/modal.h"

namespace wb {
namespace {

using testing_options::engine_options;
using testing_options::game_options;

// Starts the game headless with the real front end installed. Time moves only through run_frames,
// at 30 frames to the second, so each test turns seconds into frames.
class AboutTest : public ::testing::Test {
 protected:
  AboutTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    // Counts the presses that get past the about screen to the stage; it returns false so that it
    // only watches and doesn't claim the touch.
    engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "began") ++touches_behind;
      return false;
    });
  }
  AboutScreen& about() { return *frontend->about_screen; }
  double content_y() { return about().scroll_view()->get_content_position().y; }
  // Needs an open screen: level() is empty once the closing slide has ended.
  Point dismiss_at() { return about().level()->find_object("btn_dismiss")->view->local_to_content(0, 0); }

  // Declared in the order of use: the game holds on to the engine and the front end to the game,
  // so they are destroyed the other way round.
  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  int touches_behind = 0;
};

TEST_F(AboutTest, CreditsScrollByThemselvesToTheirEnd) {
  ASSERT_TRUE(about().show());
  ASSERT_TRUE(about().credits()) << "the credits column is in the box";
  EXPECT_FALSE(about().show()) << "one about screen at a time";
  engine.run_frames(30 * 20);
  // 600 frames are 20 s, so 1200 units up; the slack of 6 units is a tenth of a second, three
  // frames of scroll.
  EXPECT_NEAR(content_y(), -60 * 20, 60 * 0.1) << "60 units a second";
  EXPECT_TRUE(about().autoscroll());
  engine.run_frames(30 * 30);  // past the 44.5 s the whole way takes
  EXPECT_DOUBLE_EQ(content_y(), AboutScreen::kScrollEnd);
  EXPECT_FALSE(about().autoscroll());
  engine.run_frames(30);
  EXPECT_DOUBLE_EQ(content_y(), AboutScreen::kScrollEnd);
}

TEST_F(AboutTest, TheFirstDragStopsTheScrollForGood) {
  about().show();
  engine.run_frames(60);
  const auto& sv = about().scroll_view();
  Point mid = sv->local_to_content(sv->view_width() / 2, sv->view_height() / 2);
  engine.touch("began", mid.x, mid.y);
  // The press alone stops the scroll, before any movement.
  EXPECT_FALSE(about().autoscroll());
  engine.touch("moved", mid.x, mid.y + 40);
  engine.touch("ended", mid.x, mid.y + 40);
  // Read after the release, so the drag's own shift is already in it; a scroll still running would
  // add 180 units in the next 90 frames.
  const double y = content_y();
  engine.run_frames(90);
  EXPECT_DOUBLE_EQ(content_y(), y);
  EXPECT_EQ(touches_behind, 0);
  engine.touch("began", 40, 600);  // outside the panel: the shade takes it
  engine.touch("ended", 40, 600);
  EXPECT_EQ(touches_behind, 0);
}

TEST_F(AboutTest, ReleaseOnCloseClosesOnceAndGivesTheFocusBack) {
  auto menu = std::make_shared<Layout>(engine, nullptr);
  menu->name = "Menu";
  auto& cursor = *frontend->cursor;
  // Gives the cursor a level to fall back to when the about screen closes.
  cursor.push_level(menu);
  auto level = about().show();
  int selected = 0;
  set_action(level->find_object("btn_dismiss")->view->fields, "on_select", [&] { ++selected; });
  engine.run_frames(30);
  EXPECT_EQ(cursor.get_target(level.get()).object, level->find_object("btn_dismiss"));
  Point p = dismiss_at();
  engine.touch("began", p.x, p.y);
  EXPECT_FALSE(about().closing()) << "a press going down does nothing";
  engine.touch("ended", p.x, p.y);
  EXPECT_TRUE(about().closing());
  // No frame has run since the first release, so the panel has not yet slid away from p and the
  // second tap tests the closing state itself.
  engine.touch("began", p.x, p.y);
  engine.touch("ended", p.x, p.y);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(cursor.get_active_level(), menu);
  EXPECT_FALSE(about().show()) << "still sliding out";
  // 8 frames are about 267 ms: past the shade's 200 ms, but with the panel still on its way out.
  engine.run_frames(8);
  engine.touch("began", 40, 600);
  engine.touch("ended", 40, 600);
  EXPECT_EQ(touches_behind, 1) << "the shade is gone after 200 ms";
  engine.run_frames(20);
  EXPECT_FALSE(about().level());
  // The test's own pointer keeps the layout alive after the screen has let go of it, so its view
  // can still be asked.
  EXPECT_TRUE(level->view->is_removed());
  EXPECT_TRUE(about().show()) << "a fresh one once the slide has ended";
}

}  // namespace
}  // namespace wb
