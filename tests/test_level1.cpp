// Level 1 as the game loads it, beyond what every level keeps
// (tests/test_levels_shared.cpp) and what its generator asserts
// (tools/levels/make_level1.py): the finish's shape, which bodies meet the
// hero's fixtures, and each pipe tied to the binder of its own gate.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/body_probe.h"
#include "tests/shipped_data.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class Level1 : public ::testing::Test {
 protected:
  Level1() : engine(source_options()) { engine.system.quiet = true; }

  std::shared_ptr<Layout> load(PhysicsWorld* world = nullptr) {
    LoadOptions opts;
    opts.physics = world;
    auto r = load_layout(engine, "Level1", opts);
    EXPECT_TRUE(r) << r.error;
    if (r) {
      EXPECT_TRUE(r.layout->warnings.empty()) << r.layout->warnings.front();
    }
    return r.layout;
  }

  static std::vector<ObjectRef> layer(const Layout& L, const char* name) {
    Layer* l = L.find_layer(name);
    return l ? l->objects : std::vector<ObjectRef>{};
  }
  static bool is_pipe(const ObjectRef& o) {
    return o->record->assetName == "pipe_d_png" || o->record->assetName == "pipe_u_png";
  }

  Engine engine;
};

// ---- finish ---------------------------------------------------------------------

// The flag hangs left of the pole, its top level with the pole's, and the
// level's only trigger is the one that wins it.
TEST_F(Level1, FlagHangsLeftOfThePoleTopsLevelAndTheFinishIsTheOnlyTrigger) {
  auto L = load();
  ASSERT_TRUE(L);
  auto flag = L->find_object("Flag");
  ASSERT_TRUE(flag);
  const layout::ObjectRecord* pole = nullptr;
  for (const auto& o : layer(*L, layer_name::NPCs))
    if (o->record->assetName == "pole_png") pole = o->record;
  ASSERT_TRUE(pole);
  EXPECT_LT(flag->record->x + flag->record->width / 2, pole->x + pole->width / 2);
  EXPECT_EQ(flag->record->y - flag->record->height / 2, pole->y - pole->height / 2);
  EXPECT_FALSE(flag->view->fields.has("ai"));
  EXPECT_EQ(L->objects_with_class(class_name::Trigger).size(), 1u);
  const TriggerProps t = read_trigger(*L->find_object("Flag Trigger")->view);
  EXPECT_FALSE(t.level_speed || t.boss_battle);
}

// ---- bodies ---------------------------------------------------------------------

// Probes like the hero's two fixtures, dropped onto an object: which of them
// the object's body meets shows both its category and its mask.
class Level1Bodies : public Level1 {
 protected:
  Level1Bodies() : world(engine) {
    L = load(&world);
    world.set_gravity(0, 0);  // the probes look, nothing should move
    if (L) world.set_reference(L->find_layer(layer_name::Player)->view);
  }
  // The names met by a small probe of that filter at (x, y).
  std::set<std::string> meets(double x, double y, std::uint16_t category, std::uint16_t mask) {
    return probe_meets(engine, world, x, y, category, mask, L->find_layer(layer_name::Player)->view);
  }
  PhysicsWorld world;
  std::shared_ptr<Layout> L;
};

