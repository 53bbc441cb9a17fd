// A level's run belongs to it: leaving a level mid-run and starting the next
// leaves nothing of the first behind (objects, bodies, timers, tweens,
// listeners), whatever the hero had going.
#include <gtest/gtest.h>

#include <memory>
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

void collect(const DisplayRef& v, std::vector<std::weak_ptr<DisplayObject>>& out) {
  if (!v) return;
  out.push_back(v);
  for (const auto& c : v->children()) collect(c, out);
}

std::set<const DisplayObject*> live(const DisplayRef& root) {
  std::vector<std::weak_ptr<DisplayObject>> all;
  collect(root, all);
  std::set<const DisplayObject*> out;
  for (const auto& w : all)
    if (auto p = w.lock()) out.insert(p.get());
  return out;
}

TEST(PlaySession, LeavingLevel1MidRunWithEveryPowerUpLeavesNothingForLevel2) {
  Engine engine(source_options());
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  game.startup();
  engine.run_frames(2);
  const auto before = live(engine.stage.root());
  const std::size_t timers_before = engine.timers.active(), tweens_before = engine.tweens.active();

  LevelRequest one;
  one.layout = shipped_catalogue().layout_of(1);
  one.level_index = 1;
  one.hero_index = 17;
  one.powerups = game.powerup_types;  // every kind
  ASSERT_TRUE(game.setup_level(one));
  auto& st = engine.stage;
  // Flap along for a while: the run has started, things have been hit,
  // shot and picked up.
  for (int f = 0; f < 150; ++f) {
    if (f % 7 == 0) {
      engine.touch("began", st.content_width / 2, st.content_height / 2);
      engine.touch("ended", st.content_width / 2, st.content_height / 2);
    }
    engine.run_frames(1);
  }
  ASSERT_TRUE(game.result() == LevelResult::None) << "the run is still going";
  ASSERT_EQ(game.avatar_state(), HeroState::Normal);
  const AvatarController& ctl = avatar_controller(game);
  EXPECT_TRUE(ctl.shield_on);
  EXPECT_TRUE(ctl.control_on);
  EXPECT_TRUE(ctl.magnet_circle);

  // Everything the run made, whether still on the stage or not.
  std::vector<std::weak_ptr<DisplayObject>> run;
  collect(engine.stage.root(), run);
  for (const auto& f : game.session->Followers) collect(f, run);
  std::weak_ptr<NpcRuntime> npc = game.npc;
  std::weak_ptr<Layout> level = game.session->myLevel, bg = game.session->bgLevel, hud = game.session->hudLevel;
  ASSERT_GT(game.physics.body_count(), 0u);

  game.leave_level();
  EXPECT_EQ(game.physics.body_count(), 0u);
  engine.run_frames(10);  // the hero's group fades out for 200 ms
  EXPECT_EQ(engine.timers.active(), timers_before);
  EXPECT_EQ(engine.tweens.active(), tweens_before);
  EXPECT_FALSE(ctl.shield_on || ctl.control_on || ctl.laser_on);
  EXPECT_FALSE(game.session->Laser_active);

  LevelRequest two = one;
  two.layout = shipped_catalogue().layout_of(2);
  two.level_index = 2;
  two.powerups.clear();
  ASSERT_TRUE(game.setup_level(two));
  engine.run_frames(30);

  EXPECT_TRUE(level.expired() && bg.expired() && hud.expired()) << "the first level's layouts";
  EXPECT_TRUE(npc.expired() || npc.lock() == game.npc) << "the NPC table";
  int survivors = 0;
  for (const auto& w : run) {
    auto p = w.lock();
    if (!p || before.count(p.get())) continue;
    if (++survivors <= 5) ADD_FAILURE() << "survives: " << p->name << " (" << p->cls << ")";
  }
  EXPECT_EQ(survivors, 0);
  // The hero starts the new level plain.
  EXPECT_FALSE(ctl.shield_on || ctl.control_on || ctl.laser_on);
  EXPECT_FALSE(ctl.magnet_circle);
  EXPECT_EQ(ctl.stomp_combo, 1);
  EXPECT_EQ(game.session->Score, 0);
  EXPECT_EQ(game.session->Coins_collected, 0);
}

}  // namespace
}  // namespace wb
