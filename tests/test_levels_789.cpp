// Levels 7, 8 and 9: what sets each apart, on the levels as shipped. Level7's
// pivots turn with the scroll and carry their pipes as spokes, its drifting
// rocks wait until they come into view, so the rock above the band falls
// ahead of the hero and the closing pair shuts as the hero gets there.
// Level8's gates keep the hover offset assigned last and rise and fall as one
// piece, and its thrown sweets pass through the ground. Level9's canes turn
// with the camera, its giant sweets spin in place inside two rings turning
// opposite ways, and its flag, lower than the others, sinks to the same floor.
// The shared level test covers what every level keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "flow/tweak.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"

namespace wb {
namespace {

EngineOptions source_options(std::uint64_t seed = 1) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;  // the shipped levels/ and images/
  o.seed = seed;
  return o;
}

class Levels789 : public ::testing::Test {
 protected:
  Levels789() : engine(source_options()), game(engine, game_options()) { engine.system.quiet = true; }
  ~Levels789() override {
    if (game.session->myLevel) game.leave_level();
  }
  static GameOptions game_options() {
    GameOptions go;
    go.load_save = false;
    return go;
  }
  Layout& set_up(const char* name) {
    LevelRequest req;
    req.layout = name;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  // Plays the level under the autopilot, never dying, calling `look` after
  // every frame with the hero's x (the Player layer's frame).
  nlohmann::ordered_json play(const char* name, const std::function<void(double hero_x)>& look) {
    PlayOptions o;
    o.layout = name;
    o.autopilot = true;
    o.never_die = true;
    std::string error;
    auto out = play_level(game, o,
                          [&](std::uint64_t frame) {
                            if (frame > 0 && game.session->Avatar) look(game.session->Avatar->x);
                            return true;
                          },
                          &error);
    EXPECT_FALSE(out.is_null()) << error;
    return out;
  }
  static std::vector<ObjectRef> npcs(Layout& L) { return L.find_layer(layer_name::NPCs)->objects; }
  static ObjectRef placed_at(Layout& L, double x, double y) {
    for (const auto& o : npcs(L))
      if (o->record->x == x && o->record->y == y) return o;
    return nullptr;
  }
  static int count(const layout::Assignments& custom, const std::string& key) {
    int n = 0;
    for (const auto& [k, v] : custom) n += k == key;
    return n;
  }

  Engine engine;
  Game game;
};

// ---- Level7 ---------------------------------------------------------------------

TEST_F(Levels789, Level7PivotsTurnWithTheScrollAndHoldTheirPipesAsSpokes) {
  Layout& L = set_up("Level7");
  struct Pivot {
    double x, y;
    double at0, at300;  // rotation at camera x 0 and 300
  };
  const Pivot pivots[] = {
      {4528, 488, 0, 50}, {8944, 24, 30, 50}, {9264, 600, 180, 160}, {10000, 184, -90, -70}, {10592, 568, -110, -130}};
  for (double cam : {0.0, 300.0}) {
    L.cameraPos.x = cam;
    for (const Pivot& p : pivots) {
      SCOPED_TRACE("pivot at x " + std::to_string(int(p.x)) + ", camera " + std::to_string(int(cam)));
      auto pivot = placed_at(L, p.x, p.y);
      ASSERT_TRUE(pivot);
      EXPECT_EQ(pivot->view->cls, class_name::binder);
      EXPECT_EQ(pivot->view->fields.string("ag"), "2");
      npc_process_ai(*game.session, pivot->view);
      EXPECT_NEAR(pivot->view->rotation, cam == 0 ? p.at0 : p.at300, 1e-9);
      // Its pipe: the one NPC bound to it, a spoke as long as it was placed.
      std::vector<ObjectRef> pipes;
      for (const auto& o : npcs(L))
        if (o->view->fields.object("bind_target") == pivot->view) pipes.push_back(o);
      ASSERT_EQ(pipes.size(), 1u);
      const DisplayRef pipe = pipes[0]->view;
      EXPECT_EQ(pipes[0]->record->assetName, "pipe_u_png");
      npc_process_ai(*game.session, pipe);
      const double placed = std::hypot(pipes[0]->record->x - p.x, pipes[0]->record->y - p.y);
      EXPECT_NEAR(std::hypot(pipe->x - p.x, pipe->y - p.y), placed, 1e-6);
      EXPECT_NEAR(pipe->rotation, pipes[0]->record->rotation + pivot->view->rotation, 1e-9);
    }
  }
  // At the start the pivot at x 9264 stands upside down, its pipe hanging below it.
  L.cameraPos.x = 0;
  auto low = placed_at(L, 9264, 600);
  auto pipe = placed_at(L, 9272, 432);
  ASSERT_TRUE(low && pipe);
  npc_process_ai(*game.session, low->view);
  npc_process_ai(*game.session, pipe->view);
  EXPECT_NEAR(pipe->view->x, 9256, 1e-6);
  EXPECT_NEAR(pipe->view->y, 768, 1e-6);
  EXPECT_NEAR(pipe->view->rotation, 180, 1e-9);
}

TEST_F(Levels789, Level7RocksWaitForTheHeroAndTheClosingPairShutsAsItArrives) {
  const double launch_x = engine.stage.content_width * (1 + game.tweak.npc.launch_margin_pct);
  DisplayRef upper, lower, heavy;
  std::vector<DisplayRef> drifting;
  bool looked = false;
  std::uint64_t frame = 0, hero_at_pair = 0, pair_met = 0;
  double closest = std::numeric_limits<double>::infinity(), heavy_lowest = -1e9;
  bool moved_early = false;
  std::set<const DisplayObject*> in_view;
  const auto out = play("Level7", [&](double hero_x) {
    ++frame;
    Layout& L = *game.session->myLevel;
    if (!looked) {
      looked = true;
      for (const auto& o : npcs(L)) {
        if (o->view->fields.string("ag") == "24") (o->record->y < 0 ? upper : lower) = o->view;
        if (o->record->physics.bodyType == "dynamic") drifting.push_back(o->view);
      }
      heavy = placed_at(L, 3496, -168)->view;
    }
    // Until it is about to come into view every thrown body rests where the layout put it.
    for (const auto& v : drifting) {
      if (in_view.count(v.get())) continue;
      const auto& rec = *L.find_object(v->name)->record;
      // Where its place in the layout is on the screen (the body may be
      // knocked off it in the frame it starts).
      if (npc_content_position(*v).x - (v->x - rec.x) <= launch_x) {
        in_view.insert(v.get());
        continue;
      }
      if (std::abs(v->x - rec.x) > 1e-3 || std::abs(v->y - rec.y) > 1e-3) moved_early = true;
    }
    if (hero_x < 3496) heavy_lowest = std::max<double>(heavy_lowest, heavy->y);
    if (!hero_at_pair && hero_x >= 12144) hero_at_pair = frame;
    const double gap = lower->y - upper->y;
    if (gap < closest) {
      closest = gap;
      pair_met = frame;
    }
  });
  EXPECT_EQ(out["result"], "win");
  ASSERT_EQ(drifting.size(), 16u);  // fourteen drifting rocks and the closing pair
  EXPECT_FALSE(moved_early);
  // The rock placed above the band falls wholly into it before the hero is under it.
  EXPECT_GT(heavy_lowest, 136);
  // The pair's centres start 1536 apart and their outlines meet at about 1016.
  EXPECT_LT(closest, 1030);
  ASSERT_GT(hero_at_pair, 0u);
  // They meet a quarter screen ahead of the hero and part as it comes through.
  EXPECT_GE(double(hero_at_pair) - double(pair_met), 20) << "met at frame " << pair_met << ", hero there at "
                                                         << hero_at_pair;
  EXPECT_LE(double(hero_at_pair) - double(pair_met), 35) << "met at frame " << pair_met << ", hero there at "
                                                         << hero_at_pair;
}

// ---- Level8 ---------------------------------------------------------------------

TEST_F(Levels789, Level8GatesKeepTheirLastHoverOffsetAndMoveAsOnePiece) {
  Layout& L = set_up("Level8");
  struct Gate {
    double x, y;
    int offsets;         // how often the file assigns hover_offset
    const char* offset;  // the one that stands ("": no hover)
  };
  const Gate gates[] = {{976, 272, 0, ""}, {3056, 304, 1, "5"}, {3456, 320, 2, "1"}, {3808, 416, 2, "0"}};
  for (const Gate& g : gates) {
    SCOPED_TRACE("gate at x " + std::to_string(int(g.x)));
    auto binder = placed_at(L, g.x, g.y);
    ASSERT_TRUE(binder);
    EXPECT_EQ(count(binder->record->custom, "hover_offset"), g.offsets);
    EXPECT_EQ(binder->view->fields.string("hover_offset"), g.offset);
    std::vector<DisplayRef> canes;
    for (const auto& o : npcs(L))
      if (o->view->fields.object("bind_target") == binder->view) canes.push_back(o->view);
    ASSERT_EQ(canes.size(), 2u);
    // The canes' offsets from their binder, at two places along the course.
    std::vector<std::vector<double>> seen;
    for (double cam : {0.0, 400.0}) {
      L.cameraPos.x = cam;
      npc_process_ai(*game.session, binder->view);
      std::vector<double> pose = {binder->view->y};
      for (const auto& c : canes) {
        npc_process_ai(*game.session, c);
        pose.insert(pose.end(), {c->x - binder->view->x, c->y - binder->view->y, c->rotation});
      }
      seen.push_back(pose);
    }
    if (*g.offset) {
      EXPECT_GT(std::abs(seen[1][0] - seen[0][0]), 10) << "the gate hovers";
    } else {
      EXPECT_EQ(seen[1][0], seen[0][0]) << "gate 1 never moves";
    }
    for (std::size_t i = 1; i < seen[0].size(); ++i) EXPECT_NEAR(seen[1][i], seen[0][i], 1e-9);
  }
}

TEST_F(Levels789, Level8SweetsAreThrownUpIntoViewAndFallThroughTheGround) {
  std::vector<DisplayRef> sweets;
  std::vector<double> highest, lowest_after;
  bool looked = false;
  const auto out = play("Level8", [&](double) {
    Layout& L = *game.session->myLevel;
    if (!looked) {
      looked = true;
      for (const auto& o : npcs(L))
        if (o->record->physics.bodyType == "dynamic") sweets.push_back(o->view);
      highest.assign(sweets.size(), 1e9);
      lowest_after.assign(sweets.size(), -1e9);
    }
    for (std::size_t i = 0; i < sweets.size(); ++i) {
      highest[i] = std::min<double>(highest[i], sweets[i]->y);
      if (highest[i] < 600) lowest_after[i] = std::max<double>(lowest_after[i], sweets[i]->y);
    }
  });
  EXPECT_EQ(out["result"], "win");
  ASSERT_EQ(sweets.size(), 39u);
  // Every sweet but those the hero passed too late to see rises into the band
  // and drops back through the floor (y 640 to 720) after its climb.
  int through = 0;
  for (std::size_t i = 0; i < sweets.size(); ++i) {
    EXPECT_LT(highest[i], 560) << sweets[i]->name;
    through += lowest_after[i] > 720;
  }
  EXPECT_GE(through, 30);
}

// ---- Level9 ---------------------------------------------------------------------

TEST_F(Levels789, Level9CanesTurnWithTheCamera) {
  Layout& L = set_up("Level9");
  struct Cane {
    double x, y, rotation, speed;
  };
  const Cane canes[] = {{1180, 84, 110, -20}, {1696, 288, 40, 20}, {3168, 288, 80, 5}, {4080, 160, 10, -8}};
  for (const Cane& c : canes) {
    auto o = placed_at(L, c.x, c.y);
    ASSERT_TRUE(o);
    for (double cam : {0.0, 960.0, 4500.0}) {
      L.cameraPos.x = cam;
      npc_process_ai(*game.session, o->view);
      EXPECT_NEAR(o->view->rotation, c.rotation + c.speed * cam / 300, 1e-9) << c.x << " at camera " << cam;
      EXPECT_EQ(o->view->x, c.x);
      EXPECT_EQ(o->view->y, c.y);
    }
  }
}

TEST_F(Levels789, Level9SweetsSpinInPlaceInsideRingsTurningOppositeWaysAndTheFlagSinksToTheFloor) {
  struct Spinner {
    double x, y, rate;
    DisplayRef view{};
    bool turned = false;
    double first = 0, last = 0;  // rotation when first and last seen turned
    double t_first = 0, t_last = 0;
  };
  std::vector<Spinner> spinners = {{5248, 384, 30}, {5568, 144, -20}, {5632, 432, -20}, {6392, 160, 30},
                                   {7112, 472, 80}, {7512, 152, -80}};
  bool looked = false, drifted = false;
  double t = 0;
  std::vector<std::vector<double>> ring_angles(2);
  const auto out = play("Level9", [&](double hero_x) {
    t += 1.0 / 30;
    Layout& L = *game.session->myLevel;
    if (!looked) {
      looked = true;
      for (auto& s : spinners) s.view = placed_at(L, s.x, s.y)->view;
    }
    for (auto& s : spinners) {
      if (std::abs(s.view->x - s.x) > 1e-3 || std::abs(s.view->y - s.y) > 1e-3) drifted = true;
      if (s.view->rotation == 0) continue;
      if (!s.turned) {
        s.turned = true;
        s.first = s.view->rotation;
        s.t_first = t;
      }
      s.last = s.view->rotation;
      s.t_last = t;
    }
    // The rings about the donuts while the hero passes them.
    if (hero_x > 5300 && hero_x < 5700) {
      const auto& rings = game.session->coin_rings;
      ASSERT_EQ(rings.size(), 2u);
      for (std::size_t r = 0; r < 2; ++r) {
        const auto& c = rings[r].coins[0];
        ring_angles[r].push_back(std::atan2(c->y - rings[r].cy, c->x - rings[r].cx) * 180 / M_PI);
      }
    }
  });
  EXPECT_EQ(out["result"], "win");
  EXPECT_FALSE(drifted) << "a spinning sweet left its place";
  for (const auto& s : spinners) {
    SCOPED_TRACE("sweet at x " + std::to_string(int(s.x)));
    ASSERT_GT(s.t_last, s.t_first + 5);
    EXPECT_NEAR((s.last - s.first) / (s.t_last - s.t_first), s.rate, std::abs(s.rate) * 0.05);
  }
  // The first coin of each ring, a few frames apart: the upper ring turns
  // clockwise on screen (its angle grows), the lower one the other way.
  for (std::size_t r = 0; r < 2; ++r) ASSERT_GE(ring_angles[r].size(), 10u);
  auto step = [](const std::vector<double>& a) { return std::remainder(a[5] - a[0], 360.0); };
  EXPECT_GT(step(ring_angles[0]), 0);
  EXPECT_LT(step(ring_angles[1]), 0);
  EXPECT_NEAR(step(ring_angles[0]), -step(ring_angles[1]), 1e-6);
  // The flag at y 56, lowered until its foot meets the trigger's.
  auto flag = game.session->myLevel->find_object("Flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->record->y, 56);
  EXPECT_EQ(game.session->myLevel->find_object("Flag Trigger")->record->x, flag->record->x + 168);
  EXPECT_NEAR(flag->view->y, 584, 0.5);
}

}  // namespace
}  // namespace wb
