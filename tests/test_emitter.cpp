// Particle emitters: colours, positions, lifetimes and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/emitter.h"
#include "engine/engine.h"

namespace wb {
namespace {

using nlohmann::json;

// Builds particle emitters from JSON parameters, advances them by hand and checks the particles
// they hold. A test usually copies the fixture's probe parameters, overrides a few keys, calls
// make_emitter and ticks the emitter without running the engine's frames. Particle state is read
// through particles(), while drawing is observed by handing draw_custom a painter that counts
// calls. The expected values lean on the probe set: a life of 1 s, size going from 10 to 30 and at
// most 20 particles.
const std::string kFixture = std::string(WB_TEST_DATA) + "/sprites_fixture";

struct EmitterTest : ::testing::Test {
  Engine engine{[] {
    EngineOptions o;
    o.headless = true;
    o.data_dir = kFixture;
    return o;
  }()};
  json probe;
  // A failed ASSERT here makes gtest skip the test body, so no test runs with a null probe.
  void SetUp() override {
    engine.system.quiet = true;
    auto p = read_emitter_params(engine, "probe");
    ASSERT_TRUE(p.has_value());
    probe = *p;
  }
  // Ticks in whole steps of 1/30 s, so 0.5 s is 15 ticks. Rounding matters because a product that
  // lands just below a whole number would lose a tick in the cast.
  static void run(Emitter& e, double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 30)); ++i) e.tick(1.0 / 30);
  }
};

// The missing name and the one that climbs out of the folder each give no value and one log line,
// hence a difference of 2. The count is taken beforehand because earlier lines may already be in
// the log.
TEST_F(EmitterTest, ReadsParameterFilesAndReportsMissingOnes) {
  EXPECT_EQ(probe.value("maxParticles", 0), 20);
  auto before = engine.system.log_lines().size();
  EXPECT_FALSE(read_emitter_params(engine, "nothing_here").has_value());
  EXPECT_FALSE(read_emitter_params(engine, "../probe").has_value());
  EXPECT_EQ(engine.system.log_lines().size() - before, 2u);
}

