// The serpent fight played in its arena: the segments and their emitters
// (none with lite graphics), dashes looping through each phase's lines,
// the path the segments follow, power-up drops that go when taken or at
// the end of their drift, knockbacks by a grown hero, the defeat once, and
// a clean leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/emitter.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/tweak.h"
#include "gameplay/boss_snake.h"
#include "test_boss_fixture.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class SerpentFight : public test::BossFight {
 protected:
  void begin(bool lite = false) {
    game.save.savedata["options"]["lite_graphics"] = lite;
    enter("Boss3 Arena", "boss3", "boss3_init");
  }
  void to_dashing() { ASSERT_TRUE(run_until([&] { return ai() == "boss3_normal"; }, 200)); }
  // Until the next dash begins (the head jumps to its start point).
  void to_next_dash() {
    const double i = boss->fields.number("pattern_index"), p = boss->fields.number("phase");
    ASSERT_TRUE(run_until([&] {
      return boss->fields.number("pattern_index") != i || boss->fields.number("phase") != p ||
             (!boss->fields.flag("falling") && boss->fields.string("pattern_state") == "initial offscreen" &&
              boss->fields.number("pattern_index") != i);
    }, 900));
  }
  void knock() { call_handler(boss, &ContactHandlers::on_knockback, boss3_segments(boss)[3]); }
  double W() const { return engine.stage.content_width; }
  double H() const { return engine.stage.content_height; }
  double now() const { return engine.clock.now_ms(); }
};

TEST_F(SerpentFight, TheStartBuildsEightShrinkingSegmentsEachWithFireAndTrail) {
  begin();
  EXPECT_EQ(ai(), "boss3_delay");
  EXPECT_EQ(game.session->Boss_enemy_hp, 4);
  EXPECT_EQ(flag_layer()->speed.x, 0);
  EXPECT_TRUE(PhysicsWorld::body_of(*boss)->is_sensor());
  EXPECT_EQ(boss->fields.object("snake_boss"), boss);
  ASSERT_TRUE(boss->fields.object("emitter"));
  const auto segs = boss3_segments(boss);
  ASSERT_EQ(segs.size(), 8u);
  const auto& layer = boss->parent()->children();
  auto index = [&](const DisplayRef& v) { return std::find(layer.begin(), layer.end(), v) - layer.begin(); };
  for (std::size_t i = 0; i < segs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(segs[i]->xScale, kSerpentSegments[i].scale);
    EXPECT_EQ(segs[i]->fields.object("snake_boss"), boss);
    EXPECT_EQ(segs[i]->cls, "NPC");
    EXPECT_GT(index(segs[i]), i ? index(segs[i - 1]) : index(boss));  // drawn over the one before
    const auto em = boss3_segment_emitters(boss, i);
    ASSERT_EQ(em.size(), 2u);
    EXPECT_LT(index(em[1]), index(boss));  // the trail behind the whole serpent
    auto body = PhysicsWorld::body_of(*segs[i]);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->is_sensor());
    if (i > 0) {
      EXPECT_NEAR(kSerpentSegments[i].segment_dist - kSerpentSegments[i - 1].segment_dist,
                  80 * kSerpentSegments[i - 1].scale, 1e-9);
    }
  }
  // All parts wait at the head, above the screen, until the first dash.
  for (const auto& s : segs) EXPECT_DOUBLE_EQ(s->y, boss->y);
}

TEST_F(SerpentFight, LiteGraphicsLeavesTheSegmentsWithoutEmitters) {
  begin(true);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(boss3_segment_emitters(boss, i).empty());
  EXPECT_TRUE(boss->fields.object("emitter"));
}

TEST_F(SerpentFight, DashesLoopThroughThePhaseWithTheSegmentsOnTheHeadsPath) {
  begin();
  to_dashing();
  EXPECT_DOUBLE_EQ(boss->fields.number("phase"), 1);
  EXPECT_DOUBLE_EQ(boss->fields.number("pattern_index"), 1);
  EXPECT_NEAR(boss->fields.number("pattern_angle"), 120, 5);
  EXPECT_EQ(boss->fields.string("pattern_state"), "initial offscreen");
  ASSERT_TRUE(run_until([&] { return boss->fields.string("pattern_state") == "onscreen"; }, 300));
  fly(20);
  // The segments trail along the path, never further than their distance.
  const auto segs = boss3_segments(boss);
  double prev = 0;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const double d = std::hypot(segs[i]->x - boss->x, segs[i]->y - boss->y);
    EXPECT_LE(d, kSerpentSegments[i].segment_dist + 1e-6);
    EXPECT_GT(d, prev);
    prev = d;
  }
  for (int dash = 2; dash <= 6; ++dash) {
    to_next_dash();
    EXPECT_DOUBLE_EQ(boss->fields.number("pattern_index"), dash == 6 ? 1 : dash);
  }
  EXPECT_DOUBLE_EQ(boss->fields.number("phase"), 1);
}

