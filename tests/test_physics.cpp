// The physics world seen from the game: filters, sensors, contact control,
// changes from handlers, bodies in scrolling layers, bad data, write-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

FixtureDef box_fixture(std::uint16_t cat = 1, std::uint16_t mask = 0xFFFF) {
  FixtureDef f;
  f.shape = FixtureDef::Shape::Rectangle;
  f.categoryBits = cat;
  f.maskBits = mask;
  return f;
}

FixtureDef round_fixture(double r, std::uint16_t cat = 1, std::uint16_t mask = 0xFFFF) {
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = r;
  f.categoryBits = cat;
  f.maskBits = mask;
  return f;
}

BodyDef body(BodyType type, std::vector<FixtureDef> fixtures, bool sensor = false) {
  BodyDef d;
  d.type = type;
  d.fixtures = std::move(fixtures);
  d.isSensor = sensor;
  return d;
}

struct PhysicsTest : ::testing::Test {
  Engine engine;
  PhysicsWorld world{engine};
  DisplayRef level;

  void SetUp() override {
    engine.system.quiet = true;
    world.set_gravity(0, 9.8);
    level = engine.stage.new_group(engine.stage.root());
  }
  DisplayRef rect(const DisplayRef& parent, double x, double y, double w, double h, const std::string& name) {
    DisplayRef r = engine.stage.new_rect(parent, x, y, w, h);
    r->name = name;
    return r;
  }
  // Counts "collision" events by phase on an object.
  struct Tally {
    int began = 0, ended = 0;
    std::string last_phase;  // not the Event: it holds the object, a cycle
  };
  std::shared_ptr<Tally> tally(const DisplayRef& o) {
    auto t = std::make_shared<Tally>();
    o->listeners.add("collision", [t](Event& e) {
      (e.phase == "began" ? t->began : t->ended)++;
      t->last_phase = e.phase;
      return false;
    });
    return t;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
};

// ---- filtering ----

struct FilterCase {
  const char* what;
  std::uint16_t cat_a, mask_a;
  std::int16_t group_a;
  std::uint16_t cat_b, mask_b;
  std::int16_t group_b;
  bool meet;
};

// Two lists of fixture shapes alike in every field.
void expect_same_fixtures(const std::vector<FixtureShape>& a, const std::vector<FixtureShape>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].circle, b[i].circle);
    EXPECT_EQ(a[i].centre.x, b[i].centre.x);
    EXPECT_EQ(a[i].centre.y, b[i].centre.y);
    EXPECT_EQ(a[i].radius, b[i].radius);
    ASSERT_EQ(a[i].points.size(), b[i].points.size());
    for (std::size_t k = 0; k < a[i].points.size(); ++k) {
      EXPECT_EQ(a[i].points[k].x, b[i].points[k].x);
      EXPECT_EQ(a[i].points[k].y, b[i].points[k].y);
    }
    EXPECT_EQ(a[i].category, b[i].category);
    EXPECT_EQ(a[i].mask, b[i].mask);
    EXPECT_EQ(a[i].sensor, b[i].sensor);
    EXPECT_EQ(a[i].element, b[i].element);
    EXPECT_EQ(a[i].copy, b[i].copy);
  }
}

TEST_F(PhysicsTest, FixturesMeetOnlyWhenEachCategoryIsInTheOthersMask) {
  const FilterCase cases[] = {
      {"hero meets hazard", 1, 14, 0, 2, 1, 0, true},
      {"invincible hero misses hazard", 1, 8, 0, 2, 1, 0, false},
      {"invincible hero still stopped by floor", 1, 8, 0, 8, 1, 0, true},
      {"hazard masks hero out", 1, 14, 0, 2, 2, 0, false},
      {"pick-up ring meets coin", 8, 4, 0, 4, 9, 0, true},
      {"pick-up ring misses caged hero", 8, 4, 0, 4, 1, 0, false},
      {"debris meets nothing", 0, 0, 0, 2, 0xFFFF, 0, false},
      {"knocked-off object passes the coin it masks", 0, 4, 0, 4, 9, 0, false},
      {"same negative group never meets", 1, 0xFFFF, -3, 1, 0xFFFF, -3, false},
      {"same positive group meets despite masks", 1, 0, 5, 2, 0, 5, true},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine eng;
    eng.system.quiet = true;
    PhysicsWorld w{eng};
    w.set_gravity(0, 9.8);
    DisplayRef g = eng.stage.new_group(eng.stage.root());
    DisplayRef ball = eng.stage.new_rect(g, 100, 100, 20, 20);
    DisplayRef floor = eng.stage.new_rect(g, 100, 200, 400, 20);
    FixtureDef fa = box_fixture(c.cat_a, c.mask_a);
    fa.groupIndex = c.group_a;
    FixtureDef fb = box_fixture(c.cat_b, c.mask_b);
    fb.groupIndex = c.group_b;
    ASSERT_TRUE(w.add_body(ball, body(BodyType::Dynamic, {fa})).ok());
    ASSERT_TRUE(w.add_body(floor, body(BodyType::Static, {fb})).ok());
    int began = 0;
    ball->listeners.add("collision", [&](Event& e) {
      began += e.phase == "began";
      return false;
    });
    for (int i = 0; i < 60; ++i) w.step();
    if (c.meet) {
      EXPECT_EQ(began, 1);
      EXPECT_NEAR(ball->y, 180, 1.5);  // resting on the floor's top at 190
    } else {
      EXPECT_EQ(began, 0);
      EXPECT_GT(ball->y, 300);
    }
  }
}

TEST_F(PhysicsTest, MaskChangedAtRunTimeLetsTheHeroFallThroughHazards) {
  DisplayRef hero = rect(level, 100, 100, 20, 20, "hero");
  DisplayRef hazard = rect(level, 100, 200, 400, 20, "hazard");
  world.add_body(hero, body(BodyType::Dynamic, {box_fixture(1, 14)}));
  world.add_body(hazard, body(BodyType::Static, {box_fixture(2, 1)}));
  steps(45);
  EXPECT_NEAR(hero->y, 180, 1.5);
  world.set_filter(hero, 1, 8);  // invincible: meets only sensors-category bodies
  steps(30);
  EXPECT_GT(hero->y, 220);
}

// ---- sensors and event contents ----

TEST_F(PhysicsTest, SensorReportsBeganAndEndedWithAContentPointToBothBodies) {
  DisplayRef ref = engine.stage.new_group(level);
  ref->x = -500;  // the world is the reference group's frame; events speak content
  world.set_reference(ref);
  world.set_gravity(0, 0);
  DisplayRef trigger = rect(ref, 900, 300, 100, 100, "trigger");
  DisplayRef ball = rect(ref, 700, 300, 20, 20, "ball");
  world.add_body(trigger, body(BodyType::Static, {box_fixture(8, 1)}, true));
  world.add_body(ball, body(BodyType::Dynamic, {box_fixture(1, 8)}));
  world.set_linear_velocity(ball, 300, 0);
  auto tb = tally(ball), tt = tally(trigger);
  int global = 0;
  world.listeners.add("collision", [&](Event&) {
    ++global;
    return false;
  });
  Event began;
  trigger->listeners.add("collision", [&](Event& e) {
    if (e.phase == "began") began = e;
    return false;
  });
  steps(60);
  EXPECT_EQ(tb->began, 1);
  EXPECT_EQ(tb->ended, 1);
  EXPECT_EQ(tt->began, 1);
  EXPECT_EQ(tt->ended, 1);
  EXPECT_EQ(global, 2);
  EXPECT_EQ(began.target, trigger);
  EXPECT_EQ(began.other, ball);
  // Entering from the left: the point lies on the trigger's left edge region, in content coordinates.
  EXPECT_NEAR(began.x, 850 - 500, 12);
  EXPECT_NEAR(began.y, 300, 11);
  EXPECT_EQ(tb->last_phase, "ended");
  EXPECT_NEAR(ball->y, 300, 1e-3);  // a sensor never pushes
  EXPECT_GT(ball->x, 1000);
}

