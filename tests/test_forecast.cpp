// What the autopilot foresees of bodies that move by a rule, held against
// what the game then does with them, frame by frame on real levels: a
// hovering pipe turning back at the end of its swing, a gate's pipe on its
// bobbing binder, a flapping enemy, and the dragon flying in and dashing
// across the screen while the hero glides to its other side, the serpent's
// head and tail on a dash. Also the game's
// timed entries looked ahead, against the entries then stepped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/course.h"
#include "app/forecast.h"
#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/boss_snake.h"
#include "layout/runtime.h"
#include "services/ctrans.h"
#include "test_boss_fixture.h"
#include "tests/shipped_course.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

constexpr int kAhead = 48;  // the autopilot's horizon, in frames

const CourseBody* find(const Course& c, const DisplayRef& obj) {
  for (const CourseBody& b : c.bodies())
    if (b.obj == obj) return &b;
  return nullptr;
}

// Runs kAhead frames from now and says the worst miss between where the
// forecast put the body at each and where its body was then.
struct Watch {
  Forecast known;
  double worst = 0;
  int frames = 0;
};

template <class Step>
Watch watch(Game& g, const DisplayRef& obj, Step step) {
  Watch w;
  Course course;
  course.update(g);
  step();  // a frame between two looks: the course measures motion
  course.update(g);
  const CourseBody* b = find(course, obj);
  if (!b) return w;
  const double dt = 1.0 / g.engine.clock.fps();
  std::vector<double> times(kAhead);
  for (int j = 0; j < kAhead; ++j) times[j] = dt * (j + 1);
  std::vector<Point> shift(kAhead, Point{0, 0});
  const CameraRun camera(g, kAhead);
  w.known = forecast_shift(g, *b, camera, times, shift);
  if (!w.known) return w;
  const Point from = b->pos, v = b->v;
  for (int j = 0; j < kAhead; ++j) {
    step();
    const Point at = g.physics.body_position(*obj);
    const Point want{from.x + (w.known.x ? 0 : v.x * times[j]) + shift[j].x,
                     from.y + (w.known.y ? 0 : v.y * times[j]) + shift[j].y};
    w.worst = std::max(w.worst, std::hypot(at.x - want.x, at.y - want.y));
    ++w.frames;
  }
  return w;
}

struct RuleCase {
  const char* layout;
  const char* object;
  double camera_x;   // where the watch begins
  double tolerance;  // units
};

// The pipe at 1040 turns back twice in the window; the gate's pipe rides a
// sine; the flapping chicken takes its next height anew, give or take 5% of
// the screen, at each flap.
const RuleCase kRules[] = {
    {"Level24", "img_1895", 400, 1e-3},
    {"Level24", "img_2026", 5000, 1e-3},
    {"Level1", "circle_29", 3900, 0.05 * 640 + 1},
};