TEST_F(SerpentFight, ThePhaseThreeLinesRepeatExactly) {
  begin();
  to_dashing();
  boss->fields.set("phase", 3.0);
  boss->fields.set("pattern_index", 0.0);
  const double c = std::cos(30 * std::numbers::pi / 180), s = std::sin(30 * std::numbers::pi / 180);
  for (int round = 0; round < 2; ++round) {
    boss3_next_dash(*game.session, boss);
    EXPECT_NEAR(boss->x, 0.5 * W() - c * 0.8 * W() - 400 * s, 1e-9);
    EXPECT_NEAR(boss->y, 0.5 * H() - s * 0.8 * W() - 400 * c, 1e-9);
    EXPECT_DOUBLE_EQ(boss->rotation, 30);
    for (int i = 0; i < 5; ++i) boss3_next_dash(*game.session, boss);
  }
  // After a reset every segment sits at the start point.
  for (const auto& seg : boss3_segments(boss)) {
    const auto p = boss3_path(boss)->behind(boss->x, boss->y, boss->rotation, seg->fields.number("segment_dist"));
    EXPECT_DOUBLE_EQ(p.x, boss->x);
    EXPECT_DOUBLE_EQ(p.y, boss->y);
  }
}

// The phase is a number on the boss, which a layout may set to anything:
// only a whole one of the table's finds a row (the sanitizer build stops on
// a cast of 1e20 or NaN to int).
TEST(SerpentPhases, OnlyAWholePhaseOfTheTableFindsARow) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {0.0, -1.0, 1.5, 5.0, 1e20, -1e20, inf, -inf, std::nan("")})
    EXPECT_EQ(serpent_phase(bad), nullptr) << bad;
  for (int n = 1; n <= 4; ++n) EXPECT_NE(serpent_phase(n), nullptr) << n;
}

TEST(SerpentPathTest, PointsBehindTheHeadFollowTheRecordedPath) {
  SerpentPath path;
  path.reset(0, 0, 0);
  path.record(100, 0, 10);
  path.record(100, 100, 20);
  struct Case {
    double d;
    double x, y;
  };
  // Head at (100, 150): 50 to the newest point, then 100 down to the corner, then 100 across.
  const std::vector<Case> cases = {{0, 100, 150}, {25, 100, 125}, {50, 100, 100}, {100, 100, 50},
                                   {175, 75, 0},  {250, 0, 0},    {1000, 0, 0}};
  for (const auto& c : cases) {
    const auto p = path.behind(100, 150, 30, c.d);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.d;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.d;
  }
  // Rotation is interpolated too.
  EXPECT_NEAR(path.behind(100, 150, 30, 25).rotation, 25, 1e-9);
  EXPECT_NEAR(path.behind(100, 150, 30, 100).rotation, 15, 1e-9);
  // The window stays 200 points: the oldest drops off.
  for (int i = 0; i < 300; ++i) path.record(200 + i * 10, 0, 0);
  EXPECT_DOUBLE_EQ(path.oldest().x, 200 + 100 * 10);
}

TEST_F(SerpentFight, AGrownHerosTouchKnocksItBackAndItFallsHarmlesslyOffTheScreen) {
  begin();
  to_dashing();
  avatar_apply_powerup(*game.session, game.session->Avatar, PowerupRecord::from_fields([] {
                         PropStore f;
                         f.set("grow_duration", 10.0);
                         return f;
                       }()));
  fly(frames_for(600));
  bool knocked = false;
  for (int i = 0; i < 60 && !knocked; ++i) {
    const Point hero = game.session->Avatar->local_to_content(0, 0);
    const Point at = boss->parent()->content_to_local(hero.x, hero.y);
    boss->fields.set("desired_x", at.x);
    boss->fields.set("desired_y", at.y);
    boss->fields.set("desired_dx", 0.0);
    boss->fields.set("desired_dy", 0.0);
    fly(1);
    knocked = game.session->Boss_enemy_hp == 3;
  }
  ASSERT_TRUE(knocked);
  const double t0 = now();
  EXPECT_TRUE(boss->fields.flag("falling"));
  EXPECT_DOUBLE_EQ(boss->fields.number("phase"), 2);
  const double y = boss->y;
  fly(5);
  EXPECT_LT(boss->y, y);  // thrown up first
  knock();                // touched again while falling: nothing
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);
  to_next_dash();
  EXPECT_GE(now() - t0, game.tweak.boss3.phase_delay - 100);
  EXPECT_FALSE(boss->fields.flag("falling"));
  EXPECT_NEAR(boss->fields.number("speed"), 400, 1e-9);
}

