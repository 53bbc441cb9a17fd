// Continuing from a checkpoint: Level 1 continued from its save point by the
// runner reaches the flag with the stored score and coins carried on and
// nothing behind it counted twice; in the game's flow the lose screen offers
// Continue only once a save point stored one, Continue sets the level up
// there, and Retry forgets it; the save record never holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "screens/frontend.h"
#include "services/cursor.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

TEST(CheckpointRun, Level1FromItsSavePointReachesTheFlagWithTheStoredScore) {
  Engine engine(shipped());
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  PlayOptions o;
  o.layout = "Level1";
  o.autopilot = true;
  o.from_checkpoint = 1;
  double camera0 = -1, score0 = -1, coins0 = -1;
  std::size_t followers0 = 99, hidden = 0, passed = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t f) {
    if (f != 0) return true;
    camera0 = game.session->myLevel->cameraPos.x;
    score0 = game.session->Score;
    coins0 = game.session->Coins_collected;
    followers0 = game.session->Followers.size();
    const double hero_x = engine.stage.content_width * game.globals.Avatar_globals->restrict_x_pct;
    for (const auto& c : game.session->myLevel->objects_with_class("Coin")) {
      const bool behind = c->view->local_to_content(0, 0).x < hero_x;
      passed += behind;
      hidden += behind && !c->view->isVisible && !game.physics.is_active(*c->view);
    }
    EXPECT_EQ(game.avatar_state(), HeroState::Ready);
    EXPECT_TRUE(game.session->start_prompt) << "a continued run waits for its first tap too";
    return true;
  }, &error);
  ASSERT_FALSE(out.is_null()) << error;
  const auto& cp = out["checkpoint"];
  EXPECT_EQ(cp["save_point"], "save1");
  EXPECT_GT(cp["camera_x"].get<double>(), 4000);
  EXPECT_EQ(camera0, cp["camera_x"].get<double>());
  EXPECT_EQ(score0, cp["score"].get<double>());
  EXPECT_EQ(coins0, cp["coins"].get<double>());
  EXPECT_GT(score0, 0);
  EXPECT_EQ(followers0, cp["followers"].get<std::size_t>());
  EXPECT_GT(passed, 10u);
  EXPECT_EQ(hidden, passed) << "every coin behind the hero stays taken";
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_GT(out["score"].get<double>(), score0);
  EXPECT_GE(out["coins"].get<double>(), coins0);

  // A level with fewer save points than asked for says so.
  o.from_checkpoint = 2;
  EXPECT_TRUE(play_level(game, o, nullptr, &error).is_null());
  EXPECT_NE(error.find("save points"), std::string::npos) << error;
}

// Level 12's second save point is a boss one: the run continues just before
// the boss trigger, with the followers it had in line.
TEST(CheckpointRun, ABossSavePointContinuesRightBeforeTheBossTrigger) {
  Engine engine(shipped());
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  PlayOptions o;
  o.layout = "Level12";
  o.taps = {0};
  o.frames = 30;
  o.from_checkpoint = 2;
  double trigger_ahead = -1;
  std::size_t followers0 = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t f) {
    if (f != 0) return true;
    followers0 = game.session->Followers.size();
    for (const auto& t : game.session->myLevel->objects_with_class("Trigger"))
      if (t->view->fields.has("boss_battle")) {
        double x0, y0, x1, y1;
        if (!t->view->content_bounds(x0, y0, x1, y1)) continue;
        trigger_ahead = x0 - engine.stage.content_width * game.globals.Avatar_globals->restrict_x_pct;
      }
    return true;
  }, &error);
  ASSERT_FALSE(out.is_null()) << error;
  const auto& cp = out["checkpoint"];
  ASSERT_FALSE(cp.is_null());
  EXPECT_GT(out["camera_x"].get<double>(), cp["camera_x"].get<double>()) << "past where it was stored";
  EXPECT_GT(trigger_ahead, 0.2 * engine.stage.content_width) << "the trigger still ahead";
  EXPECT_LT(trigger_ahead, 0.5 * engine.stage.content_width) << "and close";
  EXPECT_EQ(followers0, cp["followers"].get<std::size_t>());
  EXPECT_GT(followers0, 0u);
  EXPECT_EQ(out["state"], "ready");
}

class CheckpointFlow : public ::testing::Test {
 protected:
  CheckpointFlow() : engine(shipped()), game(engine, GameOptions{}), flow(game) { engine.system.quiet = true; }
  void start_and_fly(int frames) {
    for (int f = 0; f < frames; ++f) {
      if (f % 9 == 0) {
        engine.touch("began", 480, 320);
        engine.touch("ended", 480, 320);
      }
      engine.run_frames(1);
    }
  }
  // The lose screen takes keys once it has settled.
  void settle() {
    for (int f = 0; f < 60 && !flow.lose().settled(); ++f) engine.run_frames(1);
  }
  std::string focused() {
    const auto& stack = flow.frontend().cursor->stack();
    if (stack.empty() || !stack.back().target) return "";
    return stack.back().target.view()->name;
  }
  Engine engine;
  Game game;
  ScreensFlow flow;
};

