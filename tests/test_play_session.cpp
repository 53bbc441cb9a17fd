// A level's run belongs to it: leaving a level mid-run and starting the next
// leaves nothing of the first behind (objects, bodies, timers, tweens,
// listeners), whatever the hero had going.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/avatar.h"
#include "shipped_data.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

std::set<const DisplayObject*> live(const DisplayRef& root) {
  std::vector<std::weak_ptr<DisplayObject>> all;
  collect_tree(root, all);
  std::set<const DisplayObject*> out;
  for (const auto& w : all)
    if (auto p = w.lock()) out.insert(p.get());
  return out;
}

// A game at its first page, the save left alone.
struct StartedGame {
  Engine engine{source_options()};
  std::unique_ptr<Game> game;
  StartedGame() {
    engine.system.quiet = true;
    GameOptions go;
    go.load_save = false;
    game = std::make_unique<Game>(engine, go);
    game->startup();
    engine.run_frames(2);
  }
};

// Taps the middle of the screen every `every` frames for `frames` frames.
void flap_along(Engine& engine, int frames, int every) {
  const auto& st = engine.stage;
  for (int f = 0; f < frames; ++f) {
    if (f % every == 0) {
      engine.touch("began", st.content_width / 2, st.content_height / 2);
      engine.touch("ended", st.content_width / 2, st.content_height / 2);
    }
    engine.run_frames(1);
  }
}

TEST(PlaySession, LeavingLevel1MidRunWithEveryPowerUpLeavesNothingForLevel2) {
  StartedGame started;
  Engine& engine = started.engine;
  Game& game = *started.game;
  const auto before = live(engine.stage.root());
  const std::size_t timers_before = engine.timers.active(), tweens_before = engine.tweens.active();

  LevelRequest one;
  one.layout = shipped_catalogue().layout_of(1);
  one.level_index = 1;
  one.hero_index = 17;
  one.powerups = game.globals.powerup_types;  // every kind
  ASSERT_TRUE(game.setup_level(one));
  // Flap along for a while: the run has started, things have been hit,
  // shot and picked up.
  flap_along(engine, 150, 7);
  ASSERT_TRUE(game.result() == LevelResult::None) << "the run is still going";
  ASSERT_EQ(game.avatar_state(), HeroState::Normal);
  {
    const AvatarRun& hero_run = avatar_run(*game.session);
    EXPECT_TRUE(hero_run.shield_on);
    EXPECT_TRUE(hero_run.control_on);
    EXPECT_TRUE(hero_run.magnet_circle);
  }

  // Everything the run made, whether still on the stage or not.
  std::vector<std::weak_ptr<DisplayObject>> run;
  collect_tree(engine.stage.root(), run);
  for (const auto& f : game.session->Followers) collect_tree(f, run);
  std::weak_ptr<NpcRuntime> npc = game.session->npc;
  std::weak_ptr<Layout> level = game.session->myLevel, bg = game.session->bgLevel, hud = game.session->hudLevel;
  ASSERT_GT(game.physics.body_count(), 0u);

  game.leave_level();
  EXPECT_EQ(game.physics.body_count(), 0u);
  engine.run_frames(10);  // the hero's group fades out for 200 ms
  EXPECT_EQ(engine.timers.active(), timers_before);
  EXPECT_EQ(engine.tweens.active(), tweens_before);
  EXPECT_EQ(find_avatar_run(*game.session), nullptr) << "the hero's run went with the level";
  EXPECT_FALSE(game.session->Laser_active);

  LevelRequest two = one;
  two.layout = shipped_catalogue().layout_of(2);
  two.level_index = 2;
  two.powerups.clear();
  ASSERT_TRUE(game.setup_level(two));
  engine.run_frames(30);

  EXPECT_TRUE(level.expired() && bg.expired() && hud.expired()) << "the first level's layouts";
  EXPECT_TRUE(npc.expired()) << "the NPC runtime's views";
  int survivors = 0;
  for (const auto& w : run) {
    auto p = w.lock();
    if (!p || before.count(p.get())) continue;
    if (++survivors <= 5) ADD_FAILURE() << "survives: " << p->name << " (" << p->cls << ")";
  }
  EXPECT_EQ(survivors, 0);
  // The hero starts the new level plain.
  const AvatarRun& hero_run = avatar_run(*game.session);
  EXPECT_FALSE(hero_run.shield_on || hero_run.control_on || hero_run.laser_on);
  EXPECT_FALSE(hero_run.magnet_circle);
  EXPECT_EQ(hero_run.stomp_combo, 1);
  EXPECT_EQ(game.session->Score, 0);
  EXPECT_EQ(game.session->Coins_collected, 0);
}

