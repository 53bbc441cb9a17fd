// Keys around the end of a level, played by keys as a keyboard player plays:
// the level page that a level is left to takes the arrows and Enter as it
// does when reached from the world page, with the focus arrow on its tile and
// none left where the last panel's button was; and the lose screen lets a
// moment pass before a key or a tap presses its focused button.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/screens_flow.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/main_menu_rules.h"
#include "services/cursor.h"
#include "tests/print_enums.h"
#include "tests/shipped_data.h"

namespace wb {
namespace {

constexpr long kDay = 20000;

class LevelEnds : public ::testing::Test {
 protected:
  LevelEnds() : engine(source_options()), game(engine, GameOptions{}), flow(game) {
    engine.system.quiet = true;
    game.startup();
    // Today's gift was seen at the start: no menu brings it up again.
    engine.system.today_override = kDay;
    game.save.record().set_number({"last_gift_day"}, double(kDay));
  }

  bool run_until(const std::function<bool()>& done, int max = 30 * 60) {
    for (int i = 0; i < max && !done(); ++i) engine.run_frames(1);
    return done();
  }
  void key(const std::string& k) {
    engine.key(k, true);
    engine.run_frames(1);
    engine.key(k, false);
    engine.run_frames(20);
  }
  Cursor& cursor() { return *flow.frontend().cursor; }
  std::string focused() {
    const auto& stack = cursor().stack();
    if (stack.empty() || !stack.back().target) return "";
    return stack.back().target.view()->name;
  }
  // Arrows toward `name` until it has the focus (the first key may only show the cursor).
  bool focus_on(const std::string& name, const std::string& arrow) {
    for (int i = 0; i < 6 && focused() != name; ++i) key(arrow);
    return focused() == name;
  }
  // Level 1 by keys: the cursor in use from the level page, Space starting the run.
  void play_level1() {
    flow.show_menu(MenuPage::Level, 1);
    key("down");
    ASSERT_TRUE(cursor().active());
    ASSERT_TRUE(flow.enter_level(1));
    key("space");
    ASSERT_NE(game.avatar_state(), HeroState::Ready);
  }
  // Left to fall, the hero crashes and the lose screen comes up.
  void crash() { ASSERT_TRUE(run_until([&] { return flow.lose().is_open(); })); }

  Engine engine;
  Game game;
  ScreensFlow flow;
};

TEST_F(LevelEnds, TheLevelPageALevelIsLeftToTakesTheKeysWithTheArrowOnItsTile) {
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const std::vector<Way> ways{
      {"pause, then Menu",
       [&] {
         key("back");
         ASSERT_EQ(flow.screen(), Screen::Paused);
         ASSERT_TRUE(focus_on("btn_menu", "down"));
         key("buttonA");
       }},
      {"lose, then Level screen",
       [&] {
         crash();
         ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
         ASSERT_TRUE(focus_on("btn_level_select", "left"));
         key("buttonA");
       }},
      // Last: the win opens level 2, so the page then starts on its tile.
      {"win, then Level screen",
       [&] {
         game.game_win();
         ASSERT_EQ(flow.screen(), Screen::Won);
         ASSERT_TRUE(focus_on("btn_level_select", "left"));
         key("buttonA");
       }},
  };
  // The picture stands at the middle of its target's left edge.
  auto arrow_on = [&](const std::string& name) {
    const DisplayRef& pic = cursor().image();
    const auto& stack = cursor().stack();
    if (!pic || stack.empty() || !stack.back().target || focused() != name) return false;
    const DisplayRef v = stack.back().target.view();
    const Point p = v->local_to_content(0, 0);
    return std::abs(pic->x - (p.x - v->content_width() / 2)) < 1e-6 && std::abs(pic->y - p.y) < 1e-6 &&
           pic->alpha == 1;
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    play_level1();
    w.leave();
    ASSERT_EQ(flow.screen(), Screen::Menu);
    ASSERT_EQ(flow.menu().page(), MenuPage::Level);
    // The newest open level has the focus, and the arrow has gone to it.
    const int open = menu_rules::level_unlocked(game.catalogue, game.save.record(), 2) ? 2 : 1;
    EXPECT_EQ(focused(), "level_" + std::to_string(open));
    EXPECT_TRUE(arrow_on("level_" + std::to_string(open)));
    key("right");
    const std::string next = "level_" + std::to_string(open + 1);
    EXPECT_EQ(focused(), next);
    EXPECT_TRUE(arrow_on(next)) << "no arrow left where the panel was";
    // Enter opens the tile: a shut level says what opens it.
    key("buttonA");
    auto said = flow.frontend().dialog->get_dialog_level();
    ASSERT_TRUE(said);
    auto title = said->find_object("text_title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->view->text, "Level " + std::to_string(open + 1));
    key("buttonA");  // its check button closes it
    ASSERT_TRUE(run_until([&] { return !flow.frontend().dialog->get_dialog_level(); }, 30));
    EXPECT_EQ(focused(), next);
  }
}

TEST_F(LevelEnds, TheLoseScreenTakesAKeyOrTapOnlyOnceItHasSettled) {
  struct Press {
    const char* what;
    std::function<void()> press;
  };
  auto tap_retry = [&] {
    const Point p = flow.lose().level()->find_object("btn_retry")->view->local_to_content(0, 0);
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
  };
  const std::vector<Press> presses{
      {"Space",
       [&] {
         engine.key("space", true);
         engine.key("space", false);
       }},
      {"Enter",
       [&] {
         engine.key("buttonA", true);
         engine.key("buttonA", false);
       }},
      {"a tap on Retry", tap_retry},
  };
  const int settle_frames = int(std::ceil(LoseScreen::kSettleMs / 1000 * 30));
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    play_level1();
    crash();
    // Still tapping the flap key from the crash: at once, and just before it settles.
    for (int wait : {0, settle_frames - 3}) {
      engine.run_frames(wait);
      p.press();
      engine.run_frames(1);
      ASSERT_EQ(flow.screen(), Screen::Lost) << "after " << wait << " frames";
      EXPECT_TRUE(flow.lose().is_open());
      EXPECT_TRUE(cursor().stack().empty()) << "no key reaches the panel yet";
    }
    ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }, 3));
    EXPECT_EQ(focused(), "btn_retry");
    // Settled, the same press retries.
    p.press();
    engine.run_frames(1);
    EXPECT_EQ(flow.screen(), Screen::Game);
    EXPECT_EQ(game.avatar_state(), HeroState::Ready) << "a fresh run";
    EXPECT_FALSE(flow.lose().is_open());
    flow.to_level_screen();
  }
}

}  // namespace
}  // namespace wb