TEST_F(CheckpointFlow, ContinueOnlyAfterASavePointAndRetryForgetsIt) {
  // A death before any save point: Retry and the rest, no Continue.
  ASSERT_TRUE(flow.enter_level(1));
  start_and_fly(30);
  game.game_die();
  ASSERT_TRUE(flow.lose().is_open());
  EXPECT_FALSE(flow.lose().offers_continue());
  EXPECT_FALSE(flow.lose().press("btn_continue"));
  settle();
  EXPECT_EQ(focused(), "btn_retry");

  // Past the save point (its contact stores the checkpoint), then a death.
  ASSERT_TRUE(flow.lose().press("btn_retry"));
  start_and_fly(60);
  auto sp = game.session->myLevel->find_object("save1");
  ASSERT_TRUE(sp);
  game.session->Score = 1234;
  ASSERT_TRUE(game.session->save_point.save(sp->view));
  EXPECT_FALSE(game.session->save_point.save(sp->view)) << "once per save point per run";
  const Checkpoint cp = *game.session->save_point.last();
  game.game_die();
  ASSERT_TRUE(flow.lose().offers_continue());
  settle();
  EXPECT_EQ(focused(), "btn_continue");
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    ASSERT_TRUE(flow.lose().press("btn_continue"));
    EXPECT_EQ(flow.screen(), Screen::Game);
    EXPECT_EQ(game.session->myLevel->cameraPos.x, cp.camera_x);
    EXPECT_EQ(game.session->Score, 1234);
    EXPECT_EQ(game.avatar_state(), HeroState::Ready);
    start_and_fly(20);
    EXPECT_GT(game.session->myLevel->cameraPos.x, cp.camera_x);
    game.game_die();
    EXPECT_TRUE(flow.lose().offers_continue()) << "the checkpoint holds for the run";
  }
  EXPECT_EQ(game.save.savedata.dump().find("save1"), std::string::npos) << "never in the save record";

  // Retry starts the run over: its checkpoint is gone.
  ASSERT_TRUE(flow.lose().press("btn_retry"));
  EXPECT_EQ(game.session->myLevel->cameraPos.x, 0);
  EXPECT_EQ(game.session->Score, 0);
  start_and_fly(20);
  game.game_die();
  EXPECT_FALSE(flow.lose().offers_continue());
}

// Continue is the run's own way on, not the layout's: it stands alone in the
// middle under the score, clear of the heading, the score and the captions'
// bars, and the row of three stays where the layout has it. Beside Retry it
// pulled the row of four to the right (its middle at x 584) and wore no
// caption bar like its neighbours. The arrows go from it down to the row and
// back up.
TEST_F(CheckpointFlow, ContinueStandsInTheMiddleOverTheRowItLeavesInPlace) {
  ASSERT_TRUE(flow.enter_level(1));
  start_and_fly(60);
  auto sp = game.session->myLevel->find_object("save1");
  ASSERT_TRUE(sp);
  ASSERT_TRUE(game.session->save_point.save(sp->view));
  game.game_die();
  ASSERT_TRUE(flow.lose().offers_continue());
  settle();
  engine.run_frames(10);  // faded in
  const auto& lose = flow.lose().level();
  struct Box {
    double x0, y0, x1, y1;
    double mid() const { return (x0 + x1) / 2; }
    bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  };
  const auto box = [](const DisplayRef& v) {
    Box b{};
    EXPECT_TRUE(v && v->content_bounds(b.x0, b.y0, b.x1, b.y1));
    return b;
  };
  DisplayRef cont, heading;
  for (const auto& c : lose->view->children()) {
    if (c->name == "btn_continue") cont = c;
    if (c->kind == Kind::Text && c->text == "Oh no, you crashed!") heading = c;
  }
  ASSERT_TRUE(cont && heading);
  ASSERT_EQ(heading->children().size(), 1u);
  const Box on = box(cont), head = box(heading), score = box(heading->children()[0]);
  EXPECT_NEAR(on.mid(), head.mid(), 1e-9) << "under the heading's middle";
  EXPECT_NEAR(on.mid(), engine.stage.content_width / 2, 1e-9);
  EXPECT_FALSE(on.meets(head));
  EXPECT_FALSE(on.meets(score));
  EXPECT_GT(on.y0, score.y1);

  Box row{1e9, 1e9, -1e9, -1e9};
  for (const auto& [name, x] : {std::pair{"btn_home", 392.0}, {"btn_level_select", 488.0}, {"btn_retry", 584.0}}) {
    SCOPED_TRACE(name);
    const Box b = box(lose->find_object(name)->view);
    EXPECT_NEAR(b.mid(), x, 1e-9);
    EXPECT_NEAR((b.y0 + b.y1) / 2, 552, 1e-9);
    EXPECT_GE(b.y0, on.y1) << "the row stays below Continue";
    row = {std::min(row.x0, b.x0), std::min(row.y0, b.y0), std::max(row.x1, b.x1), std::max(row.y1, b.y1)};
  }
  for (const auto& bar : lose->find_layer("Tutorial")->objects) EXPECT_FALSE(on.meets(box(bar->view))) << bar->view->name;
  // Continue and the row together stand about the middle, as the heading does.
  const Box all{std::min(row.x0, on.x0), on.y0, std::max(row.x1, on.x1), row.y1};
  EXPECT_LT(std::abs(all.mid() - head.mid()), 16) << all.mid();

  EXPECT_EQ(focused(), "btn_continue");
  // Nothing lies above Continue: up moves nothing (a first key may only
  // show the cursor).
  engine.key("up", true);
  engine.key("up", false);
  EXPECT_EQ(focused(), "btn_continue");
  engine.key("down", true);
  engine.key("down", false);
  EXPECT_EQ(focused(), "btn_level_select") << "down to the row's middle";
  engine.key("up", true);
  engine.key("up", false);
  EXPECT_EQ(focused(), "btn_continue");
}

}  // namespace
}  // namespace wb
