// The behaviours of non-player objects, driven by real frames on the small
// layout "AI Test": waves by time and by camera travel, turning, flapping
// toward binders, following the hero, paddles, gates held to their binders,
// orbits, and switching behaviours by name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/ai.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "layout/runtime.h"
#include "test_avatar_fixture.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

using Props = std::map<std::string, std::string>;
constexpr double kDeg = std::numbers::pi / 180.0;

// 1 at even phases, -1 at odd ones.
double triangle(double phase) { return 1 - 4 * std::fabs(std::round(phase / 2) - phase / 2); }

class Behaviours : public ::testing::Test {
 protected:
  Behaviours() : engine(test::hero_play_engine_options()), game(engine, test::hero_play_game_options()) {
    engine.system.quiet = true;
    LoadOptions o;
    o.physics = &game.physics;
    auto r = load_layout(engine, "AI Test", o);
    EXPECT_TRUE(r) << r.error;
    game.session->myLevel = r.layout;
    npcs = game.session->myLevel->find_layer(layer_name::NPCs)->view;
    game.physics.set_reference(game.session->myLevel->find_layer(layer_name::Player)->view);
    for (const auto& [name, l] : game.session->myLevel->layers)
      for (const auto& obj : l->objects)
        if (obj->view->cls == class_name::NPC || obj->view->cls == class_name::binder) npc_add(game, obj);
    npc_finalize(game);
  }

  // One frame of the engine (clock, Frametime, physics), then the NPCs'.
  void frames(int n, double camera_dx = 0) {
    for (int i = 0; i < n; ++i) {
      engine.run_frames(1);
      if (camera_dx != 0) game.session->myLevel->move_layout(camera_dx, 0);
      npc_do_frame(game, game.globals.Frametime);
    }
  }
  // A registered NPC of the level that runs wherever it is.
  DisplayRef npc(const Props& props, double x = 400, double y = 320, double rotation = 0) {
    DisplayRef v = engine.stage.new_rect(npcs, x, y, 64, 64);
    set_object_class(*v, ObjectClass::NPC);
    v->rotation = rotation;
    v->fields.set("always_active", std::string("1"));
    for (const auto& [k, val] : props) v->fields.set(k, val);
    npc_add(game, v);
    return v;
  }
  void give_body(const DisplayRef& v, BodyType type) {
    BodyDef def;
    def.type = type;
    def.isSensor = true;
    FixtureDef f;
    f.shape = FixtureDef::Shape::Round;
    f.radius = 20;
    f.isSensor = true;
    f.categoryBits = category_hazard;
    f.maskBits = category_hero;
    def.fixtures = {f};
    ASSERT_TRUE(game.physics.add_body(v, def).ok());
  }
  DisplayRef hero_at(double x, double y, HeroState state = HeroState::Normal) {
    game.session->Avatar = engine.stage.new_group(game.session->myLevel->find_layer(layer_name::Player)->view);
    game.session->Avatar->x = x;
    game.session->Avatar->y = y;
    set_hero_state(*game.session->Avatar, state);
    return game.session->Avatar;
  }
  DisplayRef object(const std::string& name) { return game.session->myLevel->find_object(name)->view; }
  double H() const { return engine.stage.content_height; }
  double W() const { return engine.stage.content_width; }

  Engine engine;
  Game game;
  DisplayRef npcs;
};

TEST_F(Behaviours, TheTableHoldsEveryBehaviourAndBossStep) {
  const AiTable& ai = npc_runtime(game).ai;
  for (const char* name : {"bind", "hover", "flap", "rotate", "follow", "pong", "sin_rotate", "orbit", "boss1_init",
                           "boss1_hover", "boss1_stagger", "boss2_init", "boss2_delay", "boss2_normal",
                           "boss2_subboss", "boss2_dying", "boss3_init", "boss3_delay", "boss3_normal",
                           "boss3_dying"})
    EXPECT_TRUE(ai.has(name)) << name;
}

// ---- waves and turns, by time and by camera travel ----

struct WaveCase {
  const char* what;
  Props props;
  int frames;
  double camera_dx;  // per frame
  const char* field;  // "y" or "rotation"
  // Expected value from the time (ms), the camera's x, the start value and H.
  std::function<double(double t, double cam, double start, double H)> expect;
};