// ---- pre-collision contact control ----

TEST_F(PhysicsTest, PreCollisionHandlerThatDisablesTheContactLetsTheBallFallThrough) {
  for (bool disable : {false, true}) {
    SCOPED_TRACE(disable ? "disabled" : "enabled");
    Engine eng;
    PhysicsWorld w{eng};
    w.set_gravity(0, 9.8);
    DisplayRef ball = eng.stage.new_rect(eng.stage.root(), 100, 100, 20, 20);
    DisplayRef floor = eng.stage.new_rect(eng.stage.root(), 100, 200, 400, 20);
    w.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
    w.add_body(floor, body(BodyType::Static, {box_fixture()}));
    int pre = 0, began = 0;
    double pre_y = 0;
    floor->listeners.add("preCollision", [&](Event& e) {
      if (pre++ == 0) pre_y = e.y;
      EXPECT_TRUE(w.locked());
      EXPECT_EQ(e.other, ball);
      if (disable) e.contact->isEnabled = false;
      return false;
    });
    ball->listeners.add("collision", [&](Event& e) {
      began += e.phase == "began";
      return false;
    });
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_GT(pre, 0);
    EXPECT_NEAR(pre_y, 190, 2);  // at the contact: the floor's top edge
    EXPECT_EQ(began, 1);         // the touch is reported either way
    if (disable)
      EXPECT_GT(ball->y, 260);
    else
      EXPECT_NEAR(ball->y, 180, 1.5);
  }
}

// What a body was pressed against in the step, seen from each side: a box
// resting on the floor under another box, a sensor over all three, and a
// handler letting the top box through once asked to.
TEST_F(PhysicsTest, TouchesNameWhatTheStepPressedABodyAgainstFromItsOwnSide) {
  DisplayRef floor = rect(level, 300, 200, 600, 20, "floor");
  DisplayRef low = rect(level, 300, 180, 20, 20, "low");
  DisplayRef top = rect(level, 300, 160, 20, 20, "top");
  DisplayRef sensor = rect(level, 300, 180, 100, 100, "sensor");
  world.add_body(floor, body(BodyType::Static, {box_fixture()}));
  world.add_body(low, body(BodyType::Dynamic, {box_fixture()}));
  world.add_body(top, body(BodyType::Dynamic, {box_fixture()}));
  world.add_body(sensor, body(BodyType::Static, {box_fixture()}, true));
  bool let_through = false;
  top->listeners.add("preCollision", [&](Event& e) {
    if (let_through) e.contact->isEnabled = false;
    return false;
  });
  steps(30);  // settled: the two boxes stand on the floor
  struct Seen {
    BodyType type;
    Point normal;
  };
  struct Case {
    const char* what;
    DisplayRef body;
    std::vector<Seen> seen;  // in any order
  };
  const std::vector<Case> cases = {
      {"the floor sees the box on it", floor, {{BodyType::Dynamic, {0, -1}}}},
      {"the lower box sees the floor under it and the box on it",
       low,
       {{BodyType::Static, {0, 1}}, {BodyType::Dynamic, {0, -1}}}},
      {"the top box sees the box under it", top, {{BodyType::Dynamic, {0, 1}}}},
      {"a sensor presses against nothing", sensor, {}},
  };
  std::vector<BodyTouch> out = {BodyTouch{}};  // what was in it goes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.touches(*c.body, out);
    ASSERT_EQ(out.size(), c.seen.size());
    for (const Seen& want : c.seen) {
      const auto it = std::find_if(out.begin(), out.end(), [&](const BodyTouch& t) {
        return t.type == want.type && std::hypot(t.normal.x - want.normal.x, t.normal.y - want.normal.y) < 1e-2;
      });
      EXPECT_NE(it, out.end()) << "a " << to_string(want.type) << " touch with normal " << want.normal.x << ", " << want.normal.y;
      if (it != out.end()) {
        EXPECT_NEAR(it->velocity.y, 0, 1) << "at rest";
      }
    }
  }
  // Its velocity is what it moves at now.
  world.set_linear_velocity(top, 0, -90);
  world.touches(*low, out);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const BodyTouch& t) { return t.velocity.y == -90; }));
  // A pair let through presses against nothing from the next step on.
  let_through = true;
  world.set_linear_velocity(top, 0, 0);
  steps(1);
  world.touches(*top, out);
  EXPECT_TRUE(out.empty());
  world.touches(*low, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, BodyType::Static);
}

// ---- changes from handlers ----

TEST_F(PhysicsTest, BodiesRemovedAndCreatedFromHandlersAreHandledSafely) {
  DisplayRef floor = rect(level, 300, 200, 600, 20, "floor");
  world.add_body(floor, body(BodyType::Static, {box_fixture()}));
  std::vector<DisplayRef> balls;
  for (int i = 0; i < 3; ++i) {
    balls.push_back(rect(level, 100 + 200 * i, 150, 20, 20, "ball" + std::to_string(i)));
    world.add_body(balls.back(), body(BodyType::Dynamic, {box_fixture()}));
  }
  DisplayRef spawned = rect(level, 300, 0, 20, 20, "spawned");
  DisplayRef from_pre = rect(level, 500, 0, 20, 20, "from_pre");
  std::map<std::string, int> began_with;
  // The floor's first touch removes every ball, including those whose events
  // are still queued, and drops a new ball from above.
  floor->listeners.add("collision", [&](Event& e) {
    if (e.phase != "began") return false;
    began_with[e.other->name]++;
    for (auto& b : balls) b->remove();
    if (!world.has_body(*spawned)) world.add_body(spawned, body(BodyType::Dynamic, {box_fixture()}));
    return false;
  });
  // Inside the step the world is locked: these wait for the step's end.
  floor->listeners.add("preCollision", [&](Event& e) {
    if (e.other == spawned && !world.body_of(*from_pre)) {
      auto r = world.add_body(from_pre, body(BodyType::Dynamic, {box_fixture()}));
      EXPECT_TRUE(r.body);
      world.set_linear_velocity(from_pre, 0, -30);
      world.remove_body(floor);
      world.add_body(floor, body(BodyType::Static, {box_fixture()}));  // replaced: listeners stay
      EXPECT_EQ(world.body_count(), 2u);  // nothing changed yet
    }
    return false;
  });
  steps(120);
  EXPECT_EQ(began_with["ball0"], 1);
  EXPECT_EQ(began_with["ball1"], 0);  // queued, but its object was removed first
  EXPECT_EQ(began_with["ball2"], 0);
  EXPECT_EQ(began_with["spawned"], 2);  // the old floor, then its replacement
  EXPECT_EQ(began_with["from_pre"], 1);
  for (auto& b : balls) EXPECT_FALSE(world.has_body(*b));
  EXPECT_TRUE(world.has_body(*floor));
  EXPECT_EQ(world.body_count(), 3u);
  EXPECT_NEAR(spawned->y, 180, 1.5);   // rests on the replaced floor
  EXPECT_NEAR(from_pre->y, 180, 1.5);  // made after that step, then fell onto it too
}

TEST_F(PhysicsTest, ReplacingABodyStartsAtRestAndKeepsListeners) {
  DisplayRef ball = rect(level, 100, 100, 20, 20, "ball");
  world.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
  int heard = 0;
  ball->listeners.add("collision", [&](Event&) {
    ++heard;
    return false;
  });
  world.set_linear_velocity(ball, 50, -100);
  steps(5);
  world.add_body(ball, body(BodyType::Dynamic, {round_fixture(10)}));
  EXPECT_EQ(world.body_count(), 1u);
  EXPECT_NEAR(world.linear_velocity(*ball).x, 0, 1e-9);
  EXPECT_NEAR(world.linear_velocity(*ball).y, 0, 1e-9);
  DisplayRef floor = rect(level, 100, 200, 400, 20, "floor");
  world.add_body(floor, body(BodyType::Static, {box_fixture()}));
  steps(30);
  EXPECT_EQ(heard, 1);
  ball->remove();
  EXPECT_FALSE(world.has_body(*ball));
  EXPECT_EQ(world.body_count(), 1u);
  steps(2);
}

TEST_F(PhysicsTest, BodyTypeSensorAndActiveChangeAtRunTime) {
  DisplayRef floor = rect(level, 300, 300, 600, 20, "floor");
  DisplayRef block = rect(level, 100, 100, 20, 20, "block");
  DisplayRef ball = rect(level, 400, 100, 20, 20, "ball");
  world.add_body(floor, body(BodyType::Static, {box_fixture()}));
  world.add_body(block, body(BodyType::Static, {box_fixture()}));
  world.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
  steps(10);
  EXPECT_EQ(block->y, 100);  // static: stays
  world.set_body_type(block, BodyType::Dynamic);  // knocked off: now falls onto the floor
  world.set_active(ball, false);          // parked: no gravity, no contacts
  double parked = ball->y;
  steps(40);
  EXPECT_NEAR(block->y, 280, 1.5);
  EXPECT_EQ(ball->y, parked);
  EXPECT_FALSE(world.is_active(*ball));
  world.set_active(ball, true);
  world.set_sensor(floor, true);  // the floor stops pushing: both fall through
  steps(40);
  EXPECT_GT(block->y, 330);
  EXPECT_GT(ball->y, 330);
  EXPECT_TRUE(world.body_of(*floor)->is_sensor());
  // A word that names no body type does not parse, so it changes nothing.
  EXPECT_FALSE(parse_body_type("wobbly"));
  EXPECT_FALSE(parse_body_type("Dynamic"));
  EXPECT_EQ(parse_body_type("kinematic"), BodyType::Kinematic);
  EXPECT_EQ(world.body_of(*ball)->type(), BodyType::Dynamic);
}

// A reader that refills one list each frame gets what a fresh list holds,
// whatever the list held before: more shapes, fewer, circles where boxes
// are, a sensor's flag, other filters; and a body gone leaves it empty.
TEST_F(PhysicsTest, FixturesRefilledIntoAUsedListAreTheFreshOnes) {
  DisplayRef two = rect(level, 100, 100, 40, 20, "two");
  DisplayRef round = rect(level, 300, 100, 20, 20, "round");
  DisplayRef trigger = rect(level, 500, 100, 20, 20, "trigger");
  world.add_body(two, body(BodyType::Static, {box_fixture(2, 5), round_fixture(6, 4, 1)}));
  world.add_body(round, body(BodyType::Dynamic, {round_fixture(10)}));
  world.add_body(trigger, body(BodyType::Static, {box_fixture(8, 1)}, true));
  steps(3);
  std::vector<FixtureShape> used;
  for (const DisplayRef& o : {two, round, trigger, two, trigger, round, two}) {
    world.fixtures(*o, used);
    expect_same_fixtures(used, world.fixtures(*o));
  }
  EXPECT_EQ(world.fixtures(*two).size(), 2u);
  world.remove_body(two);
  world.fixtures(*two, used);
  EXPECT_TRUE(used.empty());
}

// Removing a body moves the last one into its place in the world's lists;
// every falling body must still be written back afterwards, and a body
// added later too.
TEST_F(PhysicsTest, FallingBodiesKeepMovingWhenOthersComeAndGo) {
  std::vector<DisplayRef> balls;
  for (int i = 0; i < 4; ++i) {
    balls.push_back(rect(level, 50 + 60 * i, 50, 20, 20, "ball"));
    world.add_body(balls.back(), body(i == 1 ? BodyType::Static : BodyType::Dynamic, {box_fixture()}));
  }
  steps(5);
  balls[0]->remove();  // the last ball takes its place
  DisplayRef late = rect(level, 400, 50, 20, 20, "late");
  world.add_body(late, body(BodyType::Dynamic, {box_fixture()}));
  std::vector<double> before;
  for (const auto& b : balls) before.push_back(b->y);
  steps(10);
  EXPECT_EQ(balls[1]->y, before[1]);  // static: stays
  EXPECT_GT(balls[2]->y, before[2] + 5);
  EXPECT_GT(balls[3]->y, before[3] + 5);
  EXPECT_GT(late->y, 55);
}

// ---- bodies in scrolling layers ----

// A level as the layout runtime builds it: layer groups moved each frame by
// camera × speed. The hero lives in the (1, 1) reference layer and is kept
// on screen by script writes.
struct Layers {
  Engine& engine;
  DisplayRef view, player;
  double cam_x = 0, cam_y = 0;
  struct Layer {
    DisplayRef group;
    double sx, sy;
    double period;  // > 0: a repeated layer the runtime wraps
  };
  std::vector<Layer> layers;

  Layers(Engine& e) : engine(e) {
    view = e.stage.new_group(e.stage.root());
    player = add(1, 1);
  }
  DisplayRef add(double sx, double sy, double period = 0, bool wrap = false) {
    DisplayRef g = engine.stage.new_group(view);
    if (period > 0) g->fields.set("repeat_width", period);
    layers.push_back({g, sx, sy, wrap ? period : 0});
    return g;
  }
  // A standing floor 1000 wide in a layer of its own that repeats every 1000.
  DisplayRef tiled_floor(PhysicsWorld& w) {
    DisplayRef bounds = add(0, 1);
    bounds->fields.set("repeat_width", 1000.0);
    DisplayRef floor = engine.stage.new_rect(bounds, 500, 620, 1000, 40);
    w.add_body(floor, body(BodyType::Static, {box_fixture(8, 1)}));
    return floor;
  }
  void move_camera(double x, double y) {
    cam_x = x;
    cam_y = y;
    for (Layer& l : layers) {
      double gx = -cam_x * l.sx;
      if (l.period > 0) gx = -std::fmod(cam_x * l.sx, l.period);
      l.group->x = gx;
      l.group->y = -cam_y * l.sy;
    }
  }
};

