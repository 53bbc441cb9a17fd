// Level 23 as the game builds it: a course of flower turrets without bodies
// on pipes that have them, the second left-firing column's lowest turret
// made once though two tables place it, ten hovering objects that swing in
// step with the scrolling (".25" and "0.25" alike), and turrets that fire
// each the way they face, only on the screen and in step with the scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class Level23 : public ::testing::Test {
 protected:
  Level23() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void set_up() {
    LevelRequest r;
    r.layout = "Level23";
    r.level_index = level_index_of("Level23");
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }
  std::vector<ObjectRef> npcs() const { return game.session->myLevel->find_layer(layer_name::NPCs)->objects; }
  static bool is_turret(const ObjectRef& o) { return o->record->custom.size() && o->record->cls == class_name::NPC &&
                                                     !o->view->fields.string("fire_mode").empty(); }

  Engine engine;
  Game game;
};

TEST_F(Level23, TurretsHaveNoBodiesTheirPipesDoAndTheSharedTurretStandsOnce) {
  set_up();
  const auto all = npcs();
  ASSERT_EQ(all.size(), 145u);
  EXPECT_EQ(all.back()->record->name, "circle_1948");
  std::map<std::string, int> modes;
  int turrets = 0, pipes = 0, at_13912 = 0;
  for (const auto& o : all) {
    const auto& r = *o->record;
    if (is_turret(o)) {
      ++turrets;
      ++modes[o->view->fields.string("fire_mode")];
      EXPECT_FALSE(game.physics.has_body(*o->view)) << r.name;
      EXPECT_EQ(r.width, 80) << r.name;  // at scale 1 or 4 alike
      at_13912 += r.x == 13912 && r.y == 600;
    } else if (r.assetName == "pipe_png") {
      ++pipes;
      ASSERT_TRUE(game.physics.has_body(*o->view)) << r.name;
      for (const auto& f : game.physics.fixtures(*o->view)) EXPECT_EQ(f.category, category_hazard) << r.name;
    }
  }
  EXPECT_EQ(turrets, 76);
  EXPECT_EQ(pipes, 66);
  EXPECT_EQ(at_13912, 1);
  EXPECT_EQ(modes, (std::map<std::string, int>{{"down", 28}, {"left", 15}, {"random", 9}, {"up", 24}}));
}

// Every hovering object swings with the camera by the same phase; a leading
// point reads as "0." does, so group 1's turret (".25") and pipe ("0.25")
// move as one, 160 each way, while group 2's pipes ("0.15") swing 96.
TEST_F(Level23, HoveringGroupsSwingAsTheLevelScrolls) {
  std::map<std::pair<double, double>, DisplayRef> by_place;
  DisplayRef turret1, pipe1, pipe2;
  double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
  PlayOptions o;
  o.layout = "Level23";
  o.autopilot = true;
  o.never_die = true;
  o.frames = 900;  // camera x to about 8900: group 2 swings its whole way while on
  auto after = [&](std::uint64_t frame) {
    if (frame == 0) {  // the level as the run sets it up
      for (const auto& o : npcs())
        if (o->view->fields.string("ai") == "hover") by_place[{o->record->x, o->record->y}] = o->view;
      EXPECT_EQ(by_place.size(), 10u);
      turret1 = by_place[{5752, 328}], pipe1 = by_place[{6064, 320}], pipe2 = by_place[{7072, 144}];
      return turret1 && pipe1 && pipe2;
    }
    // Each runs near the screen only: the turret, nearer, starts and stops first.
    const bool on1 = npc_is_active(game, *turret1), on_pipe = npc_is_active(game, *pipe1);
    const double d1 = turret1->y - 328;
    if (on1 && on_pipe) {
      EXPECT_NEAR(pipe1->y - 320, d1, 1e-9);
    }
    if (on1) lo1 = std::min(lo1, d1), hi1 = std::max(hi1, d1);
    if (npc_is_active(game, *pipe2)) lo2 = std::min(lo2, pipe2->y - 144), hi2 = std::max(hi2, pipe2->y - 144);
    return true;
  };
  std::string error;
  ASSERT_FALSE(play_level(game, o, after, &error).is_null()) << error;
  EXPECT_NEAR(lo1, -160, 2);
  EXPECT_NEAR(hi1, 160, 2);
  EXPECT_NEAR(lo2, -96, 2);
  EXPECT_NEAR(hi2, 96, 2);
}