TEST_F(Behaviours, WavesAndTurnsFollowTheClockOrTheCamera) {
  const std::vector<WaveCase> cases = {
      {"hover without a speed swings at 0.006 per ms, 2% of H", {{"ai", "hover"}}, 20, 0, "y",
       [](double t, double, double s, double H) { return s + std::sin(t * 0.006) * H * 0.02; }},
      {"hover speed 30 and 10% of H", {{"ai", "hover"}, {"hover_speed", "30"}, {"hover_pct", "0.1"}}, 17, 0, "y",
       [](double t, double, double s, double H) { return s + std::sin(t * 0.003) * H * 0.1; }},
      {"hover offset shifts the phase", {{"ai", "hover"}, {"hover_speed", "10"}, {"hover_offset", "1.5"}}, 9, 0, "y",
       [](double t, double, double s, double H) { return s + std::sin(t * 0.001 + 1.5) * H * 0.02; }},
      {"linear hover is a triangle wave of period 2",
       {{"ai", "hover"}, {"hover_type", "linear"}, {"hover_speed", "10"}, {"hover_pct", "0.3"}}, 13, 0, "y",
       [](double t, double, double s, double H) { return s + triangle(t * 0.001) * H * 0.3; }},
      {"hover by camera: 4k per unit of travel, whatever the time",
       {{"ai", "hover"}, {"hover_speed", "10"}, {"offset_by_player", "1"}}, 25, 10, "y",
       [](double, double cam, double s, double H) { return s + std::sin(cam * 0.004) * H * 0.02; }},
      {"rotate: degrees a second from its base", {{"ai", "rotate"}, {"rotate_speed", "90"}, {"rotate_base", "10"}},
       30, 0, "rotation", [](double t, double, double, double) { return 10 + 90 * t / 1000; }},
      {"rotate without a base turns from its placed rotation", {{"ai", "rotate"}, {"rotate_speed", "-45"}}, 12, 0,
       "rotation", [](double t, double, double s, double) { return s - 45 * t / 1000; }},
      {"rotate by camera: -70 per 300 units", {{"ai", "rotate"}, {"rotate_speed", "-70"}, {"rotate_base", "5"},
                                                {"offset_by_player", "1"}},
       30, 10, "rotation", [](double, double cam, double, double) { return 5 - 70 * cam / 300; }},
      {"sin_rotate swings by its angle about its base",
       {{"ai", "sin_rotate"}, {"sin_rotate_speed", "2"}, {"sin_rotate_angle", "30"}, {"sin_rotate_base", "5"}}, 21,
       0, "rotation", [](double t, double, double, double) { return std::sin(t * 0.002) * 30 + 5; }},
      {"sin_rotate by camera: 0.005 per unit",
       {{"ai", "sin_rotate"}, {"sin_rotate_speed", "2"}, {"sin_rotate_angle", "30"}, {"sin_rotate_base", "0"},
        {"offset_by_player", "1"}},
       14, 7, "rotation", [](double, double cam, double, double) { return std::sin(cam * 0.005 * 2) * 30; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double cam0 = game.session->myLevel->cameraPos.x;
    DisplayRef v = npc(c.props, 400 + cam0, 320, 33);
    const double start = std::string(c.field) == "y" ? v->y : v->rotation;
    frames(c.frames, c.camera_dx);
    const double got = std::string(c.field) == "y" ? v->y : v->rotation;
    const double cam = game.session->myLevel->cameraPos.x;
    EXPECT_NEAR(got, c.expect(game.globals.Frametime_total_ms, cam, start, H()), 1e-6);
    // The forecast a planner reads is the hover's own wave, now and later.
    if (std::string(c.field) == "y") {
      ASSERT_TRUE(ai_hover_y_at(*game.session, *v, cam, game.globals.Frametime_total_ms).has_value());
      EXPECT_NEAR(*ai_hover_y_at(*game.session, *v, cam, game.globals.Frametime_total_ms), got, 1e-6);
      EXPECT_NEAR(*ai_hover_y_at(*game.session, *v, cam + 500, game.globals.Frametime_total_ms + 700),
                  c.expect(game.globals.Frametime_total_ms + 700, cam + 500, start, H()), 1e-6);
    } else {
      EXPECT_FALSE(ai_hover_y_at(*game.session, *v, cam, game.globals.Frametime_total_ms).has_value());
    }
    v->fields.erase("ai");
  }
}

TEST_F(Behaviours, LinearHoverIsLowestAtPhaseOneAndAtItsStartAtHalves) {
  DisplayRef v = npc({{"ai", "hover"}, {"hover_type", "linear"}, {"hover_speed", "10"}, {"hover_pct", "0.1"}});
  const double s = v->fields.number("start_y");
  const std::vector<std::pair<double, double>> at = {{0, 1}, {500, 0}, {1000, -1}, {1500, 0}, {2000, 1}, {3000, -1}};
  for (const auto& [ms, w] : at) {
    game.globals.Frametime_total_ms = ms;  // phase = ms / 1000
    ai_hover(*game.session, v);
    EXPECT_NEAR(v->y, s + w * H() * 0.1, 1e-9) << ms;
  }
}

// A planner asks a wave for its heights at the same clocks frame after frame,
// and at thousands of others: every answer is to the bit what the hover's
// own step puts the view at, asked first, again, or after many others.
TEST_F(Behaviours, AWavesHeightsAskedAgainAndAgainAreTheStepsOwn) {
  DisplayRef v = npc({{"ai", "hover"}, {"hover_speed", "23"}, {"hover_pct", "0.07"}, {"hover_offset", "0.4"}});
  const std::optional<HoverWave> wave = ai_hover_wave(*v);
  ASSERT_TRUE(wave.has_value());
  std::vector<double> clocks, cameras;
  for (int i = 0; i < 9000; ++i) {
    clocks.push_back(i * (1000.0 / 30) + (i % 7) * 1e-9);
    cameras.push_back(0);
  }
  const std::vector<std::optional<double>> no_pct;
  std::vector<double> first(clocks.size()), again(clocks.size());
  ai_hover_ys_at(*game.session, *wave, cameras, clocks, no_pct, first);
  ai_hover_ys_at(*game.session, *wave, cameras, clocks, no_pct, again);
  for (std::size_t i = 0; i < clocks.size(); i += 97) {
    game.globals.Frametime_total_ms = clocks[i];
    ai_hover(*game.session, v);
    ASSERT_EQ(first[i], v->y) << "at " << clocks[i] << " ms";
    ASSERT_EQ(again[i], v->y) << "again at " << clocks[i] << " ms";
    // One clock alone, after all the others.
    std::vector<double> one(1);
    ai_hover_ys_at(*game.session, *wave, {&cameras[i], 1}, {&clocks[i], 1}, no_pct, one);
    ASSERT_EQ(one[0], v->y) << "alone at " << clocks[i] << " ms";
  }
  // A view that does not hover has no wave.
  EXPECT_FALSE(ai_hover_wave(*npc({{"ai", "rotate"}, {"rotate_speed", "90"}})).has_value());
}

TEST_F(Behaviours, CameraWavesStandStillWithTheCameraAndRunOnAfterTheHeroDies) {
  hero_at(200, 320);
  DisplayRef h = npc({{"ai", "hover"}, {"hover_speed", "10"}, {"offset_by_player", "1"}});
  DisplayRef r = npc({{"ai", "rotate"}, {"rotate_speed", "-70"}, {"rotate_base", "0"}, {"offset_by_player", "1"}});
  frames(10, 30);  // 300 units of camera travel
  const double y = h->y, rot = r->rotation;
  EXPECT_NEAR(rot, -70, 1e-9);
  frames(20);  // time passes, the camera stands: nothing moves
  EXPECT_DOUBLE_EQ(h->y, y);
  EXPECT_DOUBLE_EQ(r->rotation, rot);
  // The hero dies: the camera stops, the waves go on with the time.
  set_hero_state(*game.session->Avatar, HeroState::Dead);
  game.session->Avatar->fields.set("death_time", game.globals.Frametime_total_ms);
  const double t0 = game.globals.Frametime_total_ms;
  frames(30);
  const double since = game.globals.Frametime_total_ms - t0;
  EXPECT_NEAR(r->rotation, -70 - 70 * since / 1000, 1e-9);
  EXPECT_NEAR(h->y, h->fields.number("start_y") + std::sin(300 * 0.004 + since * 0.001) * H() * 0.02, 1e-9);
}

// ---- flap ----

TEST_F(Behaviours, FlapRisesOnlyWhenFallingButRedrawsItsTargetWheneverBelow) {
  DisplayRef v = npc({{"ai", "flap"}, {"flap_speed", "200"}, {"flap_variance", "0"}, {"sprite", "enemy_chicken"}});
  give_body(v, BodyType::Dynamic);
  auto s = std::dynamic_pointer_cast<Sprite>(v->fields.object("sprite"));
  ASSERT_TRUE(s);
  const double target = v->fields.number("next_flap_y");
  // Falls under gravity until it sinks below its target, then flaps up.
  int n = 0;
  while (v->y <= target && n++ < 60) frames(1);
  ASSERT_LT(n, 60);
  frames(1);
  EXPECT_NEAR(game.physics.linear_velocity(*v).y, -200, 15);  // one step of gravity since
  EXPECT_EQ(s->current_action(), "flap");
  // Variance 0: the new target is the height it flapped at.
  EXPECT_GT(v->fields.number("next_flap_y"), target);

  // Below its target while rising: no new speed, a new target all the same.
  s->stop_action();
  game.physics.set_linear_velocity(v, 0, -50);
  v->fields.set("next_flap_y", v->y - 100);
  const double y_before = v->y;
  npc_do_frame(game, game.globals.Frametime);
  EXPECT_NEAR(game.physics.linear_velocity(*v).y, -50, 1e-4);
  EXPECT_DOUBLE_EQ(v->fields.number("next_flap_y"), y_before);
  EXPECT_EQ(s->current_action(), "flap");
}

TEST_F(Behaviours, FlapTowardBindersPicksTheNearestAheadAndKeepsItsTargetPastTheLast) {
  const double lift = 0.02 * H();
  struct Case {
    double x;
    const char* binder;  // "" = none ahead
    double y;            // expected next_flap_y
  };
  DisplayRef v = npc({{"ai", "flap"}, {"flap_to_binder", "1"}, {"flap_speed", "200"}}, 250, -1000);
  const std::vector<Case> cases = {
      {250, "perch near", 200 + lift},  // 50 ahead beats the gate (350) and perch far (650)
      {320, "perch near", 200 + lift},  // 20 behind: kept
      {345, "gate", 320 + lift},        // 45 behind: chosen again
      {1500, "", 320 + lift},           // nothing ahead: the last target stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    v->x = c.x;
    npc_do_frame(game, 1.0 / 30);
    const DisplayRef b = v->fields.object("next_flap_binder");
    if (*c.binder) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->name, c.binder);
    } else {
      EXPECT_FALSE(b);
    }
    EXPECT_DOUBLE_EQ(v->fields.number("next_flap_y"), c.y);
  }
  // Toward the hero instead.
  hero_at(100, 444);
  DisplayRef p = npc({{"ai", "flap"}, {"flap_to_player", "1"}, {"flap_speed", "200"}}, 300, -1000);
  npc_do_frame(game, 1.0 / 30);
  EXPECT_DOUBLE_EQ(p->fields.number("next_flap_y"), 444);
}

