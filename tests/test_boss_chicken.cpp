// The chicken fight played in its arena: the emerge, three phases with
// their rings, volleys and sub-bosses, the ring hit test, phase ends by
// laser kills, the defeat, and a clean-up that leaves nothing running.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "app/course.h"
#include "app/play.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/tweak.h"
#include "gameplay/boss_chicken.h"
#include "test_boss_fixture.h"
#include "tests/draw_order.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class ChickenFight : public test::BossFight {
 protected:
  void SetUp() override { enter("Boss2 Arena", "boss2", "boss2_init"); }
  double W() const { return engine.stage.content_width; }
  double H() const { return engine.stage.content_height; }
  // Runs until the phase start (the emerge, or the pause between phases).
  void to_phase() {
    ASSERT_TRUE(run_until([&] { return ai() == "boss2_normal"; }, 200));
  }
  // A laser shot reached it: the hero's laser rule, as the contact leaves it.
  void laser_kill(const DisplayRef& v) {
    v->fields.set("laser_hit", true);
    avatar_dislodge(*game.session, v);
  }
  // The chicken's own bullets on the screen, with their headings in degrees.
  std::vector<double> bullet_angles() {
    std::vector<double> out;
    for (const auto& c : boss->parent()->children()) {
      auto s = std::dynamic_pointer_cast<Sprite>(c);
      if (!s || s->entity() != "enemy_bullet" || s->is_removed() || seen.count(c)) continue;
      seen.insert(c);
      const Point v = game.physics.linear_velocity(*s);
      out.push_back(std::round(std::atan2(v.y, v.x) * 180 / std::numbers::pi));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::set<DisplayRef> seen;  // held, so no address is reused
};

TEST_F(ChickenFight, TheChickenEmergesWithItsCopterThenPhaseOneRaisesFiveRings) {
  EXPECT_EQ(ai(), "boss2_delay");
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);
  EXPECT_FALSE(game.session->Laser_active);
  EXPECT_EQ(flag_layer()->speed.x, 0);
  auto copters = boss2_copters(boss);
  ASSERT_EQ(copters.size(), 1u);
  fly(3);
  // It follows a frame behind the rising chicken.
  EXPECT_NEAR(copters[0]->y, boss->y - 0.15 * H(), 10);
  EXPECT_DOUBLE_EQ(copters[0]->x, boss->x);

  to_phase();
  EXPECT_NEAR(boss->y, 0.5 * H(), 1);
  EXPECT_TRUE(game.session->Laser_active);
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);
  const auto rings = boss2_rings(boss);
  ASSERT_EQ(rings.size(), 5u);
  const std::vector<std::size_t> bricks{24, 27, 30, 30, 30};
  ASSERT_TRUE(game.session->hudLevel);
  const auto hud = draw_place(*engine.stage.root(), game.session->hudLevel->view.get());
  ASSERT_TRUE(hud);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    EXPECT_EQ(rings[i]->cls, "star castle");
    EXPECT_EQ(boss2_bricks(rings[i]).size(), bricks[i]);
    EXPECT_TRUE(game.physics.has_body(*rings[i]));
    const auto at = draw_place(*engine.stage.root(), rings[i].get());
    ASSERT_TRUE(at);
    EXPECT_LT(*at, *hud) << "the overlay shows over the rings";
  }
  fly(2);
  const Point at = boss->local_to_content(0, 0);
  EXPECT_NEAR(rings[0]->x, at.x, 1e-6);
  // The rings turn, each its own way.
  const double r0 = rings[0]->rotation, r1 = rings[1]->rotation;
  fly(10);
  EXPECT_GT(rings[0]->rotation, r0);
  EXPECT_LT(rings[1]->rotation, r1);
}

