// One physics step of a level-sized world: 300 static bodies, 30 sensors and
// 5 dynamic bodies, through our layer (sync from layers, step, write-back,
// event queue) and as the bare Box2D step of the same world. The ratio of the
// two is what our layer costs. While the camera scrolls, the 30 bodies of the
// repeated bounds layer move against the rest, so the bare world moves them
// too; the bare world standing still is printed beside it.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <ctime>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace {

using namespace wb;

struct Item {
  double x, y, w, h;
  int layer;  // 0 obstacles (1,1), 1 triggers (1,0), 2 bounds (2,1) repeated, 3 dynamic (1,1)
};

std::vector<Item> level_items() {
  std::vector<Item> items;
  for (int i = 0; i < 270; ++i)  // pipes and blocks spread over the level
    items.push_back({400.0 + i * 110.0, (i % 2) ? 120.0 : 520.0, 64, 200, 0});
  for (int i = 0; i < 30; ++i)  // floors and ceilings of the repeated bounds layer
    items.push_back({(i / 2) * 200.0 + 100, (i % 2) ? -20.0 : 660.0, 200, 40, 2});
  for (int i = 0; i < 30; ++i)  // triggers
    items.push_back({1000.0 + i * 1000.0, 320, 40, 640, 1});
  for (int i = 0; i < 5; ++i)  // bouncing balls near the start
    items.push_back({200.0 + i * 60.0, 300.0, 30, 30, 3});
  return items;
}

struct OurLevel {
  Engine engine;
  PhysicsWorld world{engine};
  DisplayRef groups[4];
  double camera = 0;

  OurLevel() {
    engine.system.quiet = true;
    world.set_gravity(0, 9.8);
    world.set_iterations(3, 8);
    DisplayRef view = engine.stage.new_group(engine.stage.root());
    for (auto& g : groups) g = engine.stage.new_group(view);
    groups[2]->fields.set("repeat_width", 3000.0);
    world.set_reference(groups[0]);
    for (const Item& it : level_items()) {
      int parent = it.layer == 3 ? 0 : it.layer;
      DisplayRef o = engine.stage.new_rect(groups[parent], it.x, it.y, it.w, it.h);
      FixtureDef f;
      f.shape = FixtureDef::Shape::Rectangle;
      BodyDef d;
      if (it.layer == 3) {
        d.type = BodyType::Dynamic;
        f.bounce = 1;
        f.categoryBits = 1;
        f.maskBits = 14;
      } else {
        d.type = BodyType::Static;
        d.isSensor = it.layer == 1;
        f.categoryBits = it.layer == 0 ? 2 : 8;
        f.maskBits = 1;
      }
      d.fixtures = {f};
      world.add_body(o, d);
      if (it.layer == 3) world.set_linear_velocity(o, 0, 200);
      o->listeners.add("collision", [](Event&) { return false; });
    }
  }
  void scroll(double dx) {
    camera += dx;
    groups[0]->x = -camera;
    groups[1]->x = -camera;
    groups[2]->x = -2 * camera;
    groups[3]->x = -camera;
  }
};

void BM_OurStep_Scrolling(benchmark::State& state) {
  OurLevel lv;
  for (auto _ : state) {
    lv.scroll(10);
    lv.world.step();
  }
  state.SetLabel("300 static, 30 sensors, 5 dynamic; layers scrolled every step");
}
BENCHMARK(BM_OurStep_Scrolling);

void BM_OurStep_Still(benchmark::State& state) {
  OurLevel lv;
  for (auto _ : state) lv.world.step();
  state.SetLabel("same world, camera still");
}
BENCHMARK(BM_OurStep_Still);

// The same bodies in a plain b2World: static where ours are static.
struct Bare {
  b2World world{b2Vec2(0, 9.8f)};
  // The repeated layer's bodies: a bare game scrolling the same level has to
  // move them too, since that layer runs at twice the camera's speed.
  struct Moving {
    b2Body* body;
    double x, y;
  };
  std::vector<Moving> bounds;
  double camera = 0;