// ---- follow ----

TEST_F(Behaviours, FollowStepsTowardTheHerosHeightAndTurnsAtFortyDegreesASecond) {
  hero_at(700, 500);
  DisplayRef v = npc({{"ai", "follow"}, {"follow_speed", "5"}}, 400, 300);
  DisplayRef still = npc({{"ai", "follow"}, {"follow_speed", "5"}, {"follow_no_rotate", "1"}}, 400, 300);
  frames(1);
  EXPECT_DOUBLE_EQ(v->y, 305);
  EXPECT_NEAR(v->rotation, 40.0 / 30, 1e-9);  // toward the hero, below right: clockwise
  frames(80);
  EXPECT_DOUBLE_EQ(v->y, 500);  // never past
  EXPECT_DOUBLE_EQ(still->rotation, 0);
  EXPECT_NEAR(v->rotation, 90, 1e-9);  // the hero straight to its right
}

TEST_F(Behaviours, FollowOnTheHerosOwnPointWritesNoNaN) {
  hero_at(400, 320);
  DisplayRef v = npc({{"ai", "follow"}, {"follow_speed", "5"}}, 400, 320);
  give_body(v, BodyType::Kinematic);
  v->rotation = 30;
  frames(5);
  EXPECT_FALSE(std::isnan(v->rotation));
  EXPECT_FALSE(std::isnan(v->y));
  EXPECT_NEAR(v->rotation, 30 - 5 * 40.0 / 30, 1e-9);  // toward heading 0
  EXPECT_FALSE(std::isnan(game.physics.body_angle(*v)));
  EXPECT_FALSE(std::isnan(game.physics.body_position(*v).x));
}

