// The retro levels 25, 26 and 27 as the game builds and plays them: bounds
// that stand still on the screen, so the pong balls bounce between one
// ceiling and one floor all along the course; the burst of a multi-coin
// pick-up in retro coins where the level says `atari`; a coin body taken
// from the coin's own record whether or not the asset has one; and Level27's
// gate pipes held to the binder at their x.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

struct Retro {
  const char* layout;
  bool atari;           // big coins and chests burst into retro coins
  bool asset_coin_body; // the coin asset carries a body of its own
  int coins;            // every pick-up, a ring's coins one each
  int rings;
  int jousters_without_ag;
};

void PrintTo(const Retro& r, std::ostream* os) { *os << r.layout; }

const Retro kRetro[] = {
    {"Level25", true, false, 122, 1, 1},
    {"Level26", false, false, 155, 0, 1},
    {"Level27", true, true, 143, 2, 0},
};

class RetroLevel : public ::testing::TestWithParam<Retro> {
 protected:
  RetroLevel() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~RetroLevel() override {
    if (game.session->myLevel) game.leave_level();
  }
  void set_up() {
    LevelRequest req;
    req.layout = GetParam().layout;
    req.level_index = level_index_of(req.layout);
    req.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(req, &error)) << error;
  }
  Engine engine;
  Game game;
};

TEST_P(RetroLevel, BoundsStandStillAndCoinsCountAsTheLevelSays) {
  set_up();
  const Retro& want = GetParam();
  const Layout& L = *game.session->myLevel;
  const Layer* bounds = L.find_layer(layer_name::Boundries);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->speed.x, 0);
  for (const char* name : {"ceiling", "floor"}) {
    auto o = L.find_object(name);
    ASSERT_TRUE(o) << name;
    for (const auto& f : game.physics.fixtures(*o->view)) EXPECT_EQ(f.mask, 3) << name << ": balls bounce off it";
  }
  EXPECT_EQ(read_level_props(L).atari, want.atari);

  const layout::AssetRecord* coin_asset = L.assets().find("atari_gold1.png");
  ASSERT_TRUE(coin_asset);
  EXPECT_EQ(coin_asset->physics.isEnabled, want.asset_coin_body);

  int coins = 0, rings = 0;
  std::set<const layout::ObjectRecord*> counted;  // a ring's coins are copies of a coin of the file
  for (const auto& o : L.find_layer(layer_name::Coins)->objects) {
    if (!counted.insert(o->record).second) continue;
    const DisplayObject& v = *o->view;
    if (v.cls == class_name::CoinGenerator) {
      ++rings;
      coins += read_coin_generator(v).num_coins;
      continue;
    }
    ASSERT_EQ(v.cls, class_name::Coin);
    coins += v.fields.has("coins") ? int(v.fields.number("coins")) : 1;
    // One static sensor, met by the hero and its pick-up sensor, from the
    // coin's own record, whatever the asset holds.
    const auto f = game.physics.fixtures(v);
    ASSERT_EQ(f.size(), 1u) << v.name;
    EXPECT_TRUE(f[0].sensor);
    EXPECT_EQ(f[0].category, category_pickup);
    EXPECT_EQ(f[0].mask, 9);
  }
  EXPECT_EQ(coins, want.coins);
  EXPECT_EQ(rings, want.rings);

  int without_ag = 0;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects)
    if (o->view->fields.string("ai") == "flap" && !o->view->fields.has("ag")) ++without_ag;
  EXPECT_EQ(without_ag, want.jousters_without_ag);
}

// Flown to the flag (kept alive), every ball on the screen stays between the
// ceiling and the floor, wherever the camera has gone; and every ball has
// been set going by then.
TEST_P(RetroLevel, BallsBounceBetweenCeilingAndFloorAllAlongTheCourse) {
  PlayOptions o;
  o.layout = GetParam().layout;
  o.autopilot = true;
  o.never_die = true;
  std::vector<DisplayRef> balls;
  std::map<const DisplayObject*, bool> moved;
  double lowest = 1e9, highest = -1e9, far_camera = 0;
  const double W = engine.stage.content_width;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t frame) {
        if (frame == 0) {
          for (const auto& b : game.session->myLevel->objects_with_class(class_name::ball)) balls.push_back(b->view);
          return true;
        }
        for (const auto& b : balls) {
          const Point v = game.physics.linear_velocity(*b);
          if (v.x != 0 || v.y != 0) moved[b.get()] = true;
          const Point p = npc_content_position(*b);
          if (p.x < 0 || p.x > W) continue;
          lowest = std::min(lowest, p.y);
          highest = std::max(highest, p.y);
          far_camera = std::max(far_camera, game.session->myLevel->cameraPos.x);
        }
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  ASSERT_FALSE(balls.empty());
  EXPECT_EQ(moved.size(), balls.size()) << "balls never set going";
  // No ball leaves the field. (A ball pressed down by another may sink a few
  // units into the floor for a step before it is pushed back.)
  EXPECT_GT(lowest, 0);
  EXPECT_LT(highest, 640);
  EXPECT_GT(far_camera, 8000) << "balls were seen far along the course";
}

// Level27's two gates: each pipe is held to the binder at its own x, at its
// placed distance and upright, so the gap (176 high, its middle 8 above the
// binder) rides the binder's swing whole.
TEST(RetroGates, Level27PipesHoldToTheBinderAtTheirX) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  LevelRequest req;
  req.layout = "Level27";
  req.level_index = level_index_of(req.layout);
  req.hero_index = 1;
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  struct Tie {
    const char* pipe;
    const char* binder;
    double dist, revolution;
  };
  for (const Tie& t : {Tie{"img_1550", "rect_105", 336, 0}, Tie{"img_1551", "rect_105", 352, 180},
                       Tie{"img_1556", "rect_1558", 336, 0}, Tie{"img_1557", "rect_1558", 352, 180}}) {
    SCOPED_TRACE(t.pipe);
    auto pipe = game.session->myLevel->find_object(t.pipe);
    auto binder = game.session->myLevel->find_object(t.binder);
    ASSERT_TRUE(pipe && binder);
    const DisplayObject& v = *pipe->view;
    EXPECT_EQ(v.fields.object("bind_target"), binder->view);
    EXPECT_NEAR(v.fields.number("bind_dist"), t.dist, 1e-9);
    const double revolution = v.fields.number("bind_revolution_angle");
    EXPECT_NEAR(std::fabs(revolution), t.revolution, 1e-9);
    EXPECT_NEAR(v.fields.number("bind_rotation") + revolution, 0, 1e-9);  // upright
  }
  // Half a swing later (the camera moved on), both pipes moved with their binder.
  auto binder = game.session->myLevel->find_object("rect_105")->view;
  game.session->myLevel->cameraPos.x = 2000;
  for (const char* n : {"rect_105", "img_1550", "img_1551"}) npc_process_ai(*game.session, game.session->myLevel->find_object(n)->view);
  EXPECT_NE(binder->y, 384);
  EXPECT_NEAR(game.session->myLevel->find_object("img_1550")->view->y - binder->y, 336, 1e-6);
  EXPECT_NEAR(binder->y - game.session->myLevel->find_object("img_1551")->view->y, 352, 1e-6);
  EXPECT_NEAR(game.session->myLevel->find_object("img_1551")->view->rotation, 0, 1e-9);
  game.leave_level();
}

INSTANTIATE_TEST_SUITE_P(Levels, RetroLevel, ::testing::ValuesIn(kRetro),
                         [](const auto& info) { return std::string(info.param.layout); });

}  // namespace
}  // namespace wb