// The "tap to flap" prompt fades for a moment after the first tap; a level
// left in that moment takes it along rather than leaving it to its tween.
TEST(PlaySession, LeavingJustAfterTheFirstTapTakesTheFadingPromptAlong) {
  StartedGame started;
  Engine& engine = started.engine;
  Game& game = *started.game;
  const std::size_t tweens_before = engine.tweens.active();
  LevelRequest req;
  req.layout = shipped_catalogue().layout_of(1);
  req.level_index = 1;
  ASSERT_TRUE(game.setup_level(req));
  ASSERT_TRUE(game.session->start_prompt);
  std::weak_ptr<DisplayObject> prompt = game.session->start_prompt;
  flap_along(engine, 3, 3);
  ASSERT_FALSE(game.session->start_prompt) << "the tap set the prompt fading";
  ASSERT_TRUE(prompt.lock() && !prompt.lock()->is_removed()) << "still fading";

  game.leave_level();
  EXPECT_TRUE(prompt.expired() || prompt.lock()->is_removed());
  engine.run_frames(2);
  EXPECT_TRUE(prompt.expired()) << "nothing holds the prompt once the level is left";
  EXPECT_EQ(engine.tweens.active(), tweens_before);
}

// How a played level is left: for the menus, for the same level again, or
// for the same run from its checkpoint.
enum class LeaveBy { Menu, Retry, Continue };

struct LeaveCase {
  const char* name;
  LeaveBy by;
};

class LeavingALevel : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingALevel, LeavesNothingOfTheRunAliveAndNothingOfItCallsBack) {
  StartedGame started;
  Engine& engine = started.engine;
  Game& game = *started.game;
  const auto before = live(engine.stage.root());
  const std::size_t timers_before = engine.timers.active(), tweens_before = engine.tweens.active();

  LevelRequest req;
  req.layout = shipped_catalogue().layout_of(1);
  req.level_index = 1;
  req.hero_index = 5;
  req.powerups = {"shield", "magnet"};
  ASSERT_TRUE(game.setup_level(req));
  flap_along(engine, 120, 8);
  ASSERT_EQ(game.result(), LevelResult::None) << "the run is still going";
  if (auto save1 = game.session->myLevel->find_object("save1"); save1 && save1->view)
    game.session->save_point.save(save1->view);
  const std::optional<Checkpoint> checkpoint = game.session->save_point.last();
  ASSERT_TRUE(checkpoint) << "Level1's first save point";

  // Calls the level set going, due well after it is left.
  int calls_back = 0;
  auto tweened = std::make_shared<AvatarGlobals>();
  PlaySession& run = *game.session;
  run.calls.after(1000, [&] { ++calls_back; });
  TweenParams slow;
  slow.to["restrict_x_pct"] = 0.9;
  slow.time = 1000;
  slow.onComplete = [&] { ++calls_back; };
  run.calls.tween(tweened, slow);
  run.calls.listen(engine.runtime, "enterFrame", [&](Event&) {
    ++calls_back;
    return false;
  });
  engine.run_frames(1);
  ASSERT_EQ(calls_back, 1) << "the listener hears the level's frames";

  // Everything the run made, on the stage or not, and what it owns.
  std::vector<std::weak_ptr<DisplayObject>> made;
  collect_tree(engine.stage.root(), made);
  for (const auto& f : run.Followers) collect_tree(f, made);
  for (const auto& e : game.session->npc->views) collect_tree(e.view, made);
  std::vector<std::weak_ptr<Layout>> layouts{run.myLevel, run.bgLevel, run.hudLevel};
  ASSERT_GT(made.size(), before.size());
  const double tweened_at_leaving = tweened->restrict_x_pct;

  switch (GetParam().by) {
    case LeaveBy::Menu:
      game.leave_level();
      break;
    case LeaveBy::Retry:
      ASSERT_TRUE(game.setup_level(req));
      break;
    case LeaveBy::Continue: {
      LevelRequest again = req;
      again.checkpoint = checkpoint;
      ASSERT_TRUE(game.setup_level(again));
      ASSERT_EQ(game.session->save_point.last()->save_point, "save1") << "the run goes on from its checkpoint";
      break;
    }
  }
  calls_back = 0;
  engine.run_frames(45);  // 1.5 s: past every call the level set going

  EXPECT_EQ(calls_back, 0) << "a timer, tween or listener of the level called back";
  EXPECT_EQ(tweened->restrict_x_pct, tweened_at_leaving) << "the level's tween moved on";
  for (const auto& l : layouts) EXPECT_TRUE(l.expired()) << "a layout of the run";
  int survivors = 0;
  for (const auto& w : made) {
    auto p = w.lock();
    if (!p || before.count(p.get())) continue;
    if (++survivors <= 5) ADD_FAILURE() << "survives: " << p->name << " (" << p->cls << ")";
  }
  EXPECT_EQ(survivors, 0);
  if (GetParam().by == LeaveBy::Menu) {
    EXPECT_EQ(engine.timers.active(), timers_before);
    EXPECT_EQ(engine.tweens.active(), tweens_before);
    EXPECT_EQ(game.physics.body_count(), 0u);
  } else {
    EXPECT_TRUE(game.level_running());
    EXPECT_EQ(game.session->Score, GetParam().by == LeaveBy::Continue ? checkpoint->score : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(PlaySession, LeavingALevel,
                         ::testing::Values(LeaveCase{"Menu", LeaveBy::Menu}, LeaveCase{"Retry", LeaveBy::Retry},
                                           LeaveCase{"Continue", LeaveBy::Continue}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb
