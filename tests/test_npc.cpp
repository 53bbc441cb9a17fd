// The NPC runtime: what registering gives a view, how bound objects find
// their binders, motion by the speed properties, activity near the screen,
// behaviours switched by name, firing and bullets, and letting go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "gameplay/avatar.h"
#include "gameplay/heroes.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

constexpr double kDt = 1.0 / 30.0;
using Props = std::map<std::string, std::string>;

EngineOptions engine_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;  // the shipped sprite entities
  return o;
}

class Npc : public ::testing::Test {
 protected:
  Npc() : engine(engine_options()), game(engine) {
    engine.system.quiet = true;
    game.art.Sprite_info = make_sprite_info();
    game.physics.set_gravity(0, 9.8);
    layer = engine.stage.new_group(engine.stage.root());
    other_layer = engine.stage.new_group(engine.stage.root());
    game.physics.set_reference(layer);  // the level's speed-1 layer
  }

  DisplayRef make(const std::string& name, const std::string& cls, double x, double y, const Props& props = {},
                  const DisplayRef& in = nullptr) {
    DisplayRef v = engine.stage.new_ellipse(in ? in : layer, x, y, 96, 96);
    v->name = name;
    set_object_class(*v, cls);
    v->fill.color = {1, 0, 0, 1};
    for (const auto& [k, val] : props) v->fields.set(k, val);
    return v;
  }
  DisplayRef npc(const std::string& name, double x, double y, const Props& props = {}) {
    return make(name, class_name::NPC, x, y, props);
  }
  DisplayRef binder(const std::string& name, double x, double y, const Props& props = {}) {
    return make(name, class_name::binder, x, y, props);
  }
  void add_body(const DisplayRef& v, BodyType type) {
    BodyDef def;
    def.type = type;
    FixtureDef f;
    f.shape = FixtureDef::Shape::Round;
    f.radius = 20;
    def.fixtures = {f};
    ASSERT_TRUE(game.physics.add_body(v, def).ok());
  }
  void frames(int n, bool with_physics = false) {
    for (int i = 0; i < n; ++i) {
      npc_do_frame(game, kDt);
      if (with_physics) game.physics.step();
    }
  }
  NpcRuntime& rt() { return npc_runtime(game); }
  DisplayRef hero_at(double x, double y) {
    game.session->Avatar = engine.stage.new_group(layer);
    game.session->Avatar->x = x;
    game.session->Avatar->y = y;
    return game.session->Avatar;
  }

  Engine engine;
  Game game;
  DisplayRef layer, other_layer;
};

// ---- registering ----

struct RegisterCase {
  const char* what;
  Props props;
  double rotation;
  std::function<void(Game&, const DisplayObject&)> check;
};

TEST_F(Npc, RegisteringGivesTheFieldsTheBehavioursNeed) {
  const double dflt = game.tweak.npc.default_flap_variance;
  const std::vector<RegisterCase> cases = {
      {"start_y is the placed y", {}, 0,
       [](Game&, const DisplayObject& v) { EXPECT_DOUBLE_EQ(v.fields.number("start_y", -1), v.y); }},
      {"flap without variance gets the default", {{"ai", "flap"}}, 0,
       [dflt](Game&, const DisplayObject& v) {
         EXPECT_DOUBLE_EQ(v.fields.number("next_flap_y", -1), v.y);
         EXPECT_DOUBLE_EQ(v.fields.number("flap_variance", -1), dflt);
       }},
      {"flap keeps the layout's variance", {{"ai", "flap"}, {"flap_variance", "0"}}, 0,
       [](Game&, const DisplayObject& v) {
         EXPECT_DOUBLE_EQ(v.fields.number("flap_variance", -1), 0);
         EXPECT_TRUE(v.fields.number_opt("next_flap_y").has_value());
       }},
      {"rotate turns from its placed rotation", {{"ai", "rotate"}}, 135,
       [](Game&, const DisplayObject& v) { EXPECT_DOUBLE_EQ(v.fields.number("rotate_base", -1), 135); }},
      {"rotate keeps its own base", {{"ai", "rotate"}, {"rotate_base", "20"}}, 135,
       [](Game&, const DisplayObject& v) { EXPECT_DOUBLE_EQ(v.fields.number("rotate_base", -1), 20); }},
      {"sin_rotate swings about its placed rotation", {{"ai", "sin_rotate"}}, -30,
       [](Game&, const DisplayObject& v) { EXPECT_DOUBLE_EQ(v.fields.number("sin_rotate_base", 99), -30); }},
      {"no behaviour gets no behaviour fields", {}, 45,
       [](Game&, const DisplayObject& v) {
         EXPECT_FALSE(v.fields.has("rotate_base"));
         EXPECT_FALSE(v.fields.has("next_flap_y"));
         EXPECT_FALSE(v.fields.has("sprite"));
       }},
      {"a sprite name becomes a sprite shown in the placeholder", {{"sprite", "enemy_chicken"}}, 0,
       [](Game& g, const DisplayObject& v) {
         auto s = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite"));
         ASSERT_TRUE(s);
         EXPECT_EQ(s->entity(), "enemy_chicken");
         EXPECT_EQ(s->parent().get(), &v);
         EXPECT_EQ(v.fill.color.a, 0);  // the placeholder no longer shows
         EXPECT_EQ(s->color_map, g.art.Sprite_info.at("enemy_chicken").colors);
         auto def = g.art.Sprite_factory.entity("enemy_chicken");
         ASSERT_TRUE(def);
         EXPECT_NEAR(s->xScale * def->width, 96, 1e-9);
         EXPECT_FALSE(v.fields.flag("save_point"));
       }},
      {"flip_x mirrors the sprite, anim loops", {{"sprite", "enemy_chicken"}, {"flip_x", "1"}, {"anim", "boss_idle"}},
       0,
       [](Game&, const DisplayObject& v) {
         auto s = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite"));
         ASSERT_TRUE(s);
         EXPECT_LT(s->xScale, 0);
         EXPECT_GT(s->yScale, 0);
         EXPECT_EQ(s->state(), "boss_idle");
       }},
      {"the scenes' spelling flipx mirrors as well", {{"sprite", "enemy_chicken"}, {"flipx", "1"}}, 0,
       [](Game&, const DisplayObject& v) {
         auto s = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite"));
         ASSERT_TRUE(s);
         EXPECT_LT(s->xScale, 0);
       }},
      {"flip_x \"0\" leaves the figure as drawn", {{"sprite", "enemy_chicken"}, {"flip_x", "0"}}, 0,
       [](Game&, const DisplayObject& v) {
         auto s = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite"));
         ASSERT_TRUE(s);
         EXPECT_GT(s->xScale, 0);
       }},
      {"a save point sprite marks the view", {{"sprite", "save_point"}}, 0,
       [](Game&, const DisplayObject& v) { EXPECT_TRUE(v.fields.flag("save_point")); }},
  };
  double x = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    x += 10;
    DisplayRef v = npc(c.what, x, 200 + x, c.props);
    v->rotation = c.rotation;
    npc_add(game, v);
    c.check(game, *v);
  }
  EXPECT_EQ(rt().views.size(), cases.size());
}