bool screen_overlap(const DisplayObject& a, const DisplayObject& b) {
  double a0, a1, a2, a3, b0, b1, b2, b3;
  a.content_bounds(a0, a1, a2, a3);
  b.content_bounds(b0, b1, b2, b3);
  return a0 < b2 && b0 < a2 && a1 < b3 && b1 < a3;
}

struct LayerCase {
  const char* what;
  double sx, sy;
  double x, y;  // where the target sits in its layer
};

TEST_F(PhysicsTest, BodiesInAnyLayerMeetTheHeroWhereTheyShowOnScreen) {
  // Camera runs 40 units per frame and sits 50 units down; the hero walks
  // right on screen at 4 units per frame from screen x 100, at screen y 300.
  const LayerCase cases[] = {
      {"trigger layer (1, 0)", 1, 0, 600 + 4800, 300},
      {"boss layer (0, 0)", 0, 0, 600, 300},
      {"reverse layer (-1, 1)", -1, 1, 600 - 4800, 350},
      {"far layer (0.5, 1)", 0.5, 1, 600 + 2400, 350},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine eng;
    PhysicsWorld w{eng};
    w.set_gravity(0, 9.8);
    Layers lv(eng);
    w.set_reference(lv.player);
    DisplayRef layer = lv.add(c.sx, c.sy);
    DisplayRef hero = eng.stage.new_rect(lv.player, 0, 0, 40, 40);
    DisplayRef target = eng.stage.new_rect(layer, c.x, c.y, 60, 60);
    BodyDef hb = body(BodyType::Dynamic, {box_fixture(1, 14)});
    hb.gravityScale = 0;
    hb.isSleepingAllowed = false;
    w.add_body(hero, hb);
    w.add_body(target, body(BodyType::Static, {box_fixture(8, 1)}, true));
    int began = 0, began_frame = -1, first_overlap = -1;
    bool point_on_both = false;
    hero->listeners.add("collision", [&](Event& e) {
      if (e.phase != "began") return false;
      ++began;
      double h0, h1, h2, h3, t0, t1, t2, t3;
      hero->content_bounds(h0, h1, h2, h3);
      target->content_bounds(t0, t1, t2, t3);
      point_on_both = e.x >= std::max(h0, t0) - 2 && e.x <= std::min(h2, t2) + 2 &&
                      e.y >= std::max(h1, t1) - 2 && e.y <= std::min(h3, t3) + 2;
      return false;
    });
    for (int f = 0; f < 200 && began == 0; ++f) {
      lv.move_camera(40.0 * f, 50);
      hero->x = lv.cam_x + 100 + 4.0 * f;  // screen x = local - camera
      hero->y = lv.cam_y + 300;
      if (first_overlap < 0 && screen_overlap(*hero, *target)) first_overlap = f;
      w.step();
      if (began && began_frame < 0) began_frame = f;
    }
    ASSERT_GE(first_overlap, 100) << "the case should need several screens of camera travel";
    EXPECT_EQ(began, 1);
    EXPECT_EQ(began_frame, first_overlap);  // the very step they first overlap on screen
    EXPECT_TRUE(point_on_both);
  }
}

struct FloorCase {
  const char* what;
  bool repeated;
  bool runtime_wraps;  // the runtime keeps the group's x within one period
};

TEST_F(PhysicsTest, FloorInARepeatedLayerStopsTheHeroScreensLater) {
  const FloorCase cases[] = {
      {"tiled, group scrolled freely", true, false},
      {"tiled, group wrapped by the runtime", true, true},
      {"not tiled: the floor is long gone", false, false},
  };
  for (const FloorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine eng;
    PhysicsWorld w{eng};
    w.set_gravity(0, 9.8);
    Layers lv(eng);
    w.set_reference(lv.player);
    DisplayRef bounds = lv.add(2, 1, c.repeated ? 1000 : 0, c.runtime_wraps);
    DisplayRef floor = eng.stage.new_rect(bounds, 500, 620, 1000, 40);  // top at 600
    DisplayRef hero = eng.stage.new_rect(lv.player, 0, 0, 40, 40);
    FixtureDef floor_fx = box_fixture(8, 1);
    floor_fx.friction = 0.7;
    w.add_body(floor, body(BodyType::Static, {floor_fx}));
    w.add_body(hero, body(BodyType::Dynamic, {box_fixture(1, 14)}));
    int began = 0, ended = 0;
    hero->listeners.add("collision", [&](Event& e) {
      (e.phase == "began" ? began : ended)++;
      return false;
    });
    // Let the hero drop only once the camera is several screens on.
    double min_y = 1e9, max_y = -1e9;
    for (int f = 0; f < 200; ++f) {
      lv.move_camera(40.0 * f, 0);
      hero->x = lv.cam_x + 200;
      if (f < 100) {
        hero->y = 400;
        w.set_linear_velocity(hero, 0, 0);
      }
      w.step();
      if (f >= 170) {
        min_y = std::min(min_y, hero->y - lv.cam_y);
        max_y = std::max(max_y, hero->y - lv.cam_y);
      }
    }
    if (c.repeated) {
      EXPECT_NEAR(min_y, 580, 2);
      EXPECT_NEAR(max_y, 580, 2);
      // Resting while tile copies slide under it is one touch, not one per tile.
      EXPECT_EQ(began, 1);
      EXPECT_EQ(ended, 0);
    } else {
      EXPECT_GT(min_y, 700);
    }
  }
}

// A still layer costs the step nothing until something it depends on
// changes: a script making the layer repeat, or the stage changing size,
// must still reach its bodies.
TEST_F(PhysicsTest, AStillLayerThatStartsRepeatingIsTiledAtTheNextStep) {
  Engine eng;
  PhysicsWorld w{eng};
  Layers lv(eng);
  w.set_reference(lv.player);
  DisplayRef bounds = lv.add(0, 1);
  DisplayRef floor = eng.stage.new_rect(bounds, 500, 620, 1000, 40);
  w.add_body(floor, body(BodyType::Static, {box_fixture(8, 1)}));
  for (int f = 0; f < 3; ++f) w.step();
  EXPECT_EQ(w.tile_period(*floor), 0);
  bounds->fields.set("repeat_width", 1000.0);
  w.step();
  EXPECT_DOUBLE_EQ(w.tile_period(*floor), 1000);
  bounds->fields.erase("repeat_width");
  w.step();
  EXPECT_EQ(w.tile_period(*floor), 0);
  PropStore other;
  other.set("repeat_width", 500.0);
  bounds->fields = other;  // a whole store assigned counts as a change too
  w.step();
  EXPECT_DOUBLE_EQ(w.tile_period(*floor), 500);
}