  Bare() {
    const double s = 1.0 / kUnitsPerMetre;
    for (const Item& it : level_items()) {
      b2BodyDef bd;
      bd.type = it.layer == 3 ? b2_dynamicBody : b2_staticBody;
      bd.position.Set(static_cast<float>(it.x * s), static_cast<float>(it.y * s));
      b2Body* b = world.CreateBody(&bd);
      b2PolygonShape box;
      box.SetAsBox(static_cast<float>(it.w * s / 2), static_cast<float>(it.h * s / 2));
      b2FixtureDef fd;
      fd.shape = &box;
      fd.density = 1;
      fd.isSensor = it.layer == 1;
      if (it.layer == 3) {
        fd.restitution = 1;
        fd.filter.categoryBits = 1;
        fd.filter.maskBits = 14;
        b->SetLinearVelocity(b2Vec2(0, static_cast<float>(200 * s)));
      } else {
        fd.filter.categoryBits = it.layer == 0 ? 2 : 8;
        fd.filter.maskBits = 1;
      }
      b->CreateFixture(&fd);
      if (it.layer == 2) bounds.push_back({b, it.x, it.y});
    }
  }
  void step() { world.Step(1.0f / 30.0f, 8, 3); }
  // The cheapest way plain Box2D moves a static body: put it where it now
  // shows (the world is the camera layer's frame, so a layer at twice the
  // camera's speed runs back by one camera step), wrapped by the layer's
  // period to stay under the screen, as ours does.
  void scroll(double dx) {
    camera += dx;
    constexpr double period = 3000, centre = 480;
    const double s = 1.0 / kUnitsPerMetre;
    for (const Moving& m : bounds) {
      double tile = std::round((centre + 2 * camera - m.x) / period);
      double x = m.x + tile * period - camera;
      m.body->SetTransform(b2Vec2(static_cast<float>(x * s), static_cast<float>(m.y * s)), 0);
    }
  }
};

void BM_BareBox2DStep(benchmark::State& state) {
  Bare bare;
  for (auto _ : state) bare.step();
  state.SetLabel("the same bodies in a plain b2World");
}
BENCHMARK(BM_BareBox2DStep);

// Ours and bare Box2D side by side in one run, in alternating batches so load
// on the machine falls on both alike; prints both figures and their ratio.
// This thread's CPU time in microseconds: a loaded machine's waits are not ours.
double cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Scrolling is timed against two bare worlds: one that moves the repeated
// layer's bodies as ours must (the same world) and one where nothing moves
// (what Box2D costs with the camera still), so neither figure hides the other.
void side_by_side(benchmark::State& state, bool scrolling) {
  OurLevel lv;
  Bare moved, still;
  constexpr int kBatch = 50;
  double ours = 0, base = 0, base_still = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    double t0 = cpu_us();
    for (int i = 0; i < kBatch; ++i) {
      if (scrolling) lv.scroll(10);
      lv.world.step();
    }
    double t1 = cpu_us();
    for (int i = 0; i < kBatch; ++i) {
      if (scrolling) moved.scroll(10);
      moved.step();
    }
    double t2 = cpu_us();
    if (scrolling)
      for (int i = 0; i < kBatch; ++i) still.step();
    double t3 = cpu_us();
    ours += t1 - t0;
    base += t2 - t1;
    base_still += t3 - t2;
    steps += kBatch;
  }
  const double n = static_cast<double>(steps);
  state.counters["ours_us"] = ours / n;
  state.counters["bare_us"] = base / n;
  state.counters["ratio"] = base > 0 ? ours / base : 0;
  if (scrolling) {
    state.counters["bare_still_us"] = base_still / n;
    state.counters["ratio_to_still"] = base_still > 0 ? ours / base_still : 0;
  }
}
void BM_Ratio_Still(benchmark::State& state) { side_by_side(state, false); }
void BM_Ratio_Scrolling(benchmark::State& state) { side_by_side(state, true); }
BENCHMARK(BM_Ratio_Still);
BENCHMARK(BM_Ratio_Scrolling);

}  // namespace
