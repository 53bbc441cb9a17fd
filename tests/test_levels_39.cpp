// The early layouts of root/: the first export of "Level1" (its forest inside
// the layout, the start near the end of the course) and the first "Loading
// Screen" (480 by 320, black, no parallax). Both share their names with
// layouts of levels/, which stay what load_layout finds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

LoadResult load_root(Engine& engine, const std::string& name, PhysicsWorld* world = nullptr) {
  LoadOptions o;
  o.folder = ModuleFolder::Root;
  o.physics = world;
  return load_layout(engine, name, o);
}

TEST(EarlyRootLayouts, Level1HoldsItsForestAndItsCourse) {
  Engine engine(source_options());
  engine.system.quiet = true;
  PhysicsWorld world(engine);
  auto r = load_root(engine, "Level1", &world);
  ASSERT_TRUE(r) << r.error;
  const Layout& L = *r.layout;
  EXPECT_TRUE(L.warnings.empty());
  const std::vector<std::pair<std::string, std::size_t>> layers = {
      {"Sky", 1}, {"paralax_trees6", 13}, {"paralax_trees5", 14}, {"paralax_trees4", 11}, {"paralax_trees3", 10},
      {"paralax_trees2", 5}, {"paralax_trees1", 4}, {"paralax3", 2}, {"paralax2", 2}, {"paralax1", 4},
      {"Triggers", 3}, {"NPCs", 103}, {"Player", 4}, {"Save", 2}, {"Coins", 145}, {"Powerups", 1}, {"Walls", 0},
      {"Trail", 0}, {"fg", 0}, {"Boundries", 6}, {"Hud", 1}};
  ASSERT_EQ(L.draw_order.size(), layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(L.draw_order[i]->name, layers[i].first);
    EXPECT_EQ(L.draw_order[i]->objects.size(), layers[i].second) << layers[i].first;
  }
  EXPECT_EQ(L.properties.string("background"), "");
  EXPECT_EQ(L.properties.number_opt("star3"), 1500);

  // The scenery has no body at all, the sky of class "Coin" none either.
  for (std::size_t i = 0; i < 10; ++i)
    for (const auto& o : L.draw_order[i]->objects) EXPECT_FALSE(world.has_body(*o->view)) << o->view->name;

  // Counted by what they are.
  std::map<std::string, int> by_kind;
  for (const auto& o : L.find_layer("NPCs")->objects) {
    const auto& v = *o->view;
    const std::string ai = v.fields.string("ai");
    by_kind[v.cls + "/" + ai]++;
  }
  EXPECT_EQ(by_kind["binder/"], 17);        // standing gates
  EXPECT_EQ(by_kind["binder/hover"], 5);    // the staggered wave
  EXPECT_EQ(by_kind["binder/rotate"], 4);   // fire bar pivots
  EXPECT_EQ(by_kind["NPC/bind"], 44 + 20);  // pipes and fireballs
  EXPECT_EQ(by_kind["NPC/flap"], 8);
  EXPECT_EQ(by_kind["NPC/hover"], 2);
  EXPECT_EQ(by_kind["NPC/"], 1);  // the flag

  // The start near the end of the course, past the last gate, before the finish.
  const auto hero = L.find_object("Hero");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->view->x, 20416);
  EXPECT_LT(hero->view->x, L.find_object("Flag Trigger")->view->x);
  // Every trigger is a hazard-category sensor the invincible hero passes.
  for (const auto& t : L.find_layer("Triggers")->objects) {
    const auto f = world.fixtures(*t->view);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].category, 2);
    EXPECT_TRUE(f[0].sensor);
  }
  r.layout->remove();
}

TEST(EarlyRootLayouts, TheLoadingScreenIsSmallBlackAndStill) {
  Engine engine(source_options());
  engine.system.quiet = true;
  auto early = load_root(engine, "Loading Screen");
  ASSERT_TRUE(early) << early.error;
  const Layout& L = *early.layout;
  EXPECT_FALSE(L.parallaxEnabled);
  EXPECT_EQ(L.canvasWidth, 480);
  EXPECT_EQ(L.canvasHeight, 320);
  ASSERT_EQ(L.draw_order.size(), 1u);
  EXPECT_EQ(L.draw_order[0]->name, "New Layer");
  ASSERT_EQ(L.draw_order[0]->objects.size(), 2u);
  const auto& bg = L.file->engine.backgroundColor;
  EXPECT_EQ(bg.r + bg.g + bg.b, 0);  // black
  EXPECT_EQ(bg.a, 1);
  const auto& logo = *L.draw_order[0]->objects[0]->view;
  EXPECT_NEAR(logo.x + logo.width / 2, 495.5, 1e-9);  // 15.5 past the canvas's right edge, as laid out
  // The name of levels/ still finds the game's own loading screen.
  auto game_screen = load_layout(engine, "Loading Screen");
  ASSERT_TRUE(game_screen);
  EXPECT_NE(game_screen.layout->canvasWidth, 480);
  early.layout->remove();
  game_screen.layout->remove();
}

// Played through --root's path: without taps the hero falls, with the
// autopilot kept alive it reaches the finish; the level of levels/ is untouched.
TEST(EarlyRootLayouts, Level1IsFlownToItsFlag) {
  for (bool taps : {false, true}) {
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    PlayOptions o;
    o.layout = "Level1";
    o.folder = ModuleFolder::Root;
    o.autopilot = taps;
    o.never_die = taps;
    std::string error;
    const auto out = play_level(game, o, nullptr, &error);
    ASSERT_FALSE(out.is_null()) << error;
    EXPECT_EQ(out["result"], taps ? "win" : "die") << out.dump();
    EXPECT_EQ(out["folder"], "root");
    EXPECT_EQ(game.session->myLevel->draw_order.size(), 21u);
    EXPECT_FALSE(game.session->bgLevel) << "the forest is inside the layout";
    game.leave_level();
  }
}

}  // namespace
}  // namespace wb