// One reading of a body for a reader of the whole world each frame gives
// what the separate reads give, tile copies and all, and nothing of a body
// that is parked or has none.
TEST_F(PhysicsTest, OneReadingOfABodyIsItsSeparateReads) {
  Engine eng;
  PhysicsWorld w{eng};
  Layers lv(eng);
  w.set_reference(lv.player);
  DisplayRef floor = lv.tiled_floor(w);
  DisplayRef spinner = eng.stage.new_rect(lv.player, 300, 200, 80, 20);
  spinner->rotation = 30;
  w.add_body(spinner, body(BodyType::Dynamic, {box_fixture(4, 1), round_fixture(15, 2, 1)}));
  DisplayRef parked = eng.stage.new_rect(lv.player, 700, 200, 40, 40);
  w.add_body(parked, body(BodyType::Dynamic, {round_fixture(20)}));
  w.set_active(parked, false);
  DisplayRef bare = eng.stage.new_rect(lv.player, 100, 100, 10, 10);
  for (int f = 0; f < 5; ++f) w.step();
  w.set_angular_velocity(spinner, 90);
  w.step();

  for (const DisplayRef& v : {floor, spinner, parked, bare}) {
    std::vector<FixtureShape> got(3);  // room from another body, to be written over
    got[0].points = {{1, 2}, {3, 4}};
    PhysicsWorld::BodyReading r;
    const bool active = w.read_active_body(*v, r, got);
    ASSERT_EQ(active, w.is_active(*v));
    if (!active) continue;
    EXPECT_EQ(r.pos.x, w.body_position(*v).x);
    EXPECT_EQ(r.pos.y, w.body_position(*v).y);
    EXPECT_EQ(r.angle, w.body_angle(*v));
    EXPECT_EQ(r.period, w.tile_period(*v));
    expect_same_fixtures(got, w.fixtures(*v));
  }
  PhysicsWorld::BodyReading r;
  std::vector<FixtureShape> none;
  EXPECT_GT(w.tile_period(*floor), 0);
  EXPECT_TRUE(w.read_active_body(*spinner, r, none));
  EXPECT_FALSE(w.read_active_body(*parked, r, none));
  EXPECT_FALSE(w.read_active_body(*bare, r, none));
}

// A reader that keeps a body's fixtures from one frame to the next may trust
// them while the mark holds: it holds over steps that leave the body as it
// was, and changes with its place, its turn, and every change of its
// fixtures (filters, sensors, a new tiling, a new body); after the change the
// reading gives the fixtures as they are.
struct MarkCase {
  const char* what;
  void (*change)(PhysicsWorld& w, const DisplayRef& floor, const DisplayRef& gate);
  bool moves_floor;  // else the gate changes
};

const MarkCase kMarkCases[] = {
    {"moved", [](PhysicsWorld&, const DisplayRef&, const DisplayRef& g) { g->x += 0.25; }, false},
    {"turned", [](PhysicsWorld&, const DisplayRef&, const DisplayRef& g) { g->rotation += 1; }, false},
    {"refiltered",
     [](PhysicsWorld& w, const DisplayRef&, const DisplayRef& g) { w.set_filter(g, 1, 0xffff); }, false},
    {"one fixture refiltered",
     [](PhysicsWorld& w, const DisplayRef&, const DisplayRef& g) { w.set_fixture_filter(g, 2, 4, 2); },
     false},
    {"made a sensor", [](PhysicsWorld& w, const DisplayRef&, const DisplayRef& g) { w.set_sensor(g, true); },
     false},
    {"a body of its own again",
     [](PhysicsWorld& w, const DisplayRef&, const DisplayRef& g) {
       w.add_body(g, body(BodyType::Kinematic, {box_fixture(4, 1), round_fixture(15, 2, 1)}));
     },
     false},
    {"tiled anew",
     [](PhysicsWorld&, const DisplayRef& f, const DisplayRef&) { f->parent()->fields.set("repeat_width", 700.0); },
     true},
};

TEST_F(PhysicsTest, ABodysMarkHoldsWhileItStandsAndChangesWithItsPlaceOrFixtures) {
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE(c.what);
    Engine eng;
    eng.system.quiet = true;
    PhysicsWorld w{eng};
    Layers lv(eng);
    w.set_reference(lv.player);
    DisplayRef floor = lv.tiled_floor(w);
    DisplayRef gate = eng.stage.new_rect(lv.player, 300, 200, 80, 20);
    w.add_body(gate, body(BodyType::Kinematic, {box_fixture(4, 1), round_fixture(15, 2, 1)}));
    for (int f = 0; f < 3; ++f) w.step();
    auto reading = [&](const DisplayRef& v) {
      PhysicsWorld::BodyReading r;
      std::vector<FixtureShape> got;
      EXPECT_TRUE(w.read_active_body(*v, r, got));
      return std::pair{r.mark, got};
    };
    const auto [floor_was, floor_fixtures] = reading(floor);
    const auto [gate_was, gate_fixtures] = reading(gate);
    w.step();
    EXPECT_EQ(reading(floor).first, floor_was) << "a still floor";
    EXPECT_EQ(reading(gate).first, gate_was) << "a still gate";

    c.change(w, floor, gate);
    w.step();
    const DisplayRef& changed = c.moves_floor ? floor : gate;
    const auto [mark, fixtures] = reading(changed);
    EXPECT_NE(mark, c.moves_floor ? floor_was : gate_was);
    expect_same_fixtures(fixtures, w.fixtures(*changed));
    EXPECT_EQ(reading(c.moves_floor ? gate : floor).first, c.moves_floor ? gate_was : floor_was) << "the other body";
  }
}

// A reader of every body that walks the world's own list meets what the
// walk over a copy meets, in the same order: tile copies left out of the box,
// sensors, a parked body, and nothing of an object removed or let go.
TEST_F(PhysicsTest, ReadingEveryBodyInPlaceMeetsWhatTheCopiedWalkMeets) {
  Engine eng;
  PhysicsWorld w{eng};
  Layers lv(eng);
  w.set_reference(lv.player);
  DisplayRef floor = lv.tiled_floor(w);
  DisplayRef gate = eng.stage.new_rect(lv.player, 300, 200, 80, 20);
  w.add_body(gate, body(BodyType::Kinematic, {box_fixture(4, 1), round_fixture(15, 2, 1)}, true));
  DisplayRef parked = eng.stage.new_rect(lv.player, 700, 200, 40, 40);
  w.add_body(parked, body(BodyType::Dynamic, {round_fixture(20, 16)}));
  w.set_active(parked, false);
  DisplayRef removed = eng.stage.new_rect(lv.player, 800, 300, 30, 30);
  w.add_body(removed, body(BodyType::Dynamic, {box_fixture(2)}));
  DisplayRef gone = eng.stage.new_rect(lv.player, 900, 300, 30, 30);
  w.add_body(gone, body(BodyType::Dynamic, {box_fixture(2)}));
  for (int f = 0; f < 3; ++f) w.step();
  removed->remove();
  gone->remove();
  gone.reset();

  struct Met {
    const DisplayObject* obj;
    Aabb box;
    bool sensor;
    std::uint16_t category;
  };
  std::vector<Met> copied, in_place;
  w.for_each_body([&](const DisplayRef& o, const Aabb& box, bool sensor, std::uint16_t category) {
    copied.push_back({o.get(), box, sensor, category});
  });
  w.read_each_body([&](const DisplayRef& o, const PhysicsBody& b, bool sensor, std::uint16_t category) {
    EXPECT_EQ(PhysicsWorld::body_ptr(*o), &b);
    in_place.push_back({o.get(), w.body_box(b), sensor, category});
  });
  ASSERT_EQ(in_place.size(), copied.size());
  EXPECT_EQ(copied.size(), 3u);  // the floor, the gate and the parked body
  for (std::size_t i = 0; i < copied.size(); ++i) {
    EXPECT_EQ(in_place[i].obj, copied[i].obj);
    EXPECT_NE(in_place[i].obj, removed.get());
    EXPECT_EQ(in_place[i].box.x0, copied[i].box.x0);
    EXPECT_EQ(in_place[i].box.y0, copied[i].box.y0);
    EXPECT_EQ(in_place[i].box.x1, copied[i].box.x1);
    EXPECT_EQ(in_place[i].box.y1, copied[i].box.y1);
    EXPECT_EQ(in_place[i].sensor, copied[i].sensor);
    EXPECT_EQ(in_place[i].category, copied[i].category);
  }
}