TEST_F(Level1Bodies, BodiesCarryTheRecordedFiltersAndMeetTheHeroAsTheyShould) {
  ASSERT_TRUE(L);
  // 1 trigger, 38 pipes, 9 chickens, the start object, 3 cages, the save
  // point, 75 coins and 4 bounds; binders, flag, pole and ground have none.
  EXPECT_EQ(world.body_count(), 132u);
  std::map<std::string, std::pair<std::uint16_t, bool>> category;  // by name: category, sensor
  world.for_each_body([&](const DisplayRef& o, const Aabb&, bool sensor, std::uint16_t cat) {
    category[o->name] = {cat, sensor};
  });

  const auto npcs = layer(*L, layer_name::NPCs);
  const ObjectRef pipe = npcs[1];  // gate 1's upper pipe
  const ObjectRef chicken = npcs[27];  // enemy 1, after gates 1 to 8 and the flag group
  ASSERT_EQ(pipe->record->assetName, "pipe_d_png");
  ASSERT_EQ(chicken->view->x, 4912);
  const ObjectRef coin = layer(*L, layer_name::Coins)[0];
  const ObjectRef cage = layer(*L, layer_name::Player)[1];
  const ObjectRef second_ceiling = layer(*L, layer_name::Boundries)[3];
  const ObjectRef binder = npcs[0];

  struct Row {
    const char* what;
    DisplayRef view;
    double x, y;            // where to probe
    bool body;
    std::uint16_t category;
    bool sensor;
    bool meets_hero;        // category 1, mask 14
    bool meets_ring;        // category 8, mask 4
  };
  const Row rows[] = {
      {"flag trigger", L->find_object("Flag Trigger")->view, 15744, 320, true, 8, true, true, false},
      {"pipe", pipe->view, 1616, -96, true, 2, false, true, false},
      {"chicken", chicken->view, 4912, 400, true, 4, true, true, false},
      {"coin", coin->view, 728, 248, true, 4, true, true, true},
      {"cage", cage->view, 4464, 224, true, 4, true, true, false},
      {"save point", L->find_object("save1")->view, 5808, 288, true, 4, true, true, false},
      {"start object", L->find_object("Hero")->view, 80, 512, true, 1, false, false, false},
      {"floor", L->find_object("floor")->view, 480, 680, true, 8, false, true, false},
      {"ceiling", L->find_object("ceiling")->view, 480, -40, true, 8, false, true, false},
      {"second ceiling", second_ceiling->view, 1440, -40, true, 8, false, true, false},
      {"binder", binder->view, 1616, 288, false, 0, false, false, false},
      {"flag", L->find_object("Flag")->view, 15562, 62, false, 0, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(r.view);
    EXPECT_EQ(world.has_body(*r.view), r.body);
    if (r.body) {
      ASSERT_EQ(category.count(r.view->name), 1u);
      EXPECT_EQ(category[r.view->name].first, r.category);
      EXPECT_EQ(category[r.view->name].second, r.sensor);
    }
    EXPECT_EQ(meets(r.x, r.y, category_hero, mask::hero).count(r.view->name), r.meets_hero ? 1u : 0u);
    EXPECT_EQ(meets(r.x, r.y, category_sensor, mask::pickup_ring).count(r.view->name), r.meets_ring ? 1u : 0u);
  }
  EXPECT_EQ(PhysicsWorld::body_of(*L->find_object("Hero")->view)->type(), BodyType::Dynamic);
  EXPECT_EQ(PhysicsWorld::body_of(*cage->view)->type(), BodyType::Kinematic);
  EXPECT_EQ(PhysicsWorld::body_of(*chicken->view)->type(), BodyType::Dynamic);
  EXPECT_EQ(PhysicsWorld::body_of(*pipe->view)->type(), BodyType::Static);
}

// ---- with the NPC runtime --------------------------------------------------------

// Each pipe follows the binder across from it: one upper pipe hanging above
// and one lower pipe standing below each binder, although gates 11, 12 and 15
// are built out of x order; no other binder stands within a pipe's half height.
TEST_F(Level1, NpcRuntimeTiesEachPipeToTheBinderAcrossIt) {
  Game game(engine);
  LoadOptions opts;
  opts.physics = &game.physics;
  auto r = load_layout(engine, "Level1", opts);
  ASSERT_TRUE(r) << r.error;
  auto L = r.layout;
  game.physics.set_reference(L->find_layer(layer_name::Player)->view);
  for (const auto& l : L->draw_order)
    for (const auto& o : std::vector<ObjectRef>(l->objects))
      if (o->view->cls == class_name::NPC || o->view->cls == class_name::binder) npc_add(game, o);
  npc_finalize(game);

  const auto binders = L->layer_objects_with_class(layer_name::NPCs, class_name::binder);
  ASSERT_FALSE(binders.empty());
  std::map<const DisplayObject*, std::pair<int, int>> pipes_of;  // upper, lower
  for (const auto& o : layer(*L, layer_name::NPCs)) {
    if (!is_pipe(o)) continue;
    const DisplayObject& p = *o->view;
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.fields.string("ai"), "bind");
    const auto target = p.fields.object("bind_target");
    ASSERT_TRUE(target);
    ASSERT_EQ(target->cls, class_name::binder);
    EXPECT_LE(std::abs(target->x - p.x), 18);
    for (const auto& b : binders)
      if (b->view != target) {
        EXPECT_GE(std::abs(b->view->x - p.x), 256) << b->view->name;
      }
    EXPECT_NEAR(p.fields.number("bind_dist"), std::hypot(p.x - target->x, p.y - target->y), 1e-9);
    // An upper pipe hangs above its binder (180), a lower one stands below (0).
    const double angle = p.fields.number("bind_revolution_angle");
    const bool upper = o->record->assetName == "pipe_d_png";
    if (upper) {
      EXPECT_GT(std::abs(angle), 170);
    } else {
      EXPECT_LT(std::abs(angle), 10);
    }
    ++(upper ? pipes_of[target.get()].first : pipes_of[target.get()].second);
  }
  for (const auto& b : binders) EXPECT_EQ(pipes_of[b->view.get()], std::make_pair(1, 1)) << b->view->name;
  // The hovering binders swing about their placed height; chickens get a first flap height.
  for (const auto& b : binders)
    if (b->view->fields.string("ai") == "hover") {
      EXPECT_EQ(b->view->fields.number_opt("start_y"), b->record->y) << b->view->name;
    }
  for (const auto& o : layer(*L, layer_name::NPCs))
    if (o->view->fields.string("ai") == "flap") {
      EXPECT_TRUE(o->view->fields.number_opt("next_flap_y")) << o->view->name;
      EXPECT_TRUE(o->view->fields.number_opt("flap_variance")) << o->view->name;
    }
  npc_deinit(game);
}

}  // namespace
}  // namespace wb
