// Levels 19 and 20 as the game builds them. Level19 draws its obstacles from
// "obsticle.png" under the key tree_png and makes each coin group in its own
// order (blocks right coin first, rows second, first, fourth, third). Level20
// is flown at mid-screen while its layer "reverse" scrolls the other way, so
// its course comes at the hero from behind, bodies where the pictures show;
// the companion Level20_r it names comes along, its three pipes left where
// they were placed, with no binder to follow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

class Levels192020 : public ::testing::Test {
 protected:
  Levels192020() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~Levels192020() override {
    if (game.session->myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    LevelRequest req;
    req.layout = name;
    req.level_index = level_index_of(name);
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  Engine engine;
  Game game;
};

using Places = std::vector<std::pair<double, double>>;

Places places(const std::vector<ObjectRef>& objs, std::size_t from, std::size_t n) {
  Places out;
  for (std::size_t i = from; i < from + n && i < objs.size(); ++i) out.push_back({objs[i]->record->x, objs[i]->record->y});
  return out;
}

TEST_F(Levels192020, Level19ObstaclesComeFromObsticlePngAndCoinGroupsKeepTheirOrder) {
  Layout& L = set_up("Level19");
  const auto* tree = L.assets().find("tree_png");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->file, "obsticle.png");

  const auto coins = L.find_layer(layer_name::Coins)->objects;
  ASSERT_EQ(coins.size(), 101u);
  // The first block anchored at (600, 184): right before left, top row first.
  EXPECT_EQ(places(coins, 0, 4), (Places{{664, 184}, {600, 184}, {664, 248}, {600, 248}}));
  // The first row (the twelfth group) anchored at (5864, 344).
  EXPECT_EQ(places(coins, 44, 4), (Places{{5928, 344}, {5864, 344}, {6056, 344}, {5992, 344}}));
  // The chests come last, in order of x, 20 coins each.
  EXPECT_EQ(places(coins, 96, 5), (Places{{3224, 312}, {5000, 568}, {8520, 296}, {12312, 344}, {13864, 504}}));
  double total = 0;
  for (const auto& c : coins) total += c->view->fields.number("coins", 1);
  EXPECT_EQ(total, 196);
}

TEST_F(Levels192020, Level20ReverseCourseComesFromBehindWhereItIsDrawnAndTheHeroFliesMidScreen) {
  Layout& L = set_up("Level20");
  // The reverse layer follows NPCs and scrolls against the camera.
  const auto& layers = L.draw_order;
  std::size_t npcs = layers.size(), rev = layers.size();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i]->name == layer_name::NPCs) npcs = i;
    if (layers[i]->name == "reverse") rev = i;
  }
  ASSERT_LT(rev, layers.size());
  EXPECT_EQ(rev, npcs + 1);
  const Layer& reverse = *layers[rev];
  EXPECT_EQ(reverse.speed.x, -1);
  EXPECT_EQ(reverse.speed.y, 1);
  EXPECT_EQ(game.globals.Avatar_globals->restrict_x_pct, 0.5);

  // The companion is the layout reverse_level names.
  ASSERT_TRUE(game.session->reverseLevel);
  EXPECT_EQ(game.session->reverseLevel->name, "Level20_r");

  // The first reverse cactus, and its coin (the first pick-up of that layer).
  ObjectRef cactus, coin;
  for (const auto& o : reverse.objects) {
    if (!cactus && o->record->assetName == "cactus_png") cactus = o;
    if (!coin && o->record->cls == "Coin") coin = o;
  }
  ASSERT_TRUE(cactus && coin);
  EXPECT_LT(cactus->record->x, 0);

  PlayOptions o;
  o.layout = "Level20";
  o.autopilot = true;
  o.never_die = true;
  o.frames = 60;
  std::string error;
  ASSERT_FALSE(play_level(game, o, [](std::uint64_t) { return true; }, &error).is_null()) << error;
  const Layout& played = *game.session->myLevel;
  const double W = engine.stage.content_width, camera = played.cameraPos.x;
  ASSERT_GT(camera, 300);
  ASSERT_TRUE(game.session->Avatar);
  EXPECT_NEAR(game.session->Avatar->local_to_content(0, 0).x, W * 0.5, 1);

  ObjectRef c;
  for (const auto& obj : played.find_layer("reverse")->objects)
    if (obj->record->assetName == "cactus_png") {
      c = obj;
      break;
    }
  ASSERT_TRUE(c);
  // It shows a camera's run to the right of its place, while a forward
  // object shows a camera's run to the left of its own; its body is where it shows.
  const Point shown = c->view->local_to_content(0, 0);
  EXPECT_NEAR(shown.x, c->view->x + camera, 1e-6);
  const Point world = game.physics.content_to_world(shown.x, shown.y);
  const Point body = game.physics.body_position(*c->view);
  EXPECT_NEAR(body.x, world.x, 1e-3);
  EXPECT_NEAR(body.y, world.y, 1e-3);
}

TEST_F(Levels192020, Level20rPipesStayWhereTheyArePlacedWithoutABinder) {
  set_up("Level20");
  ASSERT_TRUE(game.session->reverseLevel);
  const auto pipes = game.session->reverseLevel->find_layer(layer_name::NPCs)->objects;
  ASSERT_EQ(pipes.size(), 3u);
  for (const auto& p : pipes) EXPECT_FALSE(p->view->fields.has("ai")) << p->record->name;
  engine.run_frames(30);
  for (const auto& p : pipes) {
    SCOPED_TRACE(p->record->name);
    EXPECT_EQ(p->view->x, p->record->x);
    EXPECT_EQ(p->view->y, p->record->y);
    EXPECT_EQ(p->view->rotation, p->record->rotation);
  }
}

}  // namespace
}  // namespace wb