// ---- bad data ----

struct BadShape {
  const char* what;
  FixtureDef fixture;
  double width = 40, height = 40;
};

FixtureDef polygon(std::vector<Point> pts) {
  FixtureDef f;
  f.shape = FixtureDef::Shape::Polygon;
  f.vertices = std::move(pts);
  return f;
}

TEST_F(PhysicsTest, BadShapesAreRefusedWithAnErrorNamingTheObject) {
  FixtureDef nan_density = box_fixture();
  nan_density.density = NAN;
  const BadShape cases[] = {
      {"two vertices", polygon({{0, 0}, {10, 0}})},
      {"nine vertices", polygon({{0, -10}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {-3, -9}})},
      {"collinear", polygon({{0, 0}, {10, 10}, {20, 20}, {30, 30}})},
      {"all the same point", polygon({{5, 5}, {5, 5}, {5, 5}})},
      {"NaN vertex", polygon({{0, 0}, {10, 0}, {NAN, 10}})},
      {"zero radius", round_fixture(0)},
      {"negative radius", round_fixture(-5)},
      {"NaN radius", round_fixture(NAN)},
      {"zero-size rectangle", box_fixture(), 0, 40},
      {"NaN-size rectangle", box_fixture(), NAN, 40},
      {"NaN density", nan_density},
  };
  int n = 0;
  for (const BadShape& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "bad" + std::to_string(n++);
    DisplayRef o = rect(level, 100, 100, c.width, c.height, name);
    std::size_t lines = engine.system.log_lines().size();
    AddBodyResult r = world.add_body(o, body(BodyType::Dynamic, {c.fixture, round_fixture(10)}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(name), std::string::npos) << r.errors[0];
    ASSERT_GT(engine.system.log_lines().size(), lines);
    EXPECT_NE(engine.system.log_lines().back().find(name), std::string::npos);
    EXPECT_TRUE(r.body);  // the good fixture still makes a body
  }
  int seen = 0;
  world.for_each_body([&](const DisplayRef&, const Aabb& box, bool, std::uint16_t) {
    ++seen;
    EXPECT_NEAR(box.x1 - box.x0, 20, 0.5);  // only the radius-10 circle remains
  });
  EXPECT_EQ(seen, static_cast<int>(std::size(cases)));
  steps(10);

  DisplayRef lost = rect(level, NAN, 100, 40, 40, "lost");
  AddBodyResult r = world.add_body(lost, body(BodyType::Static, {box_fixture()}));
  EXPECT_FALSE(r.body);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find("lost"), std::string::npos);
  DisplayRef ok = rect(level, 300, 100, 40, 40, "fine");
  ASSERT_TRUE(world.add_body(ok, body(BodyType::Static, {polygon({{-10, -10}, {10, -10}, {0, 10}})})).ok());
  ok->x = NAN;  // a script writing garbage leaves the body where it was
  steps(3);
  EXPECT_NEAR(world.body_position(*ok).x, 300, 1e-3);
}

// ---- write-back, script writes, gravity scale ----

TEST_F(PhysicsTest, DynamicBodiesWriteBackAndFollowScriptWrites) {
  DisplayRef layer = engine.stage.new_group(level);
  layer->x = 100;  // positions are in the object's parent frame, the world in content
  DisplayRef ball = rect(layer, 50, 100, 20, 20, "ball");
  world.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
  steps(30);  // one second of free fall: v = 294, drop 147 (152 with 30 Euler steps)
  EXPECT_NEAR(world.linear_velocity(*ball).y, 294, 1);
  EXPECT_NEAR(ball->y, 100 + 152, 2);
  EXPECT_NEAR(ball->x, 50, 1e-3);
  EXPECT_NEAR(world.body_position(*ball).x, 150, 1e-3);

  ball->x = 400;  // a script moves it: the body jumps, its speed stays
  ball->y = 100;
  world.step();
  EXPECT_NEAR(world.body_position(*ball).x, 500, 1e-3);
  EXPECT_NEAR(ball->y, 100 + 304 / 30.0, 1);
  EXPECT_NEAR(world.linear_velocity(*ball).y, 304, 1);

  world.set_gravity(0, 0);
  world.set_linear_velocity(ball, 0, 0);
  world.set_angular_velocity(ball, 90);
  steps(30);
  EXPECT_NEAR(ball->rotation, 90, 0.5);
  EXPECT_NEAR(world.angular_velocity(*ball), 90, 1e-3);

  // A kinematic body moves by its velocity; a static one follows its object.
  DisplayRef lift = rect(layer, 0, 0, 20, 20, "lift");
  DisplayRef wall = rect(layer, 0, 300, 20, 20, "wall");
  world.add_body(lift, body(BodyType::Kinematic, {box_fixture()}));
  world.add_body(wall, body(BodyType::Static, {box_fixture()}));
  world.set_linear_velocity(lift, 60, 0);
  wall->x = 250;
  layer->y = 10;
  steps(30);
  EXPECT_NEAR(lift->x, 60, 0.1);
  EXPECT_NEAR(world.body_position(*wall).x, 350, 1e-3);
  EXPECT_NEAR(world.body_position(*wall).y, 310, 1e-3);
}

TEST_F(PhysicsTest, GravityScaleZeroAndMinusOne) {
  const struct {
    double scale, drop;
  } cases[] = {{1, 152}, {0, 0}, {-1, -152}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    DisplayRef ball = rect(level, 100, 300, 20, 20, "ball");
    BodyDef d = body(BodyType::Dynamic, {box_fixture(1, 0)});
    d.gravityScale = c.scale;
    world.add_body(ball, d);
    steps(30);
    EXPECT_NEAR(ball->y - 300, c.drop, 2);
    ball->remove();
  }
  DisplayRef copter = rect(level, 100, 300, 20, 20, "copter");
  world.add_body(copter, body(BodyType::Dynamic, {round_fixture(10, 0, 0)}));
  world.set_gravity_scale(copter, -1);  // rises away at run time
  steps(30);
  EXPECT_LT(copter->y, 300 - 100);
}