TEST_F(Npc, SpriteFollowsTheViewThroughScriptChanges) {
  DisplayRef v = npc("flag", 300, 100, {{"sprite", "flag"}});
  npc_add(game, v);
  auto s = std::dynamic_pointer_cast<Sprite>(v->fields.object("sprite"));
  ASSERT_TRUE(s);
  v->y = 400;          // the flag slides down
  v->yScale = -1;      // a stomped enemy turns over
  v->rotation = 30;
  const Point c = s->local_to_content(0, 0);
  EXPECT_NEAR(c.x, 300, 1e-9);
  EXPECT_NEAR(c.y, 400, 1e-9);
  const Affine m = s->content_transform();
  EXPECT_LT(m.a * m.d - m.b * m.c, 0);  // mirrored with the view
}

TEST_F(Npc, ChestsAndPowerupsAreDressedWithoutRegistering) {
  DisplayRef chest = make("chest", class_name::Coin, 300, 200, {{"sprite", "chest"}, {"coins", "20"}});
  auto s = npc_attach_sprite(game, chest);
  ASSERT_TRUE(s);
  EXPECT_EQ(chest->fields.object("sprite"), s);
  EXPECT_EQ(s->entity(), "chest");
  EXPECT_TRUE(rt().views.empty());
  EXPECT_FALSE(npc_attach_sprite(game, chest));  // already a sprite: nothing more
  EXPECT_FALSE(npc_attach_sprite(game, npc("plain", 0, 0)));
}

TEST_F(Npc, RegisteringTwiceKeepsOneEntry) {
  DisplayRef v = npc("a", 100, 100, {{"sprite", "fireball"}});
  npc_add(game, v);
  npc_add(game, v);
  EXPECT_EQ(rt().views.size(), 1u);
  EXPECT_EQ(v->children().size(), 1u);
}

TEST_F(Npc, InitialVelocityAndCallerFieldsStand) {
  DisplayRef v = npc("pastry", 200, 200, {{"initial_dx", "-350"}, {"initial_dy", "900"}, {"initial_dr", "220"}});
  add_body(v, BodyType::Dynamic);
  DisplayRef b = binder("b", 400, 200, {{"speed_x", "-40"}});
  npc_add(game, v);
  npc_add(game, b);
  b->fields.set("start_y", 180.0);  // the intro demo writes these between add and finalize
  b->fields.set("speed_x", 47.0);
  npc_finalize(game);
  const Point vel = game.physics.linear_velocity(*v);
  EXPECT_NEAR(vel.x, -350, 1e-3);
  EXPECT_NEAR(vel.y, 900, 1e-3);
  EXPECT_NEAR(game.physics.angular_velocity(*v), 220, 1e-3);
  EXPECT_DOUBLE_EQ(b->fields.number("start_y"), 180);
  frames(1);
  EXPECT_NEAR(b->x, 400 + 47 * kDt, 1e-9);
}

// ---- binding ----

TEST_F(Npc, BindingPairsEachObjectWithTheBinderItWasPlacedOver) {
  // Registered before their binders, as the title demo does. The pipe at x
  // 105 lies straight-line closer to binder B, but A is the one under it.
  DisplayRef pipe = npc("pipe", 105, 400, {{"ai", "bind"}});
  DisplayRef named = npc("named", 500, 0, {{"ai", "bind"}, {"bind_to", "B"}});
  DisplayRef stray = make("stray", class_name::NPC, 100, 100, {{"ai", "bind"}}, other_layer);
  DisplayRef a = binder("A", 100, 0);
  DisplayRef b = binder("B", 160, 400);
  for (const auto& v : {pipe, named, stray, a, b}) npc_add(game, v);
  npc_finalize(game);

  EXPECT_EQ(pipe->fields.object("bind_target"), a);
  EXPECT_EQ(named->fields.object("bind_target"), b);
  // A layer without a binder: the object stays put and loses its behaviour.
  EXPECT_FALSE(stray->fields.has("bind_target"));
  EXPECT_EQ(stray->fields.string("ai"), "");
  frames(3);
  EXPECT_DOUBLE_EQ(stray->x, 100);
  EXPECT_DOUBLE_EQ(stray->y, 100);
}

struct BindCase {
  double dx, dy, rotation;
  double angle;  // expected bind_revolution_angle
};

