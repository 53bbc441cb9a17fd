// The dragon fight played in its arena: the trigger starts it once, the fly
// in, the bursts, the side switches, four riders stomped off in order, the
// defeat and the level's end approaching again; the distant dragon; a
// death leaving nothing of the fight running.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/tweak.h"
#include "gameplay/boss_dragon.h"
#include "test_boss_fixture.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class DragonFight : public test::BossFight {
 protected:
  void SetUp() override { enter("Boss1 Arena", "boss1", "boss1_init"); }
  void stomp() { call_handler(boss, &ContactHandlers::stomp_cb, boss); }
  double W() const { return engine.stage.content_width; }
  double H() const { return engine.stage.content_height; }
  const Tweak::Boss1& t() const { return game.tweak.boss1; }
};

TEST_F(DragonFight, TheTriggerStartsTheFightOnceAndTheDragonFliesIn) {
  EXPECT_EQ(ai(), "boss1_hover");
  EXPECT_EQ(game.session->Boss_enemy_hp, 4);
  EXPECT_EQ(game.session->Boss_npc, boss);
  EXPECT_EQ(flag_layer()->speed.x, 0);
  EXPECT_EQ(boss->fields.string("boss_side"), "left");
  EXPECT_TRUE(game.physics.has_body(*boss));
  // The riders sit on the dragon, mirrored, 1 and 3 behind it.
  auto riders = boss1_riders(boss);
  ASSERT_EQ(riders.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(riders[i]->x, boss->x + W() * kRiderOffsets[i].x_pct / 100, 1e-6);
    EXPECT_NEAR(riders[i]->y, boss->y + H() * kRiderOffsets[i].y_pct / 100, 1e-6);
    EXPECT_DOUBLE_EQ(riders[i]->xScale, -0.6);
  }
  const auto& layer = boss->parent()->children();
  auto index = [&](const DisplayRef& v) { return std::find(layer.begin(), layer.end(), v) - layer.begin(); };
  EXPECT_LT(index(riders[0]), index(boss));
  EXPECT_LT(index(riders[2]), index(boss));
  EXPECT_GT(index(riders[1]), index(boss));

  fly(frames_for(t().boss_init_delay + t().boss_transition_time));
  EXPECT_NEAR(boss->x, W() * t().boss_left_pct / 100, 1e-6);
  EXPECT_NEAR(game.globals.Avatar_globals->restrict_x_pct, t().avatar_restrict_x_right_pct, 1e-9);
}

// Each rider sits on the dragon as drawn: the low part of its body rests on
// one of the dragon's parts, through the hover, the bursts and a side
// switch, facing either way, and through a stomp's flinch.
TEST_F(DragonFight, EveryRiderSitsOnTheDragonsDrawnBack) {
  const auto dragon = std::dynamic_pointer_cast<Sprite>(boss->fields.object("sprite"));
  ASSERT_TRUE(dragon);
  const auto def = game.art.Sprite_factory.entity(dragon->entity());
  ASSERT_TRUE(def);
  auto on_dragon = [&](Point c) {
    for (const EntityPart& p : def->parts)
      if (auto s = dragon->part(p.name); s && s->effectively_visible() && s->hit(c.x, c.y)) return true;
    return false;
  };
  const auto riders = boss1_riders(boss);
  ASSERT_EQ(riders.size(), 4u);
  std::array<int, 4> seated{}, looked{};
  std::set<bool> facings;
  auto look = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      const double was = boss->x;
      fly(1);
      if (boss->x < 0 || boss->x > W()) continue;  // off screen, turning
      // Riders are placed before the frame's tweens move the dragon across:
      // in a dash they trail it by a frame.
      if (std::abs(boss->x - was) > 6) continue;
      facings.insert(boss->xScale > 0);
      for (int i = 0; i < 4; ++i) {
        if (boss1_rider_fallen(boss, i + 1)) continue;
        const DisplayObject& r = *riders[i];
        // A little above the bottom of its body.
        const Point seat = r.local_to_content(0, 0.3 * r.content_height() / std::abs(r.yScale));
        ++looked[i];
        seated[i] += on_dragon(seat);
      }
    }
  };
  look(frames_for(dragon_phase(4)->switch_sides + 5200));
  stomp();  // rider 4 falls; the others stay through the flinch
  look(frames_for(1500));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_GT(looked[i], 150);
    EXPECT_EQ(seated[i], looked[i]) << "frames it sat on the dragon";
  }
  EXPECT_EQ(facings.size(), 2u) << "seen facing both ways";
}

