// Levels 17 and 18 as the game builds them. The rock cave: a wall's body
// sits where its outline is drawn whatever offset its stored points carry;
// the broad mound under the first overhang has no body, and the second's
// right shoulder is drawn but not solid, while its left flank is. The pipe
// cave: every pipe is tied to its own gate's binder, also where another
// gate's binder lies nearer, and the gate leans about it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/body_probe.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class CaveBodies : public ::testing::Test {
 protected:
  CaveBodies() : engine(source_options()), world(engine) { engine.system.quiet = true; }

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
  // The names a small probe of the hero's filter meets at (x, y).
  std::set<std::string> meets(double x, double y) {
    return probe_meets(engine, world, x, y);
  }

  Engine engine;
  PhysicsWorld world;
};

TEST_F(CaveBodies, Level17WallsAreSolidWhereDrawnButTheBodilessMoundAndTheInertShoulder) {
  auto L = load("Level17");
  ASSERT_TRUE(L);
  struct Case {
    double x, y;
    const char* wall;  // "" where the hero meets no wall
  };
  const Case cases[] = {
      {1032 - 100, 504 + 60, "poly_80"},   // inside the first mound; its points carry an offset of (2, -1)
      {17056 + 58, 168 + 150, "poly_190"},  // just above the last stalactite's tip; offset (-76, -91)
      {17056 + 58, 168 + 240, ""},          // just below that tip
      {5672, 608 - 100, ""},                // inside the drawn broad mound that has no body
      {7272 - 300, 624 - 40, "poly_155"},   // the solid left flank of the other broad mound
      {7272 + 420, 624 - 60, ""},           // its drawn right shoulder, above the solid
      {4168 - 114, 416 - 200, "poly_130"},  // the high mound's crest
      {4168 - 114, 150, ""},                // the passage over it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    std::set<std::string> walls;
    for (const auto& n : meets(c.x, c.y))
      if (n.rfind("poly_", 0) == 0) walls.insert(n);
    if (*c.wall)
      EXPECT_EQ(walls, std::set<std::string>{c.wall});
    else
      EXPECT_TRUE(walls.empty()) << *walls.begin();
  }
}

class PipeCave : public ::testing::Test {
 protected:
  PipeCave() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~PipeCave() override {
    if (game.session->myLevel) game.leave_level();
  }
  Engine engine;
  Game game;
};

TEST_F(PipeCave, Level18PipesHoldToTheirOwnGateAndLeanAboutIt) {
  LevelRequest req;
  req.layout = "Level18";
  req.level_index = level_index_of("Level18");
  req.hero_index = 1;
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  const auto npcs = game.session->myLevel->find_layer(layer_name::NPCs)->objects;
  DisplayRef binder;
  int pipes = 0;
  for (const auto& o : npcs) {
    if (o->record->cls == "binder") {
      binder = o->view;
    } else if (o->view->fields.string("ai") == "bind") {
      ++pipes;
      EXPECT_EQ(o->view->fields.object("bind_target"), binder) << o->record->name;
    }
  }
  EXPECT_EQ(pipes, 84);
  game.session->myLevel->cameraPos.x = 0;
  for (const auto& o : npcs)
    if (o->view->fields.has("ai")) npc_process_ai(*game.session, o->view);
  struct Want {
    const char* name;
    double x, y, rotation;
  };
  // Gate 1 leans 12; img_1163 (gate 15, 15) lies nearer gate 14's binder than its own.
  for (const Want& w : {Want{"img_19", 949.86, -56.66, 12}, Want{"img_266", 803.49, 631.96, 12},
                        Want{"img_1163", 6822.96, 59.45, 15}}) {
    SCOPED_TRACE(w.name);
    auto o = game.session->myLevel->find_object(w.name);
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->view->x, w.x, 0.01);
    EXPECT_NEAR(o->view->y, w.y, 0.01);
    EXPECT_NEAR(o->view->rotation, w.rotation, 1e-9);
  }
}

}  // namespace
}  // namespace wb