// The keys the game rewrites for "custom" hero colours must reach every particle.
TEST_F(EmitterTest, ColourKeysSetStartAndFinishColours) {
  struct Case {
    Color start, finish;
  };
  const Case cases[] = {
      {{1, 0, 0, 1}, {0, 0, 1, 1}},
      {{0.2, 0.9, 0.4, 1}, {0.99609375, 0.5, 0.19921875, 1}},
      {{0, 0, 0, 1}, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    json p = probe;
    p["startColorRed"] = c.start.r, p["startColorGreen"] = c.start.g, p["startColorBlue"] = c.start.b;
    p["finishColorRed"] = c.finish.r, p["finishColorGreen"] = c.finish.g, p["finishColorBlue"] = c.finish.b;
    // A single particle, so its age is known.
    p["emissionRate"] = 30;
    // At 30 particles a second, a tick of 0.05 s is long enough for one, and this cap rules out a
    // second.
    p["maxParticles"] = 1;
    auto f = make_emitter(engine, p, nullptr, 0, 0);
    // The new particle must still show its start colour after this tick, so its age counts from
    // here and the later 0.5 s lands exactly at mid-life. In the second case, red is then (0.2 +
    // 0.99609375) / 2 = 0.598046875.
    f->tick(0.05);
    ASSERT_EQ(f->particle_count(), 1u);
    Color c0 = f->particles()[0].color;
    EXPECT_NEAR(c0.r, c.start.r, 1e-9);
    EXPECT_NEAR(c0.g, c.start.g, 1e-9);
    EXPECT_NEAR(c0.b, c.start.b, 1e-9);
    // Stopping ends emission only; the live particle goes on ageing in the next tick.
    f->stop();
    f->tick(0.5);  // half its life of 1 s
    Color mid = f->particles()[0].color;
    EXPECT_NEAR(mid.r, (c.start.r + c.finish.r) / 2, 1e-9);
    EXPECT_NEAR(mid.g, (c.start.g + c.finish.g) / 2, 1e-9);
    EXPECT_NEAR(mid.b, (c.start.b + c.finish.b) / 2, 1e-9);
    EXPECT_NEAR(f->particles()[0].size, 20, 1e-9);  // 10 -> 30 over the life
    f->remove();
  }
}

// With absolutePosition, particles keep their place when the emitter moves from 100 to 300;
// without it they shift by the same 200. The parent's offset of 500 must not show up in either
// result.
TEST_F(EmitterTest, AbsolutePositionLeavesParticlesBehind) {
  for (bool absolute : {true, false}) {
    json p = probe;
    p["absolutePosition"] = absolute;
    auto group = engine.stage.new_group(engine.stage.root());
    group->x = 500;  // the emitter's parent is itself moved: positions are in its frame
    auto e = make_emitter(engine, p, group, 100, 50);
    run(*e, 0.5);
    ASSERT_GT(e->particle_count(), 0u);
    auto before = e->particles();
    for (const auto& q : before) EXPECT_NEAR(q.x, 100, 1e-9);
    e->stop();
    e->x += 200;
    e->tick(1.0 / 30);
    auto after = e->particles();
    // The counts match because stop() prevents births and the oldest particle is still well under
    // its 1 s life.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& q : after) EXPECT_NEAR(q.x, absolute ? 100 : 300, 1e-9) << "absolute " << absolute;
    group->remove();
    EXPECT_TRUE(e->is_removed());  // removed with its group
  }
}

// With a duration of 0.2 s and a life of 0.3 s, the checks fall at 0.1 s (emitting), 0.3 s
// (finished, but late particles live until about 0.5 s) and 0.7 s (empty and removed).
TEST_F(EmitterTest, OneShotEndsAndRemovesItself) {
  json p = probe;
  p["duration"] = 0.2;
  p["particleLifespan"] = 0.3;
  auto e = make_emitter(engine, p, nullptr, 0, 0);
  run(*e, 0.1);
  EXPECT_TRUE(e->is_emitting());
  EXPECT_GT(e->particle_count(), 0u);
  run(*e, 0.2);
  EXPECT_FALSE(e->is_emitting());
  EXPECT_FALSE(e->is_removed());  // its last particles are still alive
  run(*e, 0.4);
  EXPECT_EQ(e->particle_count(), 0u);
  EXPECT_TRUE(e->is_removed());

  // An endless one keeps going and, once stopped, stays for a restart.
  auto f = make_emitter(engine, probe, nullptr, 0, 0);
  run(*f, 5);
  EXPECT_TRUE(f->is_emitting());
  EXPECT_LE(f->particle_count(), 20u);
  // Slightly under the cap is accepted, since an expired particle may not have been replaced yet.
  EXPECT_GE(f->particle_count(), 18u);
  f->stop();
  // Twice the particle life, so the emitter is certain to run empty.
  run(*f, 2);
  EXPECT_EQ(f->particle_count(), 0u);
  EXPECT_FALSE(f->is_removed());
  f->start();
  run(*f, 0.2);
  EXPECT_GT(f->particle_count(), 0u);
}

TEST_F(EmitterTest, GravityAndRadialMotion) {
  json g = probe;
  g["gravityy"] = 100;  // screen axes: positive pulls down
  g["speed"] = 60;
  g["angle"] = 0;  // to the right
  g["maxParticles"] = 1;
  g["emissionRate"] = 30;
  auto e = make_emitter(engine, g, nullptr, 0, 0);
  e->tick(0.05);
  e->stop();
  e->tick(0.5);
  auto q = e->particles().at(0);
  // Constant motion gives 60 * 0.5 = 30 across, and a pull of 100 gives 12.5 down. The looser
  // bounds leave room for how a single large step is integrated.
  EXPECT_GT(q.x, 25);
  EXPECT_GT(q.y, 5);

  // Radial mode: particles circle the emitter's position and close in from 80 to 20. At 0.3 of its
  // life a particle is at 80 - 60 * 0.3 = 62; the rotation does not change that distance.
  json r = probe;
  r["emitterType"] = 1;
  r["maxRadius"] = 80;
  r["minRadius"] = 20;
  r["rotatePerSecond"] = 90;
  auto rad = make_emitter(engine, r, nullptr, 400, 300);
  run(*rad, 0.6);
  ASSERT_GT(rad->particle_count(), 0u);
  for (const auto& p : rad->particles()) {
    double d = std::hypot(p.x - 400, p.y - 300);
    EXPECT_GE(d, 20 - 1e-6);
    EXPECT_LE(d, 80 + 1e-6);
    // Radius shrinks linearly with age.
    EXPECT_NEAR(d, 80 - 60 * p.age / p.life, 1e-6);
  }
}

TEST_F(EmitterTest, SameSeedSameParticles) {
  json p = probe;
  // The variances make x depend on random draws; without them, different seeds could give equal
  // positions.
  p["speedVariance"] = 50;
  p["angleVariance"] = 180;
  p["sourcePositionVariancex"] = 20;
  auto snapshot = [&](std::uint64_t seed) {
    EngineOptions o;
    o.data_dir = kFixture;
    o.seed = seed;
    Engine eng(o);
    // Seeding again after construction fixes the generator's state just before the emitter is
    // made.
    eng.random.seed(seed);
    auto e = make_emitter(eng, p, nullptr, 0, 0);
    run(*e, 0.5);
    std::vector<double> xs;
    for (const auto& q : e->particles()) xs.push_back(q.x);
    return xs;
  };
  EXPECT_EQ(snapshot(7), snapshot(7));
  EXPECT_NE(snapshot(7), snapshot(8));
}

// Counts draw calls instead of painting. A moving quad is forwarded to image_quad, so quads is the
// total and moving is a part of it.
struct RecordingPainter : Painter {
  int polygons = 0, quads = 0;
  std::string last_texture;
  Color last_modulate;
  void fill_polygon(const std::vector<Point>& pts, const std::vector<Color>& colors) override {
    ++polygons;
    EXPECT_EQ(pts.size(), colors.size());
  }
  void image_quad(const std::string& path, FrameRect, const std::array<Point, 4>&, Color m) override {
    ++quads;
    last_texture = path;
    last_modulate = m;
  }
  int moving = 0;
  void moving_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& q, Color m) override {
    ++moving;
    image_quad(path, src, q, m);
  }
  void shade_around(Point, double, double, Color) override {}
};