// ---- pong ----

TEST_F(Behaviours, PongTracksTheNearestBallWithinReachAndStaysInsideTheScreen) {
  struct Case {
    double x, y;
    double target;
  };
  const std::vector<Case> cases = {
      {100, 100, 0.5 * H()},   // no ball within 40% of W: the middle
      {2500, 320, 0.1 * H()},  // the high ball, but no higher than 10% of H
      {2050, 320, 0.9 * H()},  // the low ball (at 600), but no lower than 90% of H
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    DisplayRef v = npc({{"ai", "pong"}, {"pong_speed", "1000"}}, c.x, c.y);
    frames(1);
    EXPECT_DOUBLE_EQ(v->y, c.target);
    v->fields.erase("ai");
  }
}

TEST_F(Behaviours, PongChoosesItsBallAgainOnlyEvery150Ms) {
  DisplayRef low = object("ball low"), high = object("ball high");
  DisplayRef v = npc({{"ai", "pong"}, {"pong_speed", "5"}}, 2300, 320);
  frames(1);  // both 300 away: the first met (low) stays
  EXPECT_EQ(v->fields.object("best_ball"), low);
  high->x = 2310;
  frames(2);
  EXPECT_EQ(v->fields.object("best_ball"), low);
  EXPECT_DOUBLE_EQ(v->y, 335);  // still toward the low ball, 5 a frame
  frames(4);                    // past 150 ms
  EXPECT_EQ(v->fields.object("best_ball"), high);
}