TEST_F(Npc, BindingFieldsReproduceThePlacedPose) {
  const std::vector<BindCase> cases = {
      {0, 80, 0, 0},      // below
      {80, 0, 15, 90},    // to the right
      {0, -80, 0, 180},   // above
      {-60, 60, 200, -45},
  };
  DisplayRef b = binder("b", 500, 300);
  std::vector<DisplayRef> objs;
  for (const auto& c : cases) {
    objs.push_back(npc("o", 500 + c.dx, 300 + c.dy, {{"ai", "bind"}}));
    objs.back()->rotation = c.rotation;
    npc_add(game, objs.back());
  }
  npc_add(game, b);
  npc_finalize(game);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const DisplayObject& o = *objs[i];
    EXPECT_NEAR(o.fields.number("bind_dist"), std::hypot(c.dx, c.dy), 1e-9);
    EXPECT_NEAR(o.fields.number("bind_revolution_angle"), c.angle, 1e-9);
    EXPECT_NEAR(o.fields.number("bind_rotation"), c.rotation - c.angle, 1e-9);
  }
  frames(1);  // an unrotated binder shows everything where it was placed
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(objs[i]->x, 500 + cases[i].dx, 1e-9);
    EXPECT_NEAR(objs[i]->y, 300 + cases[i].dy, 1e-9);
    EXPECT_NEAR(objs[i]->rotation, cases[i].rotation, 1e-9);
  }
  b->rotation = 90;  // a quarter turn clockwise: below goes to the left
  frames(1);
  EXPECT_NEAR(objs[0]->x, 420, 1e-9);
  EXPECT_NEAR(objs[0]->y, 300, 1e-9);
  EXPECT_NEAR(objs[0]->rotation, 90, 1e-9);
}

// Whatever the creation order, a bound object follows its binder's place of
// the same frame: "early" and the chain's tip are made before what holds them.
TEST_F(Npc, BoundObjectsRideAMovingBinderInTheSameFrame) {
  DisplayRef early = npc("early", 600, 250, {{"ai", "bind"}});
  DisplayRef tip = npc("tip", 600, 40, {{"ai", "bind"}});
  DisplayRef link = binder("link", 600, 100, {{"ai", "bind"}});  // a binder bound to b
  DisplayRef b = binder("b", 600, 300, {{"speed_x", "-300"}});
  DisplayRef late = npc("late", 600, 400, {{"ai", "bind"}});
  for (const auto& v : {early, tip, link, b, late}) npc_add(game, v);
  npc_finalize(game);
  ASSERT_EQ(early->fields.object("bind_target"), b);
  ASSERT_EQ(tip->fields.object("bind_target"), link);
  ASSERT_EQ(link->fields.object("bind_target"), b);
  for (int frame = 1; frame <= 30; ++frame) {
    frames(1);
    SCOPED_TRACE(frame);
    ASSERT_NEAR(b->x, 600 - 10 * frame, 1e-6);
    for (const auto& v : {early, tip, link, late}) ASSERT_NEAR(v->x, b->x, 1e-6) << v->name;
  }
  EXPECT_NEAR(early->y, 250, 1e-6);
  EXPECT_NEAR(tip->y, 40, 1e-6);
  EXPECT_NEAR(late->y, 400, 1e-6);
  // Nothing else moved in the run order: the binders come just before their first follower.
  std::vector<std::string> order;
  for (const auto& e : rt().views) order.push_back(e.view->name);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "early", "link", "tip", "late"}));
}

// ---- motion ----

struct MotionCase {
  const char* what;
  Props props;
  double x, y;  // after 30 frames from (200, 300)
};

TEST_F(Npc, SpeedPropertiesMoveTheView) {
  // speed_dx: speed_x after frame k is sx + sdx*k*dt, summed over 30 frames.
  const double accel_x = 200 + (-300 * 1.0 + -400 * kDt * kDt * (30 * 31 / 2.0));
  const std::vector<MotionCase> cases = {
      {"nothing set", {}, 200, 300},
      {"speed_x", {{"speed_x", "-300"}}, -100, 300},
      {"speed_y", {{"speed_y", "-200"}}, 200, 100},
      {"both", {{"speed_x", "60"}, {"speed_y", "30"}}, 260, 330},
      {"speed_dx alone does nothing", {{"speed_dx", "-400"}}, 200, 300},
      {"speed_dx accelerates speed_x", {{"speed_x", "-300"}, {"speed_dx", "-400"}}, accel_x, 300},
      {"an empty field is no motion", {{"speed_x", ""}}, 200, 300},
  };
  std::vector<DisplayRef> views;
  for (const auto& c : cases) {
    views.push_back(npc(c.what, 200, 300, c.props));
    views.back()->fields.set("always_active", std::string("1"));
    npc_add(game, views.back());
  }
  npc_finalize(game);
  frames(30);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(views[i]->x, cases[i].x, 1e-6);
    EXPECT_NEAR(views[i]->y, cases[i].y, 1e-6);
  }
  EXPECT_NEAR(views[5]->fields.number("speed_x"), -300 - 400, 1e-6);
}

TEST_F(Npc, ClearingSpeedStopsAndANumberWrittenByScriptMoves) {
  DisplayRef v = npc("flyer", 200, 300, {{"speed_x", "50"}});
  npc_add(game, v);
  frames(3);
  v->fields.erase("speed_x");  // a fallen flyer
  const double stopped = v->x;
  frames(3);
  EXPECT_DOUBLE_EQ(v->x, stopped);
  v->fields.set("speed_x", 90.0);  // relaunched with a number
  frames(1);
  EXPECT_NEAR(v->x, stopped + 3, 1e-9);
}

// ---- activity ----

TEST_F(Npc, FarViewsWaitUnlessAlwaysActiveOrTheIntroPlays) {
  const double W = engine.stage.content_width;
  const double far = W * (2 + game.tweak.npc.active_margin_pct);
  DisplayRef idle = npc("far", far, 300, {{"speed_x", "-100"}});
  DisplayRef boss = npc("boss", -far, 300, {{"speed_x", "-100"}, {"always_active", "1"}});
  DisplayRef near = npc("near", W / 2, 300, {{"speed_x", "-100"}});
  for (const auto& v : {idle, boss, near}) npc_add(game, v);
  frames(3);
  EXPECT_DOUBLE_EQ(idle->x, far);
  EXPECT_NEAR(boss->x, -far - 10, 1e-9);
  EXPECT_NEAR(near->x, W / 2 - 10, 1e-9);
  game.globals.Intro_is_playing = true;  // the title's gates start beyond the screen
  frames(3);
  EXPECT_NEAR(idle->x, far - 10, 1e-9);
}