TEST_F(DragonFight, BurstsFireAwayFromItsSideAndTheSwitchCrossesTheScreen) {
  const DragonPhase* p = dragon_phase(4);
  ASSERT_TRUE(p);
  fly(frames_for(p->initial_firing_delay) - 3);
  EXPECT_FALSE(boss->fields.has("fire_mode"));
  fly(5);
  EXPECT_EQ(boss->fields.string("fire_mode"), "right");
  EXPECT_DOUBLE_EQ(boss->fields.number("refire_delay"), 600);
  fly(frames_for(p->firing_time));
  EXPECT_FALSE(npc_runtime(game).bullets.empty());
  EXPECT_FALSE(boss->fields.has("fire_mode"));  // the pause between bursts
  // The switch at 8 s: off the far edge by 10.4 s, turned there, back at 80% W by 13 s.
  fly(frames_for(p->switch_sides + 2400) - frames_for(p->initial_firing_delay + p->firing_time) + 2);
  EXPECT_EQ(boss->fields.string("boss_side"), "right");
  EXPECT_NEAR(boss->x, W() * 1.3, 1e-6);
  EXPECT_LT(boss->xScale, 0);
  for (const auto& r : boss1_riders(boss)) EXPECT_GT(r->xScale, 0);
  EXPECT_EQ(ai(), "boss1_hover");
  fly(frames_for(2700));
  EXPECT_NEAR(boss->x, W() * t().boss_right_pct / 100, 1e-6);
  EXPECT_NEAR(game.globals.Avatar_globals->restrict_x_pct, t().avatar_restrict_x_pct, 1e-9);
  // The next attack fires the other way.
  fly(frames_for(dragon_phase(4)->initial_firing_delay) + 1);
  EXPECT_EQ(boss->fields.string("fire_mode"), "left");
}

TEST_F(DragonFight, AStompFromAboveKnocksOffTheLastRiderOnAndTheDragonRecovers) {
  fly(frames_for(3500));  // flown in, hovering at full swing
  // Bring the dragon under the falling hero: the contact rules stomp it.
  const auto riders = boss1_riders(boss);
  bool stomped = false;
  for (int i = 0; i < 60 && !stomped; ++i) {
    const Point hero = game.session->Avatar->local_to_content(0, 0);
    const Point at = boss->parent()->content_to_local(hero.x, hero.y + 150);
    boss->x = at.x;
    boss->fields.set("start_y", at.y);
    boss->fields.set("hover_pct", 0.0);
    frames(1);
    stomped = game.session->Boss_enemy_hp == 3;
  }
  ASSERT_TRUE(stomped);
  EXPECT_LT(game.physics.linear_velocity(*game.session->Avatar).y, 0);  // the rebound
  EXPECT_TRUE(boss1_rider_fallen(boss, 4));
  EXPECT_FALSE(boss1_rider_fallen(boss, 3));
  EXPECT_EQ(ai(), "boss1_stagger");
  EXPECT_TRUE(boss->fields.flag("recover_from_stomp"));
  EXPECT_EQ(std::dynamic_pointer_cast<Sprite>(riders[3]->fields.object("sprite"))->state(), "ko");
  // A second stomp during the flight to the centre does nothing.
  stomp();
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);
  fly(3);
  // The fallen rider tumbles through everything.
  auto body = PhysicsWorld::body_of(*riders[3]);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->type(), BodyType::Dynamic);
  const double y = riders[3]->y;
  fly(frames_for(900));
  EXPECT_NEAR(boss->x, W() * 0.5, 1e-6);
  EXPECT_GT(riders[3]->y, y);
  // The switch after a stomp keeps the side; the attack resumes with the row for 3.
  fly(2);
  EXPECT_FALSE(boss->fields.flag("recover_from_stomp"));
  EXPECT_EQ(boss->fields.string("boss_side"), "left");
  fly(frames_for(5200));
  EXPECT_EQ(ai(), "boss1_hover");
  EXPECT_NEAR(boss->x, W() * t().boss_left_pct / 100, 1e-6);
  EXPECT_DOUBLE_EQ(boss->fields.number("refire_delay"), 500);
}