// ---- bind and orbit ----

TEST_F(Behaviours, BoundPiecesMoveAsOneRigidPieceWithTheirBinder) {
  DisplayRef gate = object("gate"), top = object("gate top"), bottom = object("gate bottom");
  DisplayRef tilted = object("tilted"), ttop = object("tilted top");
  frames(1);
  // A binder placed at 10 degrees shows its gate turned 10 degrees from the first frame.
  EXPECT_NEAR(ttop->x, 1400 + std::sin(170 * kDeg) * 200, 1e-9);
  EXPECT_NEAR(ttop->y, 320 + std::cos(170 * kDeg) * 200, 1e-9);
  EXPECT_NEAR(ttop->rotation, 10, 1e-9);
  // The binder moves and turns a quarter: the pieces go round with it.
  gate->x += 100;
  gate->rotation = 90;
  frames(1);
  EXPECT_NEAR(top->x, 900, 1e-9);
  EXPECT_NEAR(top->y, 320, 1e-9);
  EXPECT_NEAR(bottom->x, 500, 1e-9);
  EXPECT_NEAR(bottom->y, 320, 1e-9);
  EXPECT_NEAR(top->rotation, 90, 1e-9);
  EXPECT_NEAR(bottom->rotation, 90, 1e-9);
  (void)tilted;
}

// On the game's clock, which a pause holds: a paused orbit goes on from where it stood.
TEST_F(Behaviours, OrbitCirclesItsAnchorOnTheGameClock) {
  DisplayRef anchor = object("gate");
  DisplayRef v = npc({{"ai", "orbit"}, {"orbital_speed", "2"}, {"orbital_radius", "100"}, {"orbital_offset", "0.5"}});
  v->fields.set("anchor", anchor);
  frames(7);
  const double a = 2 * game.globals.Frametime_total_ms / 1000 + 0.5;
  EXPECT_NEAR(v->x, anchor->x + std::cos(a) * 100, 1e-9);
  EXPECT_NEAR(v->y, anchor->y + std::sin(a) * 100, 1e-9);
}

// ---- switching ----

TEST_F(Behaviours, WritingAnotherNameSwitchesAtTheNextFrameAndClearingStops) {
  DisplayRef v = npc({{"ai", "rotate"}, {"rotate_speed", "90"}, {"rotate_base", "0"}, {"hover_speed", "10"}});
  frames(3);
  const double turned = v->rotation;
  EXPECT_GT(turned, 0);
  v->fields.set("ai", std::string("hover"));
  frames(1);
  EXPECT_DOUBLE_EQ(v->rotation, turned);
  EXPECT_NEAR(v->y, 320 + std::sin(game.globals.Frametime_total_ms * 0.001) * H() * 0.02, 1e-9);
  v->fields.erase("ai");
  const double y = v->y;
  frames(5);
  EXPECT_DOUBLE_EQ(v->y, y);
  EXPECT_DOUBLE_EQ(v->rotation, turned);
  // Set again, it runs again.
  v->fields.set("ai", std::string("rotate"));
  frames(1);
  EXPECT_NEAR(v->rotation, 90 * game.globals.Frametime_total_ms / 1000, 1e-9);
}