TEST_F(Npc, ADynamicBodyStaysStillUntilTheCameraArrives) {
  const double W = engine.stage.content_width;
  const double far = W * (2 + game.tweak.npc.active_margin_pct);
  DisplayRef v = npc("pastry", far, 300, {{"initial_dx", "-100"}});
  add_body(v, BodyType::Dynamic);
  npc_add(game, v);
  frames(30, true);
  EXPECT_NEAR(v->x, far, 1e-3);
  EXPECT_NEAR(v->y, 300, 1e-3);
  layer->x = -far + W / 2;  // the camera reaches it
  frames(15, true);
  EXPECT_GT(v->y, 310);       // gravity pulls it now
  EXPECT_LT(v->x, far - 20);  // and it keeps its throw
}

TEST_F(Npc, AThrownBodyWaitsUntilItComesIntoView) {
  // Within the active margin but beyond the launch margin: a body with a
  // throw holds still, one with none (a plain faller) moves at once.
  const double W = engine.stage.content_width;
  const double ahead = W * (1.5 + game.tweak.npc.launch_margin_pct);
  DisplayRef rock = npc("rock", ahead, 300, {{"initial_dy", "-600"}});
  DisplayRef spinner = npc("spinner", ahead, 300, {{"initial_dr", "80"}});
  DisplayRef faller = npc("faller", ahead, 300);
  add_body(rock, BodyType::Dynamic);
  add_body(spinner, BodyType::Kinematic);
  add_body(faller, BodyType::Dynamic);
  for (const auto& v : {rock, spinner, faller}) npc_add(game, v);
  frames(15, true);
  EXPECT_NEAR(rock->y, 300, 1e-3);
  EXPECT_NEAR(spinner->rotation, 0, 1e-3);
  EXPECT_GT(faller->y, 300.5);
  layer->x = -W;  // its centre comes half a screen inside the right edge
  frames(15, true);
  EXPECT_LT(rock->y, 100);  // the throw it was given, under gravity
  EXPECT_GT(spinner->rotation, 80 * 0.4);  // turning at its rate
  // Once set moving it stays so, whatever the camera does after.
  layer->x = 0;
  const double y = rock->y;
  frames(5, true);
  EXPECT_LT(rock->y, y);
}

// A behaviour that sets the place holds a moving body on its path: a hovering
// view on a dynamic body neither sinks under gravity nor keeps a speed of its
// own, frame after frame; a flapper still falls between its flaps.
TEST_F(Npc, PathBehavioursHoldADynamicBodyWhereTheyPutIt) {
  rt().ai.add("hover", ai_hover);
  rt().ai.add("flap", ai_flap);
  const double W = engine.stage.content_width;
  DisplayRef wave = npc("fireball", W / 2, 300, {{"ai", "hover"}, {"hover_pct", "0.3"}, {"hover_speed", "30"}});
  DisplayRef flapper = npc("chicken", W / 2 + 100, 300, {{"ai", "flap"}, {"flap_speed", "150"}});
  add_body(wave, BodyType::Dynamic);
  add_body(flapper, BodyType::Dynamic);
  npc_add(game, wave);
  npc_add(game, flapper);
  double lowest = 0;
  for (int i = 1; i <= 90; ++i) {
    game.globals.Frametime_total_ms = i * kDt * 1000;
    frames(1, true);
    const double want = 300 + 0.3 * engine.stage.content_height * std::sin(game.globals.Frametime_total_ms * 0.003);
    EXPECT_NEAR(wave->y, want, 1e-3) << "frame " << i;
    EXPECT_NEAR(game.physics.body_position(*wave).y, wave->y, 1e-3) << "frame " << i;
    lowest = std::max<double>(lowest, flapper->y);
  }
  EXPECT_GT(lowest, 300);  // gravity still pulls the flapper down to its next flap
}

// ---- behaviours ----

TEST_F(Npc, BehaviourNamesAreLookedUpEachFrame) {
  std::vector<std::string> ran;
  rt().ai.add("start", [&](PlaySession&, const DisplayRef& v) {
    ran.push_back("start");
    v->fields.set("ai", std::string("next"));  // a boss start step
  });
  rt().ai.add("next", [&](PlaySession&, const DisplayRef&) { ran.push_back("next"); });
  DisplayRef v = npc("boss", 400, 300, {{"ai", "start"}});
  DisplayRef u = npc("odd", 400, 300, {{"ai", "no_such_behaviour"}});
  npc_add(game, v);
  npc_add(game, u);
  frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"start"}));  // the switch waits for the next frame
  frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"start", "next"}));
  v->fields.erase("ai");
  frames(2);
  EXPECT_EQ(ran.size(), 2u);
  v->fields.set("ai", std::string("next"));
  frames(1);
  EXPECT_EQ(ran.size(), 3u);
  v->fields.set("dying", true);  // on its way out: no more behaviour
  frames(1);
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(Npc, BehavioursSetLaterStillGetTheirFields) {
  std::vector<double> seen;
  rt().ai.add("flap", [&](PlaySession&, const DisplayRef& v) {
    seen.push_back(v->fields.number("next_flap_y", -1));
    seen.push_back(v->fields.number("flap_variance", -1));
  });
  DisplayRef v = npc("bird", 300, 250);
  npc_add(game, v);
  v->fields.set("ai", std::string("flap"));  // relaunched by a script
  frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[0], 250);
  EXPECT_DOUBLE_EQ(seen[1], game.tweak.npc.default_flap_variance);
  // bind without a target never runs
  int binds = 0;
  rt().ai.add("bind", [&](PlaySession&, const DisplayRef&) { ++binds; });
  DisplayRef w = npc("loose", 300, 250, {{"ai", "bind"}});
  npc_process_ai(*game.session, w);
  EXPECT_EQ(binds, 0);
  w->fields.set("bind_target", npc("b", 0, 0));
  w->fields.set("bind_dist", 1.0);
  w->fields.set("bind_revolution_angle", 0.0);
  w->fields.set("bind_rotation", 0.0);
  npc_process_ai(*game.session, w);
  EXPECT_EQ(binds, 1);
}