TEST_F(EmitterTest, DrawsSoftDotsOrTintedTextures) {
  auto dots = make_emitter(engine, probe, nullptr, 0, 0);
  run(*dots, 0.3);
  RecordingPainter a;
  dots->draw_custom(a, dots->content_transform(), 1);
  EXPECT_EQ(a.polygons, static_cast<int>(dots->particle_count()));
  EXPECT_EQ(a.quads, 0);

  json t = probe;
  t["textureFileName"] = "spark.png";
  auto tex = make_emitter(engine, t, nullptr, 0, 0);
  run(*tex, 0.3);
  RecordingPainter b;
  tex->draw_custom(b, tex->content_transform(), 0.5);
  EXPECT_EQ(b.quads, static_cast<int>(tex->particle_count()));
  EXPECT_NE(b.last_texture.find("spark.png"), std::string::npos);
  // The object's alpha of 0.5 scales the particle's own, so the result cannot exceed 0.5.
  EXPECT_LE(b.last_modulate.a, 0.5 + 1e-9);  // the object's alpha reaches the particles
}

// A textured particle is told apart as moving only once it has been drawn
// and has since moved, grown or turned: standing still (a paused game, a
// still spark), and on its first draw, its quad goes as any picture's.
TEST_F(EmitterTest, TellsMovingParticlesFromStillOnes) {
  struct Case {
    const char* name;
    const char* key;
    double value;
    bool moves;
  };
  const Case cases[] = {
      {"still", nullptr, 0, false},
      {"flying", "speed", 40, true},
      {"falling", "gravityy", 100, true},
      {"growing", "finishParticleSize", 30, true},
      {"turning", "rotationEnd", 90, true},
  };
  for (const Case& c : cases) {
    json p = probe;
    p["textureFileName"] = "spark.png";
    p["finishParticleSize"] = 10;  // still unless the case says otherwise
    p["finishColorRed"] = 1, p["finishColorBlue"] = 0;
    // Applied after the still defaults, so the growing case can set the finish size back to 30.
    if (c.key) p[c.key] = c.value;
    auto e = make_emitter(engine, p, nullptr, 0, 0);
    run(*e, 0.2);
    const int n = static_cast<int>(e->particle_count());
    ASSERT_GT(n, 1) << c.name;
    RecordingPainter first, paused, next;
    // Drawing is what marks a particle as seen, so the order counts: first draw, repeat without a
    // tick, then a draw after one tick.
    e->draw_custom(first, e->content_transform(), 1);
    e->draw_custom(paused, e->content_transform(), 1);  // no tick between
    e->tick(1.0 / 30);
    e->draw_custom(next, e->content_transform(), 1);
    EXPECT_EQ(first.quads, n) << c.name;
    EXPECT_EQ(first.moving, 0) << c.name << ": a particle's first draw";
    EXPECT_EQ(paused.moving, 0) << c.name << ": drawn again unmoved";
    // The particles drawn before; the one just spawned, if any, is new.
    EXPECT_EQ(next.moving, c.moves ? n : 0) << c.name;
    EXPECT_EQ(next.quads, static_cast<int>(e->particle_count())) << c.name;
  }
}

TEST_F(EmitterTest, SentToBackLikeAnyObject) {
  auto group = engine.stage.new_group(engine.stage.root());
  // A sibling is needed, or the front and back child would be the same object and to_back would
  // prove nothing.
  auto hero = engine.stage.new_rect(group, 0, 0, 10, 10);
  auto e = make_emitter(engine, probe, group, 0, 0);
  EXPECT_EQ(group->children().back(), e);
  e->to_back();
  EXPECT_EQ(group->children().front(), e);
  engine.run_frames(5);
  EXPECT_GT(e->particle_count(), 0u);  // ticks with the engine
}

}  // namespace
}  // namespace wb