// The phase is a number on the boss, which a layout may set to anything:
// only a whole one of the table's finds a row (the sanitizer build stops on
// a cast of 1e20 or NaN to int).
TEST(ChickenPhases, OnlyAWholePhaseOfTheTableFindsARow) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {0.0, -1.0, 1.5, 4.0, 1e20, -1e20, inf, -inf, std::nan("")})
    EXPECT_EQ(chicken_phase(bad), nullptr) << bad;
  for (int n = 1; n <= 3; ++n) EXPECT_NE(chicken_phase(n), nullptr) << n;
}

TEST_F(ChickenFight, VolleysComeEveryTwoSecondsCyclingTheAngleSets) {
  to_phase();
  const std::vector<std::vector<double>> sets = {
      {-155, 155, 180}, {-165, 165}, {-165, 165, 180}, {-155, 155, 180}};  // 205 and 195 read as -155, -165
  double waited = 500;
  for (const auto& want : sets) {
    int n = 0;
    std::vector<double> got;
    while ((got = bullet_angles()).empty() && n < 100) {
      fly(1);
      ++n;
    }
    EXPECT_EQ(got, want);
    EXPECT_NEAR(n * 1000.0 / 30, waited, 70);
    waited = 2000;
  }
}

// Its shots carry the hero's category bit among others: a driver and the
// autopilot see them as the deadly things they are.
TEST_F(ChickenFight, ItsOwnShotsAreListedAheadAsDeadly) {
  to_phase();
  std::vector<DisplayRef> shots;
  for (int n = 0; shots.empty() && n < 100; ++n) {
    fly(1);
    for (const auto& c : boss->parent()->children())
      if (auto s = std::dynamic_pointer_cast<Sprite>(c); s && s->entity() == "enemy_bullet" && !s->is_removed())
        shots.push_back(c);
  }
  ASSERT_FALSE(shots.empty());
  Course course;
  const nlohmann::ordered_json st = drive_state(game, 1, &course);
  for (const auto& s : shots) {
    const Point at = game.physics.body_position(*s);
    const auto body = std::find_if(course.bodies().begin(), course.bodies().end(),
                                   [&](const CourseBody& b) { return b.obj == s; });
    ASSERT_NE(body, course.bodies().end()) << "the planner does not see a shot at " << at.x << ", " << at.y;
    EXPECT_EQ(body->harm, ContactHarm::Deadly);
    EXPECT_GT(body->solid_reach, 0);
    const auto item = std::find_if(st["ahead"].begin(), st["ahead"].end(), [&](const auto& a) {
      return a["shape"] == "circle" && std::abs(a["cx"].template get<double>() - at.x) < 1e-2 &&
             std::abs(a["cy"].template get<double>() - at.y) < 1e-2;
    });
    ASSERT_NE(item, st["ahead"].end()) << "no item at " << at.x << ", " << at.y << " in " << st["ahead"].dump();
    EXPECT_EQ((*item)["harm"], "deadly");
    EXPECT_EQ((*item)["kind"], "hazard");
  }
}