// ---- firing ----

struct FireCase {
  const char* what;
  Props props;
  double angle;  // expected direction, degrees clockwise from +x
};

TEST_F(Npc, FiringModesShootWhereTheyShould) {
  hero_at(300, 300);
  // Shooters sit at (400, 400): the hero is up and to the left, at 225°.
  const std::vector<FireCase> cases = {
      {"right", {{"fire_mode", "right"}}, 0},
      {"down", {{"fire_mode", "down"}}, 90},
      {"left", {{"fire_mode", "left"}}, 180},
      {"up", {{"fire_mode", "up"}}, 270},
      {"direct", {{"fire_mode", "direct"}}, 225},
      {"turret in range", {{"fire_mode", "turret"}}, 225},
      {"random without spread", {{"fire_mode", "random"}, {"fire_angle", "90"}}, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayRef v = npc(c.what, 400, 400, c.props);
    v->fields.set("bullet_type", std::string("fireball"));
    auto shots = npc_fire(game, v);
    ASSERT_EQ(shots.size(), 1u);
    const Point vel = game.physics.linear_velocity(*shots[0]);
    const double a = c.angle * std::numbers::pi / 180;
    EXPECT_NEAR(vel.x, 400 * std::cos(a), 0.05);
    EXPECT_NEAR(vel.y, 400 * std::sin(a), 0.05);
    // The fireball is drawn falling, tongues up: turned so they trail its flight.
    EXPECT_NEAR(std::remainder(shots[0]->rotation - (c.angle - 90), 360), 0, 1e-6);
  }
}

TEST_F(Npc, RandomSpreadsWithinItsRangeAndTurretsWaitForTheHero) {
  DisplayRef v = npc("flower", 400, 400, {{"fire_mode", "random"}, {"fire_angle", "270"}, {"fire_range", "20"}});
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 200; ++i) {
    const double a = *npc_fire_angle(game, *v);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_GE(lo, 260);
  EXPECT_LE(hi, 280);
  EXPECT_GT(hi - lo, 15);  // it does spread

  DisplayRef t = npc("turret", 400, 400, {{"fire_mode", "turret"}, {"bullet_type", "fireball"},
                                          {"refire_delay", "500"}, {"always_active", "1"}});
  npc_add(game, t);
  EXPECT_FALSE(npc_fire_angle(game, *t).has_value());  // no hero at all
  DisplayRef hero = hero_at(400 + engine.stage.content_width, 400);  // out of range
  frames(30);
  EXPECT_TRUE(rt().bullets.empty());
  hero->x = 300;  // comes in: the held volley leaves at once
  frames(1);
  EXPECT_EQ(rt().bullets.size(), 1u);
}

// Only body-less shooters of straight shots along a known line, not moved
// along the way, are paced to the scroll; the rest (falling or aimed shots, a
// spread across the way, enemies with bodies or on the move, bosses) keep the
// plain rule the other levels play by.
TEST_F(Npc, OnlyTurretsOfStraightShotsAlongALineArePaced) {
  struct Case {
    const char* what;
    Props props;
    bool body, paced;
  };
  const std::vector<Case> cases = {
      {"up", {{"fire_mode", "up"}, {"bullet_type", "fireball"}}, false, true},
      {"down", {{"fire_mode", "down"}, {"bullet_type", "fireball"}}, false, true},
      {"left", {{"fire_mode", "left"}, {"bullet_type", "fireball"}}, false, true},
      {"random toward the hero", {{"fire_mode", "random"}, {"fire_angle", "180"}, {"bullet_type", "fireball"}}, false,
       true},
      {"random across the way", {{"fire_mode", "random"}, {"fire_angle", "90"}, {"bullet_type", "fireball"}}, false,
       false},
      {"falling shots", {{"fire_mode", "random"}, {"fire_angle", "180"}, {"bullet_type", "fireball_gravity"}},
       false, false},
      {"hovering", {{"fire_mode", "left"}, {"bullet_type", "fireball"}, {"ai", "hover"}}, false, true},
      {"moving along", {{"fire_mode", "left"}, {"bullet_type", "fireball"}, {"speed_x", "-50"}}, false, false},
      {"flapping", {{"fire_mode", "left"}, {"bullet_type", "fireball"}, {"ai", "flap"}}, false, false},
      {"aimed", {{"fire_mode", "turret"}, {"bullet_type", "fireball"}}, false, false},
      {"an enemy with a body", {{"fire_mode", "left"}, {"bullet_type", "funny_monster"}}, true, false},
      {"always active", {{"fire_mode", "left"}, {"bullet_type", "fireball"}, {"always_active", "1"}}, false, false},
      {"no kind", {{"fire_mode", "left"}, {"bullet_type", "pebble"}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayRef v = npc(c.what, 400, 300, c.props);
    if (c.body) add_body(v, BodyType::Kinematic);
    EXPECT_EQ(npc_is_paced_turret(game, *v), c.paced);
  }
}

// Ahead of the screen (yet near enough to run) a paced turret holds its fire
// and a plain shooter does not; on the screen the turret's first volley
// comes one delay after it came on (the level does not scroll here).
TEST_F(Npc, PacedTurretsHoldTheirFireUntilOnTheScreen) {
  const double W = engine.stage.content_width;
  DisplayRef turret = npc("turret", W + 100, 200, {{"fire_mode", "left"}, {"bullet_type", "fireball"},
                                                   {"refire_delay", "500"}});
  DisplayRef plain = npc("plain", W + 100, 400, {{"fire_mode", "left"}, {"bullet_type", "fireball_gravity"},
                                                 {"refire_delay", "500"}});
  npc_add(game, turret);
  npc_add(game, plain);
  ASSERT_TRUE(npc_is_active(game, *turret));
  auto shots_at = [&](double y) {  // no physics step: a shot stays where it left
    return std::count_if(rt().bullets.begin(), rt().bullets.end(), [&](const auto& b) { return b.view->y == y; });
  };
  frames(30);
  EXPECT_GE(shots_at(400), 1);
  EXPECT_EQ(shots_at(200), 0);
  EXPECT_TRUE(npc_upcoming_volleys(game, *turret, 5000).empty());
  turret->x = W - 100;  // comes on
  frames(15);
  EXPECT_EQ(shots_at(200), 0);
  ASSERT_EQ(npc_upcoming_volleys(game, *turret, 5000).size(), 8u);  // its rhythm is known now
  frames(1);  // 500 ms after it came on
  EXPECT_EQ(shots_at(200), 1);
  turret->x = -100;  // gone past: it stops
  frames(30);
  EXPECT_EQ(shots_at(200), 1);
}

// A script may set any count at run time: a volley stays within the layout
// bound, and within the shots that may be alive at once.
TEST_F(Npc, AVolleyNeverExceedsTheCountBound) {
  const std::pair<double, std::size_t> cases[] = {
      {1e300, NpcRuntime::kMaxBullets}, {-5, 1}, {std::nan(""), 1}, {1000.9, NpcRuntime::kMaxBullets}, {3.5, 3}};
  for (const auto& [shots, want] : cases) {
    SCOPED_TRACE(shots);
    DisplayRef v = npc("monster", 400, 300, {{"fire_mode", "left"}, {"bullet_type", "funny_monster"},
                                             {"refire_delay", "700"}});
    v->fields.set("num_shots", shots);
    npc_add(game, v);
    const std::size_t before = rt().bullets.size();
    frames(22);
    EXPECT_EQ(rt().bullets.size() - before, want);
    v->fields.erase("fire_mode");
    npc_deinit(game);  // room for the next case's volley
  }
}

TEST_F(Npc, VolleysFollowTheRefireDelayAndStopWhenCleared) {
  DisplayRef v = npc("monster", 400, 300, {{"fire_mode", "left"}, {"bullet_type", "funny_monster"},
                                           {"refire_delay", "700"}, {"num_shots", "3"}});
  npc_add(game, v);
  frames(21);  // it first ran at 33 ms: the first volley waits one delay from there
  EXPECT_TRUE(rt().bullets.empty());
  frames(1);  // 733 ms
  ASSERT_EQ(rt().bullets.size(), 3u);
  // Three shots fan about "left": 170, 180 and 190 degrees.
  const Point v0 = game.physics.linear_velocity(*rt().bullets[0].view);
  const Point v1 = game.physics.linear_velocity(*rt().bullets[1].view);
  const Point v2 = game.physics.linear_velocity(*rt().bullets[2].view);
  EXPECT_GT(v0.y, 0);
  EXPECT_NEAR(v1.y, 0, 1e-3);
  EXPECT_LT(v2.y, 0);
  EXPECT_LT(v1.x, 0);
  frames(20);  // 1400 ms
  EXPECT_EQ(rt().bullets.size(), 3u);
  frames(1);  // 1433 ms
  EXPECT_EQ(rt().bullets.size(), 6u);
  v->fields.erase("fire_mode");
  frames(30);  // 2400 ms: no new volley, none of the six expired yet
  EXPECT_EQ(game.engine.stage.root()->children().size(), 2u);  // the layers only: no bullets at the root
  for (const auto& b : rt().bullets) EXPECT_EQ(b.view->parent(), layer);
  EXPECT_EQ(rt().bullets.size(), 6u);
}

TEST_F(Npc, BulletsAreTheirKindAndExpireOnTime) {
  for (const char* kind : {"fireball", "fireball_gravity", "funny_monster"}) {
    SCOPED_TRACE(kind);
    const BulletRecord& k = *bullet_type(kind);
    DisplayRef v = npc(kind, 400, 300, {{"fire_mode", "right"}, {"bullet_type", kind}});
    auto shots = npc_fire(game, v);
    ASSERT_EQ(shots.size(), 1u);
    auto s = std::dynamic_pointer_cast<Sprite>(shots[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entity(), k.sprite);
    EXPECT_EQ(s->parent(), layer);
    EXPECT_EQ(s->cls, "");  // no class: its touch harms the hero
    EXPECT_DOUBLE_EQ(s->xScale, k.scale);
    if (k.sprite == "enemy_bullet") {
      EXPECT_EQ(s->rotation, 0);  // a ball with a face, drawn with no heading
    }
    auto body = PhysicsWorld::body_of(*s);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->type(), k.body_type);
    EXPECT_TRUE(body->is_sensor());
    bool meets_hero = false;
    game.physics.for_each_body([&](const DisplayRef& o, const Aabb& box, bool, std::uint16_t cat) {
      if (o != s) return;
      meets_hero = (cat & mask::hero) != 0;
      EXPECT_NEAR(box.x1 - box.x0, 2 * k.radius, 1);
    });
    EXPECT_TRUE(meets_hero);
  }
  // Lifetime on the runtime's clock.
  const double life = bullet_type("fireball")->duration;
  const int frames_alive = static_cast<int>(std::floor(life / (1000 * kDt) + 1e-9));
  frames(frames_alive - 1);
  EXPECT_EQ(rt().bullets.size(), 3u);
  frames(1);
  EXPECT_EQ(rt().bullets.size(), 0u);
}

TEST_F(Npc, GravityBulletsFallAndStraightOnesDoNot) {
  DisplayRef v = npc("m", 400, 300, {{"fire_mode", "right"}});
  v->fields.set("bullet_type", std::string("fireball_gravity"));
  auto falling = npc_fire(game, v)[0];
  v->fields.set("bullet_type", std::string("fireball"));
  auto straight = npc_fire(game, v)[0];
  frames(10, true);
  EXPECT_GT(falling->y, 310);
  EXPECT_NEAR(straight->y, 300, 1e-3);
  EXPECT_GT(straight->x, 500);
}

// A volley makes no more shots than may be alive at once, and a shot the
// runtime or the physics world has no room for leaves nothing behind: no
// sprite on the layer, no entry, no body. The runtime's bound is said once;
// the room shots leave when they expire is taken again.
TEST_F(Npc, ShotsPastTheBoundsAreNotMadeAtAll) {
  struct Case {
    const char* what;
    const char* bullet;
    int dynamic_bodies;  // put in the world first, on another layer
    std::size_t made;    // by the first volley of 1000
  };
  const Case cases[] = {
      {"the runtime's bound", "fireball", 0, NpcRuntime::kMaxBullets},
      {"a world full of dynamic bodies", "fireball_gravity", kMaxWorldDynamicBodies, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.dynamic_bodies; ++i) {
      DisplayRef ball = engine.stage.new_ellipse(other_layer, 20.0 * (i % 40), 20.0 * (i / 40), 10, 10);
      add_body(ball, BodyType::Dynamic);
    }
    DisplayRef v = npc("turret", 400, 300, {{"fire_mode", "left"}, {"bullet_type", c.bullet}, {"num_shots", "1000"}});
    const std::size_t on_layer = layer->children().size(), bodies = game.physics.body_count();
    EXPECT_EQ(npc_fire(game, v).size(), c.made);
    EXPECT_EQ(rt().bullets.size(), c.made);
    EXPECT_EQ(layer->children().size(), on_layer + c.made);
    EXPECT_EQ(game.physics.body_count(), bodies + c.made);
    EXPECT_TRUE(npc_fire(game, v).empty()) << "no room yet";
    EXPECT_EQ(layer->children().size(), on_layer + c.made);
    if (c.made) {
      frames(int(std::ceil(bullet_type(c.bullet)->duration / (1000 * kDt))) + 1);
      ASSERT_TRUE(rt().bullets.empty());
      EXPECT_EQ(npc_fire(game, v).size(), c.made) << "the room is taken again";
    }
    npc_deinit(game);
    for (const DisplayRef& l : {layer, other_layer})
      while (!l->children().empty()) l->children().back()->remove();
  }
  int said = 0;
  for (const auto& line : engine.system.log_lines()) said += line.find(std::to_string(NpcRuntime::kMaxBullets) + " shots are alive") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(Npc, UnregisteredViewsRunTheirBehaviourAndFire) {
  int runs = 0;
  rt().ai.add("boss2_subboss", [&](PlaySession&, const DisplayRef&) { ++runs; });
  DisplayRef sub = npc("sub", 400, 300, {{"ai", "boss2_subboss"}, {"fire_mode", "left"},
                                         {"bullet_type", "funny_monster"}, {"refire_delay", "100"}});
  for (int i = 0; i < 4; ++i) {
    npc_do_frame(game, kDt);  // the runtime's clock runs on
    npc_process_ai(*game.session, sub);
  }
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(rt().bullets.size(), 1u);
  EXPECT_TRUE(rt().views.empty());
}

// ---- pong balls ----

// A court as the retro levels build it: a floor (8/3), a paddle (2/3, a
// static body moved by its behaviour as the script here moves it) and a
// ball (2/11, bounce 1, friction 0, no gravity, never turning).
class Court : public Npc {
 protected:
  DisplayRef piece(const std::string& cls, double x, double y, double w, double h, BodyType type, int cat, int mask,
                   double bounce, double friction) {
    DisplayRef v = engine.stage.new_rect(layer, x, y, w, h);
    set_object_class(*v, cls);
    BodyDef def;
    def.type = type;
    def.isFixedRotation = true;
    def.gravityScale = 0;
    FixtureDef f;
    f.bounce = bounce;
    f.friction = friction;
    f.categoryBits = std::uint16_t(cat);
    f.maskBits = std::uint16_t(mask);
    def.fixtures = {f};
    EXPECT_TRUE(game.physics.add_body(v, def).ok());
    return v;
  }
  DisplayRef floor() { return piece(class_name::floor, 480, 680, 960, 80, BodyType::Static, 8, 3, 0, 0.7); }
  DisplayRef paddle(double x, double y) { return piece(class_name::NPC, x, y, 32, 96, BodyType::Static, 2, 3, 0, 0); }
  // The hero's own body, set going at `launch`.
  DisplayRef hero(Point at, Point launch) {
    DisplayRef h = hero_at(at.x, at.y);
    avatar_create_physics(*game.session, h, "", 1);
    game.physics.set_linear_velocity(h, launch.x, launch.y);
    return h;
  }
  DisplayRef ball(double x, double y, Point launch) {
    DisplayRef v = piece(class_name::ball, x, y, 32, 32, BodyType::Dynamic, 2, 11, 1, 0);
    v->fields.set("initial_dx", std::to_string(launch.x));
    v->fields.set("initial_dy", std::to_string(launch.y));
    npc_add(game, v);
    return v;
  }
};

// A ball keeps its speed off what stands still and takes the speed the
// physics gives it off what moves, and leaves wherever a step stopped it.
// Pressed into the floor by a paddle and held there (falling, or struck on
// its way up first), it leaves upward at its pace once the paddle lifts,
// where the physics step alone left it lying on the floor with no bounce;
// one too slow for the step's own bounce comes back off the floor, a
// paddle's face or another slow ball all the same. Hit by the hero or by a
// faster ball, it goes on at the speed the hit gave it, not at its own.
enum class Meets { Floor, PressingPaddle, PaddleFace, Hero, Ball };

struct CourtCase {
  const char* what;
  Meets meets;
  Point at, launch;              // the ball's
  Point other_at, other_launch;  // the hero's or the other ball's
  // What it goes on at in the end: each axis's speed, turned as given.
  // NaN: the speed the step that met the hero left it with.
  Point leaves;
};

TEST_F(Court, ABallKeepsItsSpeedOffWhatStandsAndTakesItFromWhatMoves) {
  const double hit = std::numeric_limits<double>::quiet_NaN();
  const CourtCase cases[] = {
      {"pressed while falling", Meets::PressingPaddle, {400, 500}, {0, 200}, {}, {}, {0, -200}},
      {"struck rising, then pressed", Meets::PressingPaddle, {400, 520}, {0, -200}, {}, {}, {0, -200}},
      {"pressed while crossing under the paddle", Meets::PressingPaddle, {400, 500}, {-40, 200}, {}, {}, {-40, -200}},
      {"slower than a bounce, at the floor", Meets::Floor, {400, 615}, {-30, 10}, {}, {}, {-30, -10}},
      {"slower than a bounce, at a paddle's face", Meets::PaddleFace, {360, 300}, {20, 0}, {}, {}, {-20, 0}},
      {"hit by the hero", Meets::Hero, {300, 300}, {150, 40}, {360, 440}, {0, -600}, {hit, hit}},
      {"hit head-on by a faster ball", Meets::Ball, {300, 300}, {100, 0}, {460, 300}, {-200, 0}, {-200, 0}},
      {"slower than a bounce, at another ball", Meets::Ball, {300, 300}, {10, 0}, {340, 300}, {-10, 0}, {-10, 0}},
  };
  for (const CourtCase& c : cases) {
    SCOPED_TRACE(c.what);
    npc_deinit(game);
    layer->remove();  // the case before goes, bodies and all
    layer = engine.stage.new_group(engine.stage.root());
    game.physics.set_reference(layer);
    floor();
    const bool pressed = c.meets == Meets::PressingPaddle;
    DisplayRef p = pressed || c.meets == Meets::PaddleFace ? paddle(400, 300) : nullptr;
    DisplayRef b = ball(c.at.x, c.at.y, c.launch);
    if (c.meets == Meets::Hero) hero(c.other_at, c.other_launch);
    if (c.meets == Meets::Ball) ball(c.other_at.x, c.other_at.y, c.other_launch);
    double lowest = 0, fastest = 0;
    std::vector<Point> at;
    std::optional<Point> met;  // the ball's velocity out of the first step that changed it
    for (int f = 1; f <= 75; ++f) {
      if (pressed) {
        // Down at 20 a frame to the pong paddle's lowest (its bottom 16 into
        // a ball lying on the floor), held there, then up again.
        p->y = f <= 30 ? std::min(576.0, 300.0 + 20 * f) : std::max(200.0, double(p->y) - 20);
      }
      frames(1, true);
      const Point v = game.physics.linear_velocity(*b);
      if (!met && std::hypot(v.x - c.launch.x, v.y - c.launch.y) > 1e-3) met = v;
      at.push_back({b->x, b->y});
      lowest = std::max(lowest, double(b->y));
      if (f > 40) fastest = std::max(fastest, std::hypot(at[f - 1].x - at[f - 2].x, at[f - 1].y - at[f - 2].y) / kDt);
    }
    ASSERT_TRUE(met) << "it met something";
    const Point leaves = std::isnan(c.leaves.x) ? *met : c.leaves;
    const Point last = at.back(), before = at[at.size() - 6];
    const Point end{(last.x - before.x) / (5 * kDt), (last.y - before.y) / (5 * kDt)};
    if (c.meets == Meets::Hero) {
      // Free again after the hit, it may have come off the floor since.
      EXPECT_NEAR(std::fabs(end.x), std::fabs(leaves.x), 0.01);
      EXPECT_NEAR(std::fabs(end.y), std::fabs(leaves.y), 0.01);
      EXPECT_GT(std::fabs(std::hypot(leaves.x, leaves.y) - std::hypot(c.launch.x, c.launch.y)), 20)
          << "the hero changed its speed";
    } else {
      EXPECT_NEAR(end.x, leaves.x, 0.01);
      EXPECT_NEAR(end.y, leaves.y, 0.01);
    }
    EXPECT_NEAR(fastest, std::hypot(leaves.x, leaves.y), 0.01) << "never faster than its new pace once free";
    if (c.meets == Meets::Floor || pressed) {
      EXPECT_GT(lowest, 600) << "the ball came down to the floor";
      EXPECT_LT(last.y, lowest - 0.5 * std::fabs(c.launch.y) * kDt * 30) << "it rose off the floor";
    }
  }
}

// ---- letting go ----

TEST_F(Npc, DeinitCallsDeinitFnsEvenAfterTheLayoutWent) {
  std::vector<std::string> called;
  DisplayRef boss = npc("boss2", 400, 300, {{"sprite", "enemy_chicken"}});
  boss->data.get<NpcDeinit>().deinit_fn = [&](PlaySession&, const DisplayRef& v) { called.push_back(v->name); };
  DisplayRef other = npc("other", 300, 300);
  other->data.get<NpcDeinit>().deinit_fn = [&](PlaySession& s, const DisplayRef& v) {
    EXPECT_EQ(&s, game.session.get());
    called.push_back(v->name);
  };
  DisplayRef plain = npc("plain", 200, 300);
  for (const auto& v : {boss, other, plain}) npc_add(game, v);
  layer->remove();  // the intro demo removes its layouts first
  npc_deinit(game);
  EXPECT_EQ(called, (std::vector<std::string>{"boss2", "other"}));
  EXPECT_TRUE(rt().views.empty());
  EXPECT_TRUE(rt().ai.has("bind"));  // the table outlives the level
}

TEST_F(Npc, DeinitRemovesItsSpritesAndBulletsAndForgetsTheViews) {
  DisplayRef v = npc("turret", 400, 300, {{"sprite", "npc_flower"}, {"speed_x", "100"}, {"fire_mode", "left"},
                                          {"bullet_type", "fireball"}, {"refire_delay", "100"}});
  npc_add(game, v);
  auto sprite = v->fields.object("sprite");
  frames(4);
  ASSERT_EQ(rt().bullets.size(), 1u);
  auto shot = rt().bullets[0].view;
  npc_deinit(game);
  EXPECT_TRUE(sprite->is_removed());
  EXPECT_TRUE(shot->is_removed());
  EXPECT_FALSE(v->is_removed());  // the layout's own objects stay the layout's
  EXPECT_TRUE(v->children().empty());
  const double x = v->x;
  frames(5);
  EXPECT_DOUBLE_EQ(v->x, x);
  EXPECT_TRUE(rt().bullets.empty());
}

}  // namespace
}  // namespace wb
