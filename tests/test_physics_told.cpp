// With nothing the bodies are reckoned from moving (camera, layers), a step
// looks only at bodies whose objects the display list said were moved or
// changed group. Every way of moving an object must still take its body
// along on the next step, and the body of an object left alone must stay.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace wb {
namespace {

BodyDef static_box() {
  BodyDef d;
  d.type = BodyType::Static;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Rectangle;
  d.fixtures = {f};
  return d;
}

struct Course {
  Engine engine;
  PhysicsWorld world{engine};
  DisplayRef level, other, moved, still;
  Course() {
    engine.system.quiet = true;
    world.set_gravity(0, 0);
    level = engine.stage.new_group(engine.stage.root());
    other = engine.stage.new_group(engine.stage.root());
    other->x = 400, other->y = 100;
    moved = engine.stage.new_rect(level, 100, 200, 40, 40);
    still = engine.stage.new_rect(level, 600, 200, 40, 40);
    EXPECT_TRUE(world.add_body(moved, static_box()).ok());
    EXPECT_TRUE(world.add_body(still, static_box()).ok());
    steps(3);  // past the steps that look at every body
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  // Where the body should stand: its object's anchor point, as the world sees it.
  Point shown(const DisplayObject& o) const {
    const Point c = o.local_to_content(0, 0);
    return world.content_to_world(c.x, c.y);
  }
};

void expect_where_shown(const Course& c, const DisplayObject& o, const std::string& what) {
  const Point at = c.world.body_position(o), want = c.shown(o);
  EXPECT_NEAR(at.x, want.x, 0.01) << what << " (" << o.name << ")";
  EXPECT_NEAR(at.y, want.y, 0.01) << what << " (" << o.name << ")";
}

TEST(PhysicsTold, EveryWayOfMovingAnObjectTakesItsBodyAlong) {
  struct Case {
    const char* what;
    std::function<void(Course&)> move;
    double angle;  // the body's angle after it, degrees
  };
  const std::vector<Case> cases = {
      {"x written", [](Course& c) { c.moved->x = 300; }, 0},
      {"y moved by a step", [](Course& c) { c.moved->y += 50; }, 0},
      {"turned", [](Course& c) { c.moved->rotation = 30; }, 30},
      {"by name, as tweens do", [](Course& c) { c.moved->set_number("x", 250); }, 0},
      {"three times in one frame", [](Course& c) {
         c.moved->x = 10;
         c.moved->x = 20;
         c.moved->y = 30;
       }, 0},
      {"put into a group that sits elsewhere", [](Course& c) { c.other->insert(c.moved); }, 0},
      {"its group moved", [](Course& c) { c.level->x = -120; }, 0},
      {"moved in the step before, then again", [](Course& c) {
         c.moved->x = 150;
         c.steps(1);
         c.moved->x = 170;
       }, 0},
  };
  for (const Case& k : cases) {
    Course c;
    c.moved->name = "moved", c.still->name = "still";
    const Point still_before = c.world.body_position(*c.still);
    k.move(c);
    c.steps(1);
    expect_where_shown(c, *c.moved, k.what);
    EXPECT_NEAR(c.world.body_angle(*c.moved), k.angle, 1e-3) << k.what;
    if (k.what == std::string("its group moved")) {
      expect_where_shown(c, *c.still, k.what);
    } else {
      const Point still_now = c.world.body_position(*c.still);
      EXPECT_EQ(still_now.x, still_before.x) << k.what;
      EXPECT_EQ(still_now.y, still_before.y) << k.what;
    }
  }
}

// A body pushed elsewhere by the world (here: given a velocity) stays where
// the world put it: the object follows the body, not the other way round.
TEST(PhysicsTold, BodiesMovedByTheWorldAreNotPutBack) {
  Course c;
  BodyDef d = static_box();
  d.type = BodyType::Kinematic;
  ASSERT_TRUE(c.world.add_body(c.moved, d).ok());
  c.steps(2);
  c.world.set_linear_velocity(c.moved, 300, 0);
  c.steps(10);
  expect_where_shown(c, *c.moved, "kinematic, moving on its own");
  EXPECT_GT(c.moved->x, 150);
}

// Two worlds whose bodies share an object: the second cannot be told of its
// moves (the first is), so it looks at all its bodies every step.
TEST(PhysicsTold, AWorldSharingAnObjectStillSeesItMove) {
  Course c;
  PhysicsWorld second{c.engine};
  ASSERT_TRUE(second.add_body(c.still, static_box()).ok());
  for (int i = 0; i < 3; ++i) second.step();
  c.still->x = 50;
  c.steps(1);
  second.step();
  const Point want = second.content_to_world(50, 200), at = second.body_position(*c.still);
  EXPECT_NEAR(at.x, want.x, 0.01);
  EXPECT_NEAR(at.y, want.y, 0.01);
}

// Objects outlive their world: moving one afterwards tells no one.
TEST(PhysicsTold, ObjectsMovedAfterTheirWorldIsGoneAreHarmless) {
  Engine engine;
  engine.system.quiet = true;
  DisplayRef box = engine.stage.new_rect(engine.stage.root(), 10, 10, 5, 5);
  {
    PhysicsWorld world{engine};
    ASSERT_TRUE(world.add_body(box, static_box()).ok());
    world.step();
  }
  EXPECT_EQ(box->placement_watcher(), nullptr);
  box->x = 99;
  engine.stage.new_group(engine.stage.root())->insert(box);
  EXPECT_DOUBLE_EQ(box->x, 99);
}

}  // namespace
}  // namespace wb