// Shots leave the way each turret faces, only from turrets on the screen and
// in step with the scroll: an up or down turret fires each time the hero's
// place comes a whole 300 (one second's scrolling) nearer, 30 before it
// draws level with it; a left or random one (its spread about 180, toward
// the hero), hovering or not, half way between.
TEST_F(Level23, TurretsFireTheWayTheyFaceOnTheScreenInStepWithTheScroll) {
  std::vector<DisplayRef> turrets;
  std::map<const DisplayObject*, double> due;  // the next volley, on the runtime clock
  std::map<std::string, int> fired;
  std::set<const DisplayObject*> seen_bullets;
  int checked_bullets = 0;
  const double W = engine.stage.content_width;
  PlayOptions o;
  o.layout = "Level23";
  o.autopilot = true;
  o.never_die = true;
  o.frames = 1500;
  auto after = [&](std::uint64_t frame) {
    if (frame == 0)
      for (const auto& o : npcs())
        if (is_turret(o)) turrets.push_back(o->view);
    if (frame == 0 || game.avatar_state() != HeroState::Normal) return true;
    const NpcRuntime& rt = npc_runtime(game);
    const double hero_x = W * game.globals.Avatar_globals->restrict_x_pct;  // where the hero is held
    for (const DisplayRef& t : turrets) {
      const std::string mode = t->fields.string("fire_mode");
      EXPECT_TRUE(npc_is_paced_turret(game, *t)) << t->name;
      const auto volleys = npc_upcoming_volleys(game, *t, 5000);
      const double x = npc_content_position(*t).x;
      if (x < 0 || x > W) {
        EXPECT_TRUE(volleys.empty()) << t->name << " is off the screen";
        due.erase(t.get());
        continue;
      }
      if (volleys.empty()) continue;
      const double next = rt.clock_ms + volleys[0].in_ms;
      auto it = due.find(t.get());
      if (it != due.end() && next > it->second + 1) {  // it fired this frame
        ++fired[mode];
        const double period = t->fields.number("refire_delay") * 0.3;  // units at 300 a second
        const double lead = mode == "up" || mode == "down" ? 30 : period / 2;
        double phase = std::fmod(x - hero_x - lead, period);
        if (phase < 0) phase += period;
        EXPECT_TRUE(phase < 11 || phase > period - 11) << t->name << " at " << x - hero_x << " ahead";
      }
      due[t.get()] = next;
    }
    // Each new bullet flies the way its turret faces.
    for (const auto& b : rt.bullets) {
      if (!seen_bullets.insert(b.view.get()).second) continue;
      const Point v = game.physics.linear_velocity(*b.view);
      const DisplayRef* from = nullptr;
      for (const DisplayRef& t : turrets)
        if (std::abs(t->x - b.view->x) < 20 && std::abs(t->y - b.view->y) < 20) from = &t;
      if (!from) continue;
      const std::string mode = (*from)->fields.string("fire_mode");
      const double a = std::atan2(v.y, v.x) * 180 / M_PI;
      if (mode == "up") EXPECT_NEAR(a, -90, 1e-6);
      else if (mode == "down") EXPECT_NEAR(a, 90, 1e-6);
      else if (mode == "left") EXPECT_NEAR(std::abs(a), 180, 1e-6);
      else EXPECT_GE(std::abs(a), 180 - 7.5 - 1e-6) << "within the spread about 180";
      ++checked_bullets;
    }
    return true;
  };
  std::string error;
  ASSERT_FALSE(play_level(game, o, after, &error).is_null()) << error;
  EXPECT_GT(fired["up"], 20);
  EXPECT_GT(fired["down"], 20);
  EXPECT_GT(fired["random"], 10);
  EXPECT_GT(fired["left"], 10);
  EXPECT_GT(checked_bullets, 60);
}

}  // namespace
}  // namespace wb