// What a behaviour reads is kept between frames; whatever a script writes
// between two frames (a number over a layout string, a cleared field, a new
// `ai` with its parameters) shows in the very next frame, and a script's write
// wins over what the runtime wrote of the same field itself.
TEST_F(Behaviours, FieldsAScriptWritesTakeEffectTheNextFrame) {
  struct Case {
    const char* what;
    Props props;
    std::function<void(DisplayObject&)> script;
    // From the view after the frame, its y and rotation before it, the time (ms) and the camera's x.
    std::function<void(const DisplayObject&, double y0, double r0, double t)> check;
  };
  const double h = H();
  const std::vector<Case> cases = {
      {"hover_pct written as a number", {{"ai", "hover"}, {"hover_pct", "0.1"}, {"hover_speed", "10"}},
       [](DisplayObject& v) { v.fields.set("hover_pct", 0.3); },
       [h](const DisplayObject& v, double, double, double t) {
         EXPECT_NEAR(v.y, v.fields.number("start_y") + std::sin(t * 0.001) * h * 0.3, 1e-9);
       }},
      {"start_y erased: the wave swings about where the view stands", {{"ai", "hover"}, {"hover_speed", "10"}},
       [](DisplayObject& v) { v.fields.erase("start_y"); },
       [h](const DisplayObject& v, double y0, double, double t) {
         EXPECT_NEAR(v.y, y0 + std::sin(t * 0.001) * h * 0.02, 1e-9);
       }},
      {"rotate_speed written", {{"ai", "rotate"}, {"rotate_speed", "90"}, {"rotate_base", "0"}},
       [](DisplayObject& v) { v.fields.set("rotate_speed", -45.0); },
       [](const DisplayObject& v, double, double, double t) { EXPECT_NEAR(v.rotation, -45 * t / 1000, 1e-9); }},
      {"offset_by_player cleared: the turn follows the clock again",
       {{"ai", "rotate"}, {"rotate_speed", "90"}, {"rotate_base", "0"}, {"offset_by_player", "1"}},
       [](DisplayObject& v) { v.fields.erase("offset_by_player"); },
       [](const DisplayObject& v, double, double, double t) { EXPECT_NEAR(v.rotation, 90 * t / 1000, 1e-9); }},
      {"ai switched, its parameters written with it", {{"ai", "rotate"}, {"rotate_speed", "90"}},
       [](DisplayObject& v) {
         v.fields.set("ai", std::string("hover"));
         v.fields.set("hover_pct", std::string("0.25"));
         v.fields.set("hover_speed", 20.0);
       },
       [h](const DisplayObject& v, double, double r0, double t) {
         EXPECT_DOUBLE_EQ(v.rotation, r0);
         EXPECT_NEAR(v.y, v.fields.number("start_y") + std::sin(t * 0.002) * h * 0.25, 1e-9);
       }},
      {"the flap target a script sets is the one flown to",
       {{"ai", "flap"}, {"flap_speed", "200"}, {"flap_variance", "0"}},
       [](DisplayObject& v) { v.fields.set("next_flap_y", v.y - 50); },
       [](const DisplayObject& v, double y0, double, double) {
         // Below the target the script set, it flaps and draws the next one where it is.
         EXPECT_DOUBLE_EQ(v.fields.number("next_flap_y"), y0);
       }},
      {"speed_x written over the runtime's own speed_dx updates",
       {{"speed_x", "0"}, {"speed_dx", "30"}},
       [](DisplayObject& v) { v.fields.set("speed_x", 600.0); },
       [](const DisplayObject& v, double, double, double) {
         EXPECT_DOUBLE_EQ(v.fields.number("speed_x"), 600 + 30.0 / 30);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayRef v = npc(c.props, 400 + game.session->myLevel->cameraPos.x, 320, 33);
    frames(4);
    const double x0 = v->x;
    c.script(*v);
    const double y0 = v->y, r0 = v->rotation;
    frames(1);
    c.check(*v, y0, r0, game.globals.Frametime_total_ms);
    if (v->fields.has("speed_dx")) {
      EXPECT_NEAR(v->x - x0, (600 + 30.0 / 30) / 30, 1e-9);
    }
    v->fields.erase("ai");
    v->fields.erase("speed_x");
  }
}

}  // namespace
}  // namespace wb
