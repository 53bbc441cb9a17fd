// Level 30 as the game builds it: its boss-level layer set, the chicken
// waiting above the screen, the bounds and the ball-stopping towers and
// paddles filtered so the pong balls bounce off them while the other towers
// let them through. A play test fights the real chicken in the real level
// through its three phases to the boss victory and the flag's win.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/play_counts.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

class Level30 : public ::testing::Test {
 protected:
  Level30() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void set_up() {
    LevelRequest r;
    r.layout = "Level30";
    r.level_index = level_index_of("Level30");
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }
  // Category and mask of an object's (first) fixture.
  std::pair<int, int> filter(const ObjectRef& o) {
    auto f = game.physics.fixtures(*o->view);
    EXPECT_FALSE(f.empty()) << o->record->name;
    return f.empty() ? std::pair<int, int>{-1, -1} : std::pair<int, int>{f[0].category, f[0].mask};
  }
  Engine engine;
  Game game;
};

TEST_F(Level30, TheChickenWaitsAboveTheScreenAndTheBallsBounceOffWhatStopsThem) {
  set_up();
  Layout& L = *game.session->myLevel;
  std::vector<std::string> order;
  for (const auto& l : L.draw_order) order.push_back(l->name);
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.begin() + 5),
            (std::vector<std::string>{"Player", "Flag", "Boss"}));

  auto boss = L.find_object("boss2");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->view->fields.string("anim"), "boss_idle");
  EXPECT_LT(boss->view->y + 80, 0) << "wholly above the screen";
  EXPECT_EQ(filter(boss), (std::pair<int, int>{category_hazard, category_hero}));
  // The finish's trigger, like the slow-down one, is a hazard-category sensor at y 316.
  auto finish = L.find_object("Flag Trigger");
  ASSERT_TRUE(finish);
  EXPECT_EQ(finish->record->y, 316);
  EXPECT_EQ(filter(finish).first, category_hazard);

  const std::pair<int, int> stops_balls{category_hazard, category_hero | category_hazard};
  for (const auto& o : L.find_layer(layer_name::Boundries)->objects)
    if (game.physics.has_body(*o->view)) {
      EXPECT_EQ(filter(o).second, category_hero | category_hazard) << o->record->name;
    }
  int balls = 0, stoppers = 0, passers = 0;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    const auto& r = *o->record;
    if (r.cls == "ball") {
      ++balls;
      EXPECT_EQ(filter(o), (std::pair<int, int>{category_hazard, category_hero | category_hazard | category_sensor}));
    } else if (r.assetName == "paddle_png" || (r.assetName == "Icy_tower_png" && filter(o) == stops_balls)) {
      ++stoppers;
      EXPECT_EQ(filter(o), stops_balls) << r.name;
    } else if (r.assetName == "Icy_tower_png") {
      ++passers;
      EXPECT_EQ(filter(o), (std::pair<int, int>{category_hazard, category_hero})) << r.name;
    }
  }
  EXPECT_EQ(balls, 13);
  EXPECT_EQ(stoppers, 6 + 3);  // the paddles and the tower gate
  EXPECT_EQ(passers, 10 + 8);
}

TEST_F(Level30, TheRealChickenFightGoesThroughItsThreePhasesToTheWin) {
  PlayCounts counts(game);
  PlayOptions o;
  o.layout = "Level30";
  o.autopilot = true;
  o.never_die = true;
  std::vector<int> hp_steps;
  bool flag_held = false, flag_moving_after = false, fought = false;
  auto after = [&](std::uint64_t frame) {
    if (frame == 0) return true;
    if (DisplayRef boss = game.session->Boss_npc) {
      fought = fought || boss->name == "boss2";
      const int hp = static_cast<int>(game.session->Boss_enemy_hp);
      if (hp_steps.empty() || hp_steps.back() != hp) hp_steps.push_back(hp);
      Layer* flag = game.session->myLevel->find_layer("Flag");
      if (hp > 0 && flag && flag->speed.x == 0) flag_held = true;
      if (counts.victories && flag && flag->speed.x == 1) flag_moving_after = true;
    }
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_TRUE(fought);
  EXPECT_EQ(hp_steps, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(counts.victories, 1);
  EXPECT_TRUE(flag_held) << "the flag group waits during the fight";
  EXPECT_TRUE(flag_moving_after) << "and scrolls in after it";
  EXPECT_GT(counts.wins, 0);
  EXPECT_EQ(out["result"], "win") << out.dump();
}

}  // namespace
}  // namespace wb
