// Level 21 as the game builds it: the cave's rock outlines are stored a few
// units off their walls, yet each shows over its body; the hanging pillars,
// whose editor polygon bends inward, still get their whole solid; and the two
// coin generators stand inside rock, their rings turning opposite ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"

namespace wb {
namespace {

GameOptions no_save() {
  GameOptions g;
  g.load_save = false;
  return g;
}

struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void add(Point p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
};

class Level21 : public ::testing::Test {
 protected:
  Level21() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    LevelRequest req;
    req.layout = "Level21";
    req.level_index = level_index_of("Level21");
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
  }
  ~Level21() override {
    if (game.myLevel) game.leave_level();
  }
  Engine engine;
  Game game;
};

TEST_F(Level21, EveryRockShowsOverItsBodyAndEveryPillarIsWholeSolid) {
  auto walls = game.myLevel->find_layer(layer_name::Walls)->objects;
  ASSERT_EQ(walls.size(), 21u);
  int pillars = 0;
  for (const auto& w : walls) {
    const auto& v = *w->view;
    Box drawn, solid;
    for (Point p : v.points) drawn.add({v.x + p.x, v.y + p.y});
    auto fixtures = game.physics.fixtures(v);
    ASSERT_FALSE(fixtures.empty()) << v.name;
    for (const auto& f : fixtures) {
      EXPECT_EQ(f.category, 2) << v.name;
      for (Point p : f.points) solid.add(p);
    }
    // The outline's box is centred on the wall, within 14 of its solid (stored where it stands, it would be up to 47 off).
    EXPECT_DOUBLE_EQ((drawn.x0 + drawn.x1) / 2, v.x) << v.name;
    EXPECT_DOUBLE_EQ((drawn.y0 + drawn.y1) / 2, v.y) << v.name;
    EXPECT_NEAR(drawn.x0, solid.x0, 14) << v.name;
    EXPECT_NEAR(drawn.x1, solid.x1, 14) << v.name;
    EXPECT_NEAR(drawn.y0, solid.y0, 14) << v.name;
    EXPECT_NEAR(drawn.y1, solid.y1, 14) << v.name;
    // A hanging pillar: 16 outline points; its tip must be solid down to y + 234.
    if (v.points.size() == 16) {
      ++pillars;
      EXPECT_NEAR(solid.y1, v.y + 234, 1) << v.name;
    }
  }
  EXPECT_EQ(pillars, 6);
  // The pillar whose stored outline is farthest off (32 left, 30 up) still shows at 13400, 504.
  auto d = std::find_if(walls.begin(), walls.end(), [](const ObjectRef& w) { return w->view->x == 13400; });
  ASSERT_NE(d, walls.end());
  EXPECT_EQ((*d)->view->y, 504);
}

TEST_F(Level21, TheTwoRingsTurnOppositeWaysAroundRock) {
  std::vector<std::string> speeds;
  for (const auto& o : game.myLevel->find_layer(layer_name::Coins)->objects) {
    if (o->record->cls != "CoinGenerator") continue;
    EXPECT_EQ(o->view->fields.string("num_coins"), "14");
    EXPECT_EQ(o->view->fields.string("radius"), "300");
    speeds.push_back(o->view->fields.string("speed"));
  }
  EXPECT_EQ(speeds, (std::vector<std::string>{"-2", "2"}));
}

}  // namespace
}  // namespace wb