TEST_F(ChickenFight, AShotKnocksOutTheFirstBrickWithinReachOrPassesThroughTheGap) {
  to_phase();
  DisplayRef ring = boss2_rings(boss)[0];
  const auto bricks = boss2_bricks(ring);  // as built: brick k at k × 15 degrees
  ASSERT_EQ(bricks.size(), 24u);
  auto shot_at = [&](const DisplayRef& b) {
    Event ev;
    const Point at = ring->local_to_content(b->x, b->y);  // the ring's turn and place count
    ev.x = at.x;
    ev.y = at.y;
    return ev;
  };
  auto standing = [&](const DisplayRef& b) {
    auto left = boss2_bricks(ring);
    return std::find(left.begin(), left.end(), b) != left.end();
  };
  EXPECT_TRUE(boss2_on_ring_hit(*game.session, ring, shot_at(bricks[0])));
  EXPECT_FALSE(standing(bricks[0]));
  EXPECT_EQ(boss2_bricks(ring)[0], bricks[23]);  // the last took its place
  frames(5);
  EXPECT_DOUBLE_EQ(bricks[0]->alpha, 0);
  // Neighbours lie within one brick length: the first in list order goes.
  EXPECT_TRUE(boss2_on_ring_hit(*game.session, ring, shot_at(bricks[1])));
  EXPECT_FALSE(standing(bricks[1]));
  EXPECT_TRUE(standing(bricks[2]));
  EXPECT_TRUE(boss2_on_ring_hit(*game.session, ring, shot_at(bricks[23])));
  EXPECT_FALSE(standing(bricks[23]));
  // Three in a row gone: a shot at the middle one passes.
  EXPECT_FALSE(boss2_on_ring_hit(*game.session, ring, shot_at(bricks[0])));
  EXPECT_EQ(boss2_bricks(ring).size(), 21u);
  // Emptied, the ring lets every shot through but keeps its body and turn.
  while (!boss2_bricks(ring).empty()) ASSERT_TRUE(boss2_on_ring_hit(*game.session, ring, shot_at(boss2_bricks(ring)[0])));
  EXPECT_FALSE(boss2_on_ring_hit(*game.session, ring, shot_at(bricks[7])));
  EXPECT_TRUE(game.physics.has_body(*ring));
  const double r = ring->rotation;
  frames(3);
  EXPECT_NE(ring->rotation, r);
}

TEST_F(ChickenFight, ThreePhasesThenTheDefeatOnce) {
  // A kill while it emerges does nothing.
  boss2_end_phase(*game.session, boss);
  EXPECT_DOUBLE_EQ(boss->fields.number("boss_phase"), 1);
  to_phase();
  auto rings1 = boss2_rings(boss);
  laser_kill(boss);
  EXPECT_EQ(ai(), "boss2_delay");
  EXPECT_FALSE(game.session->Laser_active);
  EXPECT_EQ(game.session->Boss_enemy_hp, 3);  // between phases: the value of the phase just ended
  EXPECT_TRUE(boss2_rings(boss).empty());
  laser_kill(boss);  // between phases: nothing
  EXPECT_DOUBLE_EQ(boss->fields.number("boss_phase"), 2);
  fly(frames_for(850));
  for (const auto& r : rings1) EXPECT_TRUE(r->is_removed());

  to_phase();
  EXPECT_EQ(game.session->Boss_enemy_hp, 2);
  EXPECT_EQ(boss2_rings(boss).size(), 2u);
  auto subs = boss2_subbosses(boss);
  ASSERT_EQ(subs.size(), 4u);
  EXPECT_EQ(boss2_copters(boss).size(), 5u);
  for (const auto& s : subs) EXPECT_TRUE(boss2_rings(s).empty());
  EXPECT_NEAR(subs[0]->x, 0.6 * W(), 1e-9);
  // The sub-bosses hover and fire left through the NPC runtime.
  const std::size_t before = npc_runtime(game).bullets.size();
  fly(frames_for(3100));
  EXPECT_GE(npc_runtime(game).bullets.size(), before + 4);
  // Killed out of order, each leaves the list; a dead one is not run again.
  laser_kill(subs[2]);
  laser_kill(subs[0]);
  EXPECT_EQ(boss2_subbosses(boss), (std::vector<DisplayRef>{subs[1], subs[3]}));
  EXPECT_EQ(boss2_copters(boss).size(), 3u);
  EXPECT_FALSE(subs[2]->fields.has("ai"));
  const DisplayRef dead_copter = subs[2]->fields.object("copter");
  const double cy = dead_copter->y;
  fly(10);
  EXPECT_LT(dead_copter->y, cy);  // the copter rises away
  EXPECT_EQ(PhysicsWorld::body_of(*subs[2])->type(), BodyType::Dynamic);

  laser_kill(boss);
  for (const auto& s : {subs[1], subs[3]}) EXPECT_FALSE(s->fields.has("ai"));
  EXPECT_TRUE(boss2_subbosses(boss).empty());
  to_phase();
  EXPECT_EQ(game.session->Boss_enemy_hp, 1);
  auto subs3 = boss2_subbosses(boss);
  ASSERT_EQ(subs3.size(), 5u);
  for (const auto& s : subs3) {
    ASSERT_EQ(boss2_rings(s).size(), 1u);
    EXPECT_EQ(boss2_bricks(boss2_rings(s)[0]).size(), 15u);
  }

  laser_kill(boss);
  EXPECT_EQ(ai(), "boss2_dying");
  EXPECT_EQ(game.session->Boss_enemy_hp, 0);
  fly(2);
  EXPECT_EQ(counts.victories, 1);
  EXPECT_TRUE(unlocked_key("chickenslayer"));
  EXPECT_TRUE(unlocked_key("fast_chickenslayer"));
  laser_kill(boss);  // dying: nothing
  fly(frames_for(3100));
  EXPECT_FALSE(boss->fields.has("ai"));
  EXPECT_EQ(PhysicsWorld::body_of(*boss)->type(), BodyType::Dynamic);
  EXPECT_EQ(flag_layer()->speed.x, 1);
  EXPECT_EQ(counts.victories, 1);
  EXPECT_NEAR(game.globals.Avatar_globals->restrict_x_pct, game.tweak.avatar.restrict_x_pct, 1e-9);
  EXPECT_EQ(live_entries(), 0);
}