TEST_F(PhysicsTest, ImpulsesAndPostCollisionForceUseKilogramMetresPerSecond) {
  world.set_gravity(0, 0);
  DisplayRef crate = rect(level, 100, 100, 60, 60, "crate");  // 2 m square: 4 kg
  world.add_body(crate, body(BodyType::Dynamic, {box_fixture()}));
  EXPECT_NEAR(world.mass(*crate), 4, 1e-4);
  world.apply_linear_impulse(crate, 4, 0, 100, 100);  // 1 m/s = 30 units/s
  EXPECT_NEAR(world.linear_velocity(*crate).x, 30, 1e-3);
  world.apply_angular_impulse(crate, 1);
  EXPECT_GT(world.angular_velocity(*crate), 0);

  world.set_gravity(0, 9.8);
  DisplayRef ball = rect(level, 400, 100, 15, 15, "ball");  // 0.25 kg
  DisplayRef floor = rect(level, 400, 150, 400, 20, "floor");
  world.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
  world.add_body(floor, body(BodyType::Static, {box_fixture()}));
  double first = -1;
  ball->listeners.add("postCollision", [&](Event& e) {
    if (first < 0) first = e.force;
    EXPECT_EQ(e.other, floor);
    return false;
  });
  steps(40);
  // Falling 32.5 units (1.08 m) reaches about 4.6 m/s: the stopping impulse is about m·v.
  EXPECT_GT(first, 0.25 * 3.5);
  EXPECT_LT(first, 0.25 * 6);
}

TEST_F(PhysicsTest, EngineFramesStepTheWorldOnceEachUntilItIsGone) {
  DisplayRef ball = rect(level, 100, 100, 20, 20, "ball");
  {
    PhysicsWorld local{engine};
    local.set_gravity(0, 9.8);
    local.add_body(ball, body(BodyType::Dynamic, {box_fixture()}));
    world.set_paused(true);  // only the local world moves the ball
    engine.run_frames(30);
    EXPECT_NEAR(ball->y, 100 + 152, 2);
    local.set_paused(true);
    engine.run_frames(5);
    EXPECT_NEAR(ball->y, 100 + 152, 2);
    local.set_paused(false);
    engine.run_frames(1);
    EXPECT_GT(ball->y, 100 + 152 + 5);
  }
  EXPECT_FALSE(ball->body);  // the world took its bodies with it
  engine.run_frames(3);      // its step hook is now harmless
}

