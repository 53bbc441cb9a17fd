// Keys around the end of a level, played by keys as a keyboard player plays:
// the lose screen lets a moment pass before a key or a tap presses its
// focused button.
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

namespace wb {
namespace {

constexpr long kDay = 20000;

EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

class LevelEnds : public ::testing::Test {
 protected:
  LevelEnds() : engine(shipped()), game(engine, GameOptions{}), flow(game) {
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