// The chicken may be stomped from above but has no stomp handling of its
// own: a stomp, while it emerges or in a phase, only throws the hero back,
// and the fight goes on to the next phase.
TEST_F(ChickenFight, AStompThrowsTheHeroBackAndNeverStopsTheFight) {
  auto stomp = [&] {
    const Point c = boss->local_to_content(0, 0);
    const Point at = hero()->parent()->content_to_local(c.x, c.y - 120);
    hero()->y = at.y;
    game.physics.set_linear_velocity(hero(), 0, 200);
    Event ev;
    ev.phase = "began";
    ev.other = boss;
    avatar_on_collision(*game.session, hero(), ev);
    EXPECT_LT(velocity().y, -game.tweak.avatar.jump_lowest_speed + 0.01);
    frames(2);
    EXPECT_FALSE(boss->fields.flag("dying"));
    EXPECT_GT(boss->yScale, 0);
    EXPECT_EQ(state(), HeroState::Normal);
  };
  EXPECT_EQ(ai(), "boss2_delay");
  stomp();
  EXPECT_EQ(ai(), "boss2_delay");
  to_phase();
  stomp();
  EXPECT_EQ(ai(), "boss2_normal");
  EXPECT_EQ(boss->fields.number("boss_phase"), 1);
  laser_kill(boss);
  frames(1);
  to_phase();
  EXPECT_EQ(boss->fields.number("boss_phase"), 2);
  // Throwing the hero back off a boss is no head bump.
  EXPECT_EQ(game.save.savedata["stats"].value("head_bumps", 0), 0);
}

TEST_F(ChickenFight, LeavingMidFightTakesTheRingsSubBossesAndTimersAlong) {
  to_phase();
  laser_kill(boss);
  to_phase();
  laser_kill(boss);
  to_phase();
  fly(frames_for(2600));
  auto subs = boss2_subbosses(boss);
  std::vector<DisplayRef> rings = boss2_rings(boss);
  for (const auto& s : subs)
    for (const auto& r : boss2_rings(s)) rings.push_back(r);
  ASSERT_EQ(rings.size(), 6u);
  npc_deinit(game);
  EXPECT_EQ(live_entries(), 0);
  for (const auto& r : rings)
    for (const auto& e : game.ctrans.transtable()) EXPECT_TRUE(e->completed || e->target != r);
  for (const auto& s : subs) EXPECT_TRUE(s->is_removed());
  frames(frames_for(900));
  for (const auto& r : rings) EXPECT_TRUE(r->is_removed());
}

}  // namespace
}  // namespace wb
