// Levels 21 and 22 as the game builds them. Level21: the cave's rock
// outlines are stored a few units off their walls, yet each shows over its
// body; the hanging pillars, whose editor polygon bends inward, get their
// whole solid from convex pieces; and the two coin generators stand inside
// rock, their rings turning opposite ways. Level22: the ceiling gates show
// their binder asteroid mirrored, and its body is mirrored with it; each pipe
// holds to the binder made right after it; four editor names are borne by an
// asteroid and a coin alike, and both are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/body_probe.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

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
    if (game.session->myLevel) game.leave_level();
  }
  Engine engine;
  Game game;
};

TEST_F(Level21, EveryRockShowsOverItsBodyAndEveryPillarIsWholeSolid) {
  auto walls = game.session->myLevel->find_layer(layer_name::Walls)->objects;
  ASSERT_EQ(walls.size(), 21u);
  int pillars = 0;
  for (const auto& w : walls) {
    const auto& v = *w->view;
    Box drawn, solid;
    for (Point p : v.points()) drawn.add({v.x + p.x, v.y + p.y});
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
    if (v.points().size() == 16) {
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
  for (const auto& o : game.session->myLevel->find_layer(layer_name::Coins)->objects) {
    if (o->record->cls != "CoinGenerator") continue;
    EXPECT_EQ(o->view->fields.string("num_coins"), "14");
    EXPECT_EQ(o->view->fields.string("radius"), "300");
    speeds.push_back(o->view->fields.string("speed"));
  }
  EXPECT_EQ(speeds, (std::vector<std::string>{"-2", "2"}));
}

// A small probe of the hero's filter: the names it meets at (x, y).
class Probe : public ::testing::Test {
 protected:
  Probe() : engine(source_options()), world(engine) { engine.system.quiet = true; }
  std::shared_ptr<Layout> load(const char* name) {
    LoadOptions opts;
    opts.physics = &world;
    auto r = load_layout(engine, name, opts);
    EXPECT_TRUE(r) << r.error;
    if (!r) return nullptr;
    world.set_gravity(0, 0);  // the probes look, nothing should move
    world.set_reference(r.layout->find_layer(layer_name::Player)->view);
    return r.layout;
  }
  std::set<std::string> meets(double x, double y) {
    return probe_meets(engine, world, x, y);
  }
  Engine engine;
  PhysicsWorld world;
};

TEST_F(Probe, Level21RingsStandInsideRockAndEveryRockPieceIsKeptWhole) {
  auto L = load("Level21");
  ASSERT_TRUE(L);
  for (const auto& o : L->find_layer(layer_name::Coins)->objects) {
    if (o->record->cls != "CoinGenerator") continue;
    SCOPED_TRACE(o->record->name);
    int rock = 0;
    for (const auto& n : meets(o->record->x, o->record->y)) rock += n.rfind("poly_", 0) == 0;
    EXPECT_EQ(rock, 1);
  }
  // Every stored piece is convex: the body keeps each of its points (a bent
  // piece would lose its inward point to the hull), and the pillars keep all five.
  int pillars = 0;
  for (const auto& w : L->find_layer(layer_name::Walls)->objects) {
    SCOPED_TRACE(w->record->name);
    std::size_t stored = 0, kept = 0;
    for (const auto& s : w->record->physics.shapes) stored += s.shape.size() / 2;
    const auto fixtures = world.fixtures(*w->view);
    for (const auto& f : fixtures) kept += f.points.size();
    EXPECT_EQ(fixtures.size(), w->record->physics.shapes.size());
    EXPECT_EQ(kept, stored);
    pillars += w->record->pointProps && w->record->pointProps->xPoints.size() == 16 && fixtures.size() == 5;
  }
  EXPECT_EQ(pillars, 6);
}

TEST_F(Probe, Level22MirroredBindersAreSolidWhereTheirPictureShows) {
  auto L = load("Level22");
  ASSERT_TRUE(L);
  const auto npcs = L->find_layer(layer_name::NPCs)->objects;
  ASSERT_EQ(npcs.size(), 35u);
  // The first ceiling binder (the 22nd object) lies unturned at (3984, -52),
  // shown mirrored: its outline's upper corner near (120, -82) is drawn on the left.
  const auto& binder = npcs[21];
  ASSERT_EQ(binder->record->cls, "binder");
  ASSERT_LT(binder->record->xScale, 0);
  const double x = binder->record->x, y = binder->record->y;
  EXPECT_TRUE(meets(x - 105, y - 70).count(binder->record->name));
  EXPECT_FALSE(meets(x + 105, y - 70).count(binder->record->name));
  // An unmirrored binder of the same picture keeps the corner on the right.
  const auto& asteroid = npcs[13];  // the 14th object: unturned, 256 by 240
  ASSERT_EQ(asteroid->record->assetName, "asteroid_12_png");
  ASSERT_EQ(asteroid->record->rotation, 0);
  EXPECT_TRUE(meets(asteroid->record->x + 105, asteroid->record->y - 70).count(asteroid->record->name));
  EXPECT_FALSE(meets(asteroid->record->x - 105, asteroid->record->y - 70).count(asteroid->record->name));
}

class Level22 : public ::testing::Test {
 protected:
  Level22() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    LevelRequest req;
    req.layout = "Level22";
    req.level_index = level_index_of("Level22");
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
  }
  ~Level22() override {
    if (game.session->myLevel) game.leave_level();
  }
  Engine engine;
  Game game;
};

TEST_F(Level22, PipesHoldToTheNextBinderSharedNamesAreBothBuiltAndTheBackgroundIsSpace2) {
  ASSERT_TRUE(game.session->bgLevel);
  EXPECT_EQ(game.session->bgLevel->name.rfind("Space 2 BG", 0), 0u) << game.session->bgLevel->name;
  const auto npcs = game.session->myLevel->find_layer(layer_name::NPCs)->objects;
  int pipes = 0;
  for (std::size_t i = 0; i + 1 < npcs.size(); ++i) {
    if (npcs[i]->view->fields.string("ai") != "bind") continue;
    ++pipes;
    EXPECT_EQ(npcs[i]->view->fields.object("bind_target"), npcs[i + 1]->view) << npcs[i]->record->name;
  }
  EXPECT_EQ(pipes, 4);
  const auto coins = game.session->myLevel->find_layer(layer_name::Coins)->objects;
  for (const char* name : {"img_1066", "img_1073", "img_1082", "img_1138"}) {
    SCOPED_TRACE(name);
    auto named = [&](const std::vector<ObjectRef>& objs) {
      return std::count_if(objs.begin(), objs.end(), [&](const ObjectRef& o) { return o->view->name == name; });
    };
    EXPECT_EQ(named(npcs), 1);
    EXPECT_EQ(named(coins), 1);
  }
}

}  // namespace
}  // namespace wb