// The world holds at most kMaxWorldShapes shapes (a tiled body's copies
// counted) and kMaxWorldDynamicBodies dynamic bodies: a body past either is
// refused with the reason, logged once, the bodies already there untouched;
// room made by removing bodies is taken again. Stacked at one place the
// bodies all still meet what falls on them.
TEST_F(PhysicsTest, TheWorldRefusesBodiesPastItsBounds) {
  DisplayRef tiled = engine.stage.new_group(level);
  tiled->fields.set("repeat_width", 400.0);  // each body there is a few copies across the screen
  std::vector<DisplayRef> stack;
  const BodyDef still = body(BodyType::Static, {box_fixture()});
  stack.push_back(rect(tiled, 100, 300, 200, 20, "floor"));
  ASSERT_TRUE(world.add_body(stack.back(), still).ok());
  const int copies = int(world.fixtures(*stack.back()).size());
  ASSERT_GT(copies, 1);
  int shapes = copies;
  for (int i = 0; shapes + copies <= kMaxWorldShapes - 1; ++i) {
    stack.push_back(rect(tiled, 100, 300, 200, 20, "floor " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(stack.back(), still).ok()) << i;
    shapes += copies;
  }
  for (int i = 0; shapes < kMaxWorldShapes - 1; ++i, ++shapes)
    ASSERT_TRUE(world.add_body(rect(level, 500, 300, 20, 20, "last " + std::to_string(i)), still).ok());
  DisplayRef ball = rect(level, 100, 200, 10, 10, "ball");
  ASSERT_TRUE(world.add_body(ball, body(BodyType::Dynamic, {box_fixture()})).ok());
  const std::size_t held = world.body_count();
  const AddBodyResult one_more = world.add_body(rect(level, 900, 300, 20, 20, "one more"), still);
  EXPECT_EQ(one_more.body, nullptr);
  ASSERT_EQ(one_more.errors.size(), 1u);
  EXPECT_NE(one_more.errors[0].find("'one more'"), std::string::npos) << one_more.errors[0];
  EXPECT_NE(one_more.errors[0].find("no body: the world holds 1536 shapes, and 1 more would pass its 1536"),
            std::string::npos)
      << one_more.errors[0];
  EXPECT_FALSE(world.add_body(rect(level, 900, 300, 20, 20, "and another"), still).ok());
  EXPECT_EQ(world.body_count(), held);
  int logged = 0;
  for (const auto& l : engine.system.log_lines()) logged += l.find("no body") != std::string::npos;
  EXPECT_EQ(logged, 1);
  // A body that replaces one needs only the room it frees.
  EXPECT_TRUE(world.add_body(stack[0], still).ok());
  // The stacked floors all stop the ball, each told of it.
  auto first = tally(stack.front()), last = tally(stack.back());
  steps(60);
  EXPECT_EQ(first->began, 1);
  EXPECT_EQ(last->began, 1);
  EXPECT_NEAR(ball->y, 300 - 10 - 5, 3);
  // Dynamic bodies are bounded on their own, in room the floors leave.
  for (int i = 0; i < 200; ++i) {
    world.remove_body(stack.back());
    stack.pop_back();
  }
  std::vector<DisplayRef> balls;
  for (int i = 1; i < kMaxWorldDynamicBodies; ++i) {
    balls.push_back(rect(level, 100.0 + 20 * (i % 40), -100.0 - 20 * (i / 40), 10, 10, "ball " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(balls.back(), body(BodyType::Dynamic, {box_fixture()})).ok()) << i;
  }
  const AddBodyResult extra = world.add_body(rect(level, 100, 200, 10, 10, "extra"), body(BodyType::Dynamic, {box_fixture()}));
  ASSERT_FALSE(extra.ok());
  EXPECT_NE(extra.errors[0].find("the world holds 256 dynamic bodies, its most"), std::string::npos) << extra.errors[0];
  DisplayRef turned = rect(level, 700, 100, 10, 10, "turned");
  ASSERT_TRUE(world.add_body(turned, body(BodyType::Kinematic, {box_fixture()})).ok());
  world.set_body_type(turned, BodyType::Dynamic);
  EXPECT_EQ(PhysicsWorld::body_of(*turned)->type(), BodyType::Kinematic) << "a type change past the bound";
  world.remove_body(balls.back());
  world.set_body_type(turned, BodyType::Dynamic);
  EXPECT_EQ(PhysicsWorld::body_of(*turned)->type(), BodyType::Dynamic);
}

// A layer tiles once its bodies are made, so their copies come after the
// world counted them: they get only the copies that fit beside the shapes
// it holds (said once), each keeping at least the copy on the screen, and
// a parked body's shapes keep their room.
TEST_F(PhysicsTest, CopiesOfALayerTiledLaterStayWithinTheWorldsShapes) {
  DisplayRef tiled = engine.stage.new_group(level);
  const BodyDef still = body(BodyType::Static, {box_fixture()});
  std::vector<DisplayRef> floors;
  for (int i = 0; i < 1000; ++i) {
    floors.push_back(rect(tiled, 100, 300, 200, 20, "floor " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(floors.back(), still).ok()) << i;
  }
  ASSERT_EQ(world.shape_count(), 1000u);
  tiled->fields.set("repeat_width", 400.0);
  DisplayRef ball = rect(level, 500, 200, 10, 10, "ball");  // over each floor's copy nearest the centre
  ASSERT_TRUE(world.add_body(ball, body(BodyType::Dynamic, {box_fixture()})).ok());
  auto first = tally(floors.front()), last = tally(floors.back());
  steps(60);
  const int full = int(world.fixtures(*floors.front()).size());
  ASSERT_GT(full, 1) << "the first floors are tiled whole";
  EXPECT_EQ(world.fixtures(*floors.back()).size(), 1u) << "the last keep their own shape alone";
  std::size_t held = 0;
  for (const auto& f : floors) held += world.fixtures(*f).size();
  EXPECT_EQ(held + 1, world.shape_count());
  EXPECT_LE(world.shape_count(), std::size_t(kMaxWorldShapes));
  EXPECT_GT(world.shape_count(), std::size_t(kMaxWorldShapes - full));
  int logged = 0;
  for (const auto& l : engine.system.log_lines())
    if (l.find("tile copies a side, not") != std::string::npos) {
      ++logged;
      EXPECT_NE(l.find("more would pass its 1536"), std::string::npos) << l;
    }
  EXPECT_EQ(logged, 1);
  EXPECT_EQ(first->began, 1);
  EXPECT_EQ(last->began, 1);
  EXPECT_NEAR(ball->y, 300 - 10 - 5, 3);
  // Parked, a body still holds its room; gone, it frees it.
  const std::size_t room = kMaxWorldShapes - world.shape_count();
  std::vector<DisplayRef> more;
  for (std::size_t i = 0; i < room; ++i) {
    more.push_back(rect(level, 900, 300, 20, 20, "more " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(more.back(), still).ok()) << i;
  }
  world.set_active(more.back(), false);
  EXPECT_FALSE(world.add_body(rect(level, 900, 300, 20, 20, "past"), still).ok());
  world.remove_body(more.back());
  EXPECT_TRUE(world.add_body(rect(level, 900, 300, 20, 20, "in its room"), still).ok());
  EXPECT_EQ(world.shape_count(), std::size_t(kMaxWorldShapes));
}

// Bodies piled at one place meet pair by pair; past kMaxWorldContacts pairs
// the rest pass through each other (said once), so a step stays bounded,
// and the pairs are made again once the pile has room.
TEST_F(PhysicsTest, APileMakesAtMostTheWorldsContacts) {
  world.set_gravity(0, 0);
  std::vector<DisplayRef> pile;
  for (int i = 0; i < 100; ++i) {
    pile.push_back(rect(level, 400, 300, 20, 20, "block " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(pile.back(), body(BodyType::Dynamic, {box_fixture()})).ok());
  }
  steps(1);
  EXPECT_EQ(world.contact_count(), std::size_t(kMaxWorldContacts)) << "100 blocks make 4950 pairs";
  int logged = 0;
  for (const auto& l : engine.system.log_lines()) logged += l.find("pairs of shapes touch at once") != std::string::npos;
  EXPECT_EQ(logged, 1);
  steps(5);
  EXPECT_LE(world.contact_count(), std::size_t(kMaxWorldContacts));
  // Half the pile gone: every pair of the rest touches again.
  for (int i = 0; i < 50; ++i) world.remove_body(pile[std::size_t(i)]);
  for (int i = 50; i < 100; ++i) {
    pile[std::size_t(i)]->x = 400;
    pile[std::size_t(i)]->y = 300;
    world.set_linear_velocity(pile[std::size_t(i)], 0, 0);
  }
  steps(1);
  EXPECT_EQ(world.contact_count(), 50u * 49u / 2);
}

// A body that keeps its contacts (the hero taking coins) meets every coin it
// flies into while a pile elsewhere holds all the pairs the world makes for
// the rest, which a plain body in its place passes through; and in a world
// whose shapes are all taken it still gets its body, up to kMaxKeptShapes
// more, where a plain body gets none.
TEST_F(PhysicsTest, ABodyThatKeepsItsContactsMeetsCoinsInACrowdedWorld) {
  world.set_gravity(0, 0);
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(world.add_body(rect(level, 100, 100, 20, 20, "block " + std::to_string(i)),
                               body(BodyType::Dynamic, {box_fixture(2, 2)}, true)).ok());  // never pushed apart
  std::vector<DisplayRef> coins;
  for (int i = 0; i < 50; ++i) {
    coins.push_back(rect(level, 600, 300, 10, 10, "coin " + std::to_string(i)));
    ASSERT_TRUE(world.add_body(coins.back(), body(BodyType::Static, {box_fixture(4, 1)}, true)).ok());
  }
  steps(1);
  ASSERT_EQ(world.contact_count(), std::size_t(kMaxWorldContacts)) << "the pile holds every pair";
  struct Case {
    const char* what;
    bool keeps;
    int met;
  };
  for (const Case c : {Case{"a plain body", false, 0}, Case{"one that keeps its contacts", true, 50}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<Tally>> met;
    for (const auto& coin : coins) met.push_back(tally(coin));
    DisplayRef hero = rect(level, 450, 300, 20, 20, c.what);
    BodyDef def = body(BodyType::Dynamic, {box_fixture(1, 4)});
    def.keepsContacts = c.keeps;
    ASSERT_TRUE(world.add_body(hero, def).ok());
    world.set_linear_velocity(hero, 900, 0);
    steps(8);
    int n = 0;
    for (const auto& t : met) n += t->began;
    EXPECT_EQ(n, c.met);
    world.remove_body(hero);
    for (const auto& coin : coins) coin->listeners.clear();
  }
  // The world's shapes all taken.
  for (int i = 0; world.shape_count() < std::size_t(kMaxWorldShapes); ++i)
    ASSERT_TRUE(world.add_body(rect(level, 900, 100, 20, 20, "filler " + std::to_string(i)),
                               body(BodyType::Static, {box_fixture(8, 8)})).ok());
  BodyDef two = body(BodyType::Dynamic, {box_fixture(1, 4), box_fixture(1, 4)});
  EXPECT_FALSE(world.add_body(rect(level, 450, 300, 20, 20, "plain"), two).ok());
  two.keepsContacts = true;
  for (int i = 0; i < kMaxKeptShapes / 2; ++i)
    EXPECT_TRUE(world.add_body(rect(level, 450, 300, 20, 20, "kept " + std::to_string(i)), two).ok()) << i;
  EXPECT_FALSE(world.add_body(rect(level, 450, 300, 20, 20, "past them"), two).ok());
  EXPECT_EQ(world.shape_count(), std::size_t(kMaxWorldShapes + kMaxKeptShapes));
}

}  // namespace
}  // namespace wb