TEST_F(DragonFight, FourStompsFreeTheDragonOnceAndTheFlagApproachesAgain) {
  fly(frames_for(3500));  // the hero on the right, out of the dragon's way
  std::vector<double> marks;
  for (int n = 4; n >= 1; --n) {
    marks.push_back(game.session->Boss_enemy_hp);
    stomp();
    EXPECT_TRUE(boss1_rider_fallen(boss, n));
    fly(frames_for(1100));  // past the flight to the centre
  }
  marks.push_back(game.session->Boss_enemy_hp);
  EXPECT_EQ(marks, (std::vector<double>{4, 3, 2, 1, 0}));
  EXPECT_EQ(counts.victories, 1);
  stomp();  // freed for good
  EXPECT_EQ(counts.victories, 1);
  fly(frames_for(1000));
  // The fly-off: no body, the flag layer moves, the hero glides home.
  EXPECT_FALSE(game.physics.has_body(*boss));
  EXPECT_EQ(flag_layer()->speed.x, 1);
  EXPECT_TRUE(unlocked_key("dragonslayer"));
  EXPECT_TRUE(unlocked_key("fast_dragonslayer"));
  const double off = flag_layer()->offset.x;
  fly(frames_for(2100));
  EXPECT_GT(flag_layer()->offset.x, off);
  EXPECT_NEAR(game.globals.Avatar_globals->restrict_x_pct, game.tweak.avatar.restrict_x_pct, 1e-9);
  EXPECT_GT(std::fabs(boss->x - W() * 0.5), W() * 0.9);  // off the screen the way it faces
  EXPECT_EQ(counts.victories, 1);
  EXPECT_EQ(live_entries(), 0);
  // The level's end comes and is won.
  EXPECT_TRUE(run_until([&] {
    if (game.session->Avatar && game.session->Avatar->y > 320 && game.physics.linear_velocity(*game.session->Avatar).y > 0) tap();
    return game.result() != LevelResult::None;
  }, 1500));
  EXPECT_EQ(game.result(), LevelResult::Win);
}

TEST_F(DragonFight, AStompDuringATimedSwitchCountsAndComesBackToTheSideItWasHeadingFor) {
  fly(frames_for(dragon_phase(4)->switch_sides + 600));
  ASSERT_EQ(boss->fields.string("boss_side"), "right");
  stomp();
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);
  fly(frames_for(1000) + frames_for(7000));
  EXPECT_EQ(boss->fields.string("boss_side"), "right");
  EXPECT_NEAR(boss->x, W() * t().boss_right_pct / 100, 1e-6);
}

TEST_F(DragonFight, TheLastRiderBringsTheFastestRow) {
  for (int i = 0; i < 3; ++i) {
    stomp();
    fly(frames_for(1100));
  }
  fly(frames_for(5000));
  EXPECT_EQ(ai(), "boss1_hover");
  EXPECT_DOUBLE_EQ(boss->fields.number("refire_delay"), 160);
  const DragonPhase* p = dragon_phase(1);
  EXPECT_EQ(p->firing_time, 800);
  EXPECT_EQ(p->reload_time, 600);
  EXPECT_EQ(p->switch_sides, 15000);
  EXPECT_EQ(dragon_phase(0), nullptr);
}

TEST_F(DragonFight, TheHerosDeathFadesTheDistantDragonAndNothingOfTheFightOutlivesTheRuntime) {
  DisplayRef far = object("far dragon");
  Layer* distant = game.session->myLevel->find_layer(layer_name::distant_boss);
  ASSERT_TRUE(far && distant);
  fly(frames_for(3200));
  ASSERT_TRUE(boss->fields.has("fire_mode"));
  game.globals.Never_die = false;
  avatar_die(*game.session);
  frames(frames_for(600));
  EXPECT_DOUBLE_EQ(distant->view->alpha, 0);
  npc_deinit(game);
  EXPECT_EQ(live_entries(), 0);
  EXPECT_FALSE(boss->fields.has("fire_mode"));
  const double x = boss->x, y = boss->y;
  frames(frames_for(9000));
  EXPECT_DOUBLE_EQ(boss->x, x);
  EXPECT_DOUBLE_EQ(boss->y, y);
}

}  // namespace
}  // namespace wb
