// A game with its screens' flow, played by keys as a keyboard player plays:
// keys pressed into the engine, frames run between them, and a level of the
// first world reached, lost at its floor or won at its flag.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/screens_flow.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "gameplay/avatar.h"
#include "screens/frontend.h"
#include "services/cursor.h"
#include "tests/shipped_data.h"

namespace wb {

class KeysFixture : public ::testing::Test {
 protected:
  static constexpr long kDay = 20000;

  explicit KeysFixture(const EngineOptions& options = source_options())
      : engine(options), game(engine, GameOptions{}), flow(game) {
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
  // A game key (a game pad's button) pressed and let go, and time to act.
  void key(const std::string& k) {
    engine.key(k, true);
    engine.run_frames(1);
    engine.key(k, false);
    engine.run_frames(20);
  }
  // A key of the keyboard ("Escape", "Backspace") as the window sends it,
  // pressed and let go in one frame of the window's own loop.
  void keyboard(const std::string& k) {
    engine.backend->inject(InputEvent::key(k, true));
    engine.backend->inject(InputEvent::key(k, false));
    engine.frame();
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
  // The hero, still in flight, reaches the flag as its trigger has it: it
  // rides the flag down, and the result comes up when the victory calls for it.
  void reach_flag() {
    ASSERT_EQ(game.avatar_state(), HeroState::Normal) << "a hero in flight (Never_die keeps one so)";
    avatar_victory(*game.session);
    ASSERT_TRUE(run_until([&] { return flow.win().is_open(); }, 30 * 20));
  }

  Engine engine;
  Game game;
  ScreensFlow flow;
};

}  // namespace wb