TEST_F(SerpentFight, FourKnockbacksBreakItApartOnce) {
  begin();
  to_dashing();
  std::vector<double> marks{game.session->Boss_enemy_hp};
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      ASSERT_TRUE(run_until([&] { return !boss->fields.flag("falling"); }, 900));
    }
    knock();
    marks.push_back(game.session->Boss_enemy_hp);
  }
  EXPECT_EQ(marks, (std::vector<double>{4, 3, 2, 1, 0}));
  EXPECT_EQ(ai(), "boss3_dying");
  EXPECT_EQ(counts.victories, 1);
  knock();
  EXPECT_EQ(counts.victories, 1);
  EXPECT_TRUE(unlocked_key("serpentslayer"));
  EXPECT_TRUE(unlocked_key("fast_serpentslayer"));
  EXPECT_EQ(flag_layer()->speed.x, 1);
  for (const auto& s : boss3_segments(boss)) EXPECT_EQ(PhysicsWorld::body_of(*s)->type(), BodyType::Dynamic);
  EXPECT_EQ(PhysicsWorld::body_of(*boss)->type(), BodyType::Dynamic);
  // The parts fall; their emitters go with them.
  fly(frames_for(1500));
  const auto segs = boss3_segments(boss);
  const auto em = boss3_segment_emitters(boss, 5);
  EXPECT_NEAR(em[0]->x, segs[5]->x, 30);  // a frame behind the falling part
  EXPECT_NEAR(em[0]->y, segs[5]->y, 30);
  EXPECT_GT(segs[5]->y, H());
  EXPECT_EQ(live_entries(), 0);
}

TEST_F(SerpentFight, PowerUpsDriftInAndGoWhenTakenOrAtTheEndOfTheirDrift) {
  begin();
  to_dashing();
  boss->fields.set("next_powerup_time", now() - 1);
  fly(1);
  auto drops = boss3_powerups(boss);
  ASSERT_EQ(drops.size(), 1u);
  DisplayRef p = drops[0];
  EXPECT_EQ(p->cls, "powerup");
  EXPECT_DOUBLE_EQ(p->fields.number("grow_duration"), 2);
  EXPECT_GT(boss->fields.number("next_powerup_time"), now() + 3900);
  fly(frames_for(1000));
  EXPECT_NEAR(p->x, 1.2 * W() - 1.4 * W() / 4, 15);
  // Taken by the hero: shrunk into it, then gone with its tweens.
  Event ev;
  ev.name = "collision";
  ev.phase = "began";
  ev.target = game.session->Avatar;
  ev.other = p;
  avatar_on_collision(*game.session, game.session->Avatar, ev);
  EXPECT_TRUE(game.session->Avatar->fields.flag("supersized") || p->fields.flag("powerup_awarded"));
  fly(frames_for(400));
  EXPECT_TRUE(p->is_removed());
  EXPECT_TRUE(boss3_powerups(boss).empty());
  // Left alone, one goes at the end of its drift.
  boss->fields.set("next_powerup_time", now() - 1);
  fly(1);
  ASSERT_EQ(boss3_powerups(boss).size(), 1u);
  DisplayRef q = boss3_powerups(boss)[0];
  fly(frames_for(3900));
  EXPECT_FALSE(q->is_removed());
  fly(frames_for(200));
  EXPECT_TRUE(q->is_removed());
  const double y = q->y;
  fly(5);
  EXPECT_DOUBLE_EQ(q->y, y);  // its weave ended with it
}

TEST_F(SerpentFight, LeavingMidFightStopsEveryTimerAndRemovesTheParts) {
  begin();
  fly(3);
  npc_deinit(game);
  EXPECT_EQ(live_entries(), 0);
  for (const auto& s : boss3_segments(boss)) EXPECT_TRUE(s->is_removed());
  const double x = boss->x, y = boss->y;
  fly(frames_for(3000));
  EXPECT_EQ(ai(), "boss3_delay");  // the fight start never came
  EXPECT_DOUBLE_EQ(boss->x, x);
  EXPECT_DOUBLE_EQ(boss->y, y);
}

}  // namespace
}  // namespace wb