class Rules : public ShippedCourse, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Rules, ForecastMatchesEveryFrameOfTheWindow) {
  const RuleCase& c = GetParam();
  play(c.layout);
  until_camera(c.camera_x);
  const DisplayRef obj = object(c.object);
  const Watch w = watch(game, obj, [&] { frame(); });
  ASSERT_TRUE(w.known) << c.object << " is moved by a rule";
  EXPECT_FALSE(w.known.x) << "its x is the measured one";
  EXPECT_EQ(w.frames, kAhead);
  EXPECT_LE(w.worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Shipped, Rules, ::testing::ValuesIn(kRules), [](const auto& info) {
  return std::string(info.param.layout) + "_" + info.param.object;
});

// A measured straight line is what the forecast replaces: over the window
// the pipe that turns back is far off it.
// The shots a turret will fire are foreseen while its fire mode says it
// fires: cleared, its shots go from the course's next reading, and set
// again, they come back, though nothing else of the turret changed.
TEST_F(ShippedCourse, ForeseenShotsComeAndGoWithTheTurretsFireMode) {
  play("Level23");
  Course course;
  for (int i = 0; i < 3000 && course.shots().empty(); ++i) {
    frame();
    course.update(game);
  }
  ASSERT_FALSE(course.shots().empty());
  const std::size_t shots = course.shots().size();
  std::vector<std::pair<DisplayRef, std::string>> modes;
  for (const auto& e : game.session->npc->views)
    if (e.view && !e.view->fields.string("fire_mode").empty()) modes.push_back({e.view, e.view->fields.string("fire_mode")});
  for (const auto& [v, mode] : modes) v->fields.erase("fire_mode");
  course.update(game);
  EXPECT_TRUE(course.shots().empty());
  for (const auto& [v, mode] : modes) v->fields.set("fire_mode", mode);
  course.update(game);
  EXPECT_EQ(course.shots().size(), shots);
}

TEST_F(ShippedCourse, TheHoveringPipeLeavesItsMotionOfTheMoment) {
  play("Level24");
  until_camera(400);
  const DisplayRef pipe = object("img_1895");
  Course course;
  course.update(game);
  frame();
  course.update(game);
  const CourseBody* b = find(course, pipe);
  ASSERT_TRUE(b);
  const Point from = b->pos, v = b->v;
  double off = 0;
  for (int j = 0; j < kAhead; ++j) {
    frame();
    off = std::max(off, std::abs(game.physics.body_position(*pipe).y - (from.y + v.y * (j + 1) / 30.0)));
  }
  EXPECT_GT(off, 100);
}

class DragonSight : public test::BossFight {
 protected:
  void SetUp() override { enter("Boss1 Arena", "boss1", "boss1_init"); }
};

TEST_F(DragonSight, TheFlyInAndTheDashAreForeseenWithTheHerosGlide) {
  // The glide of the hero's place and the camera's pace, timed entries of the
  // game's own: 15 frames are 500 ms.
  const double now = engine.clock.now_ms(), camera_x = game.session->myLevel->cameraPos.x;
  const auto glide = ctrans_value_ahead(game.ctrans, now, *game.globals.Avatar_globals, "restrict_x_pct", 500);
  ASSERT_TRUE(glide.has_value());
  const CameraRun camera(game, 15);
  fly(15);
  EXPECT_NEAR(*glide, game.globals.Avatar_globals->restrict_x_pct, 1e-9);
  EXPECT_NEAR(camera_x + camera.at(0.5), game.session->myLevel->cameraPos.x, 1e-6);
  // The fly in: the tween on x (after its delay) and the hover growing on the clock.
  Watch w = watch(game, boss, [&] { fly(1); });
  ASSERT_TRUE(w.known.x && w.known.y);
  EXPECT_LE(w.worst, 1e-3);
  // The dash across the screen, eased in after a pull back, 8.4 s into the attack.
  fly(frames_for(8000 + 400) - (15 + 1 + kAhead));
  w = watch(game, boss, [&] { fly(1); });
  ASSERT_TRUE(w.known.x);
  EXPECT_LE(w.worst, 1e-3);
}

class SerpentSight : public test::BossFight {
 protected:
  void SetUp() override { enter("Boss3 Arena", "boss3", "boss3_init"); }
};

// Its head runs the dash line and its wave, the last segment follows the
// head's path: both seen as they go, until the dash leaves the screen.
TEST_F(SerpentSight, TheHeadAndItsTailAreForeseenOnADash) {
  ASSERT_TRUE(run_until([&] { return boss->fields.string("pattern_state") == "onscreen"; }, 900));
  const DisplayRef tail = boss3_segments(boss).back();
  for (const DisplayRef& part : {boss, tail}) {
    SCOPED_TRACE(part == boss ? "head" : "tail");
    const Watch w = watch(game, part, [&] { fly(1); });
    ASSERT_TRUE(w.known.x && w.known.y);
    EXPECT_EQ(w.frames, kAhead);
    EXPECT_LE(w.worst, 2.0);
  }
}

// Ctrans driven by hand: what a look ahead says is what stepping then writes.
TEST(CtransAhead, MatchesTheEntriesStepped) {
  double clock = 0;
  Ctrans ct{[&] { return clock; }};
  auto r = std::make_shared<Record>();
  r->fields.set("x", 10.0);
  r->fields.set("y", 0.0);
  r->fields.set("z", 1.0);
  ct.to(r, {.to = {{"x", 110}}, .time = 1000, .delay = 200, .transition = ctrans_easing::from(easing::in_out_quad)});
  ct.to(r, {.to = {{"y", 50}}, .time = 300, .delta = true, .loops = 0});
  auto held = ct.to(r, {.to = {{"z", 5}}, .time = 1000});
  clock = 100;
  ct.onEnterFrame(clock);
  ct.pause(held);
  EXPECT_FALSE(ctrans_value_ahead(ct, clock, *r, "w", 0).has_value());
  const int aheads[] = {50, 150, 600, 1100, 1500};  // ms, stepped every 10 ms as frames would
  std::vector<double> said;
  for (int a : aheads)
    for (const char* name : {"x", "y", "z"}) said.push_back(*ctrans_value_ahead(ct, clock, *r, name, a));
  std::size_t k = 0;
  int stepped = 0;
  for (int a : aheads) {
    while (stepped < a) ct.onEnterFrame(100 + (stepped += 10));
    for (const char* name : {"x", "y", "z"}) EXPECT_NEAR(said[k++], r->fields.number(name), 1e-9) << name << " at " << a;
  }
}

}  // namespace
}  // namespace wb
