// The story scenes: the three cutscene layouts, the skip overlay and the boss
// versus cards against their tables; the scene runner's timeline (vehicles,
// the flying actors, the pan, the end and skipping) on the virtual clock; the
// versus cards as the game fills them; and when the story plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/engine.h"
#include "shipped_data.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/heroes.h"
#include "screens/frontend.h"
#include "screens/scene_runner.h"
#include "screens/skip_overlay.h"
#include "screens/vs_screen.h"
#include "tests/draw_order.h"
#include "tests/drawn_pixels.h"
#include "tests/print_enums.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Props = std::vector<std::pair<std::string, std::string>>;

// Layout files are loaded through a headless engine and compared, object by object, with tables
// written out here. The behaviour tests then build a SceneRunner, VsScreen or Story on the same
// Game and step the engine by whole frames, reading positions, camera, sprites and callbacks
// between steps. Time moves only when frames are run, at a thirtieth of a second each, so a test
// can stop on the last frame before an event and check the event on the next. The shared fixture
// owns the engine, the game and the front end whose cursor the runners use.
constexpr double kFrameMs = 1000.0 / 30;

EngineOptions engine_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// Frames that bring the scene clock to `ms` from its start.
int frames_for(double ms) { return int(std::lround(ms / kFrameMs)); }

// The custom properties of an object as its layout file writes them, in order.
Props custom_of(const LayoutObject& o) {
  // The pairs stay in file order, so comparing two of these lists also fails when the same
  // properties are written in another order.
  Props p;
  for (const auto& [k, v] : o.record->custom) p.emplace_back(k, v);
  return p;
}

std::string prop(const LayoutObject& o, const std::string& key) {
  // A missing key gives the same empty string as an empty value, and the last entry wins if a key
  // occurs twice. Callers use the empty result to mean that the object has no such property.
  std::string out;
  for (const auto& [k, v] : o.record->custom)
    if (k == key) out = v;
  return out;
}

class SceneTest : public ::testing::Test {
 protected:
  // The engine is declared before the game and the front end after both, so each is built on
  // something that already exists and they are torn down in the opposite order. Changing the order
  // of the members would break this.
  SceneTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
  }

  static GameOptions game_options() {
    GameOptions g;
    // Without a loaded save, the tests start from the same blank state on every machine, which the
    // seen-scene and default-word checks rely on.
    g.load_save = false;
    return g;
  }

  std::shared_ptr<Layout> load(const std::string& name, PhysicsWorld* physics = nullptr) {
    LoadOptions o;
    o.physics = physics;
    LoadResult r = load_layout(engine, name, o);
    // A function that returns a value cannot use ASSERT, so a failed load is only recorded here.
    // Callers that go on to use the layout must first assert that it is not null.
    EXPECT_TRUE(r) << r.error;
    return r.layout;
  }

  // Stops at the first frame at or past the given time, or earlier if the scene ends. The small
  // slack absorbs rounding in the summed frame times: 900 ms is exactly 27 frames, and a sum a
  // hair below 900 would otherwise cost a 28th. A time between frames rounds up, so 8960 stops at
  // 8966.67.
  void run_to(SceneRunner& runner, double ms) {
    while (runner.running() && runner.elapsed_ms() + 1e-6 < ms) engine.run_frames(1);
  }

  Engine engine;
  Game game;
  // The focus cursor a scene's skip button is offered to.
  std::unique_ptr<FrontEnd> frontend;
};

// ---- the cutscene layouts -------------------------------------------------------

struct SceneFrame {
  std::string name;
  // Listed in draw order and compared by index, so a layer that moves fails even if its contents
  // are unchanged.
  std::vector<std::tuple<std::string, double, double, bool, int>> layers;  // name, speed x, y, repeated, objects
  Props properties;                                                        // in the order the file sets them
  std::vector<std::string> vehicle_assets;                                 // after the level assets
};

// The object counts agree with the actor tables further down: 11, 21 and 25 objects in the three
// Scene layers. Adding an actor to a scene means changing both places.
const std::vector<SceneFrame>& scene_frames() {
  static const std::vector<SceneFrame> t{
      {"Cutscene 1",
       {{"Scene", 1, 0, false, 11}},
       {{"background", "Lake BG"}, {"add_npcs_delay", "500"}, {"duration", "9000"}, {"pan_delay", "900"},
        {"pan_time", "5000"}, {"pan_target_x", "100"}, {"skippable", "1"}, {"music", "general_level_music1"}},
       {"truck_body_png", "truck_wheel_png", "longboat_png"}},
      {"Cutscene 2",
       {{"Boundries", 1, 1, true, 6}, {"Scene", 1, 0, false, 21}},
       {{"background", "Forest BG"}, {"add_npcs_delay", "500"}, {"duration", "10000"}, {"pan_delay", "900"},
        {"pan_time", "5000"}, {"pan_target_x", "100"}, {"skippable", "1"}, {"music", "general_level_music1"}},
       {"truck_body_png", "truck_wheel_png"}},
      {"Cutscene 3",
       {{"Scene", 1, 0, false, 25}},
       {{"background", "Forest 2 BG"}, {"add_npcs_delay", "0"}, {"duration", "8000"}, {"pan_delay", "3300"},
        {"pan_time", "5000"}, {"pan_target_x", "400"}, {"music", "sky_level_music"}, {"skippable", "1"}},
       {"longboat_png"}},
  };
  return t;
}

class SceneFrameTest : public SceneTest, public ::testing::WithParamInterface<SceneFrame> {};

TEST_P(SceneFrameTest, LayersCanvasPropertiesAndAssets) {
  const SceneFrame& want = GetParam();
  auto l = load(want.name);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->parallaxEnabled);
  EXPECT_TRUE(l->parallaxInfinite);
  EXPECT_EQ(l->parallaxDamping, 1);
  EXPECT_EQ(l->canvasWidth, 30000);
  EXPECT_EQ(l->canvasHeight, 640);
  const auto& eng = l->file->engine;
  // This is 105/255, compared exactly. The gravity below is 9.8 as a single-precision number
  // written out in decimal, so rounding either literal would fail the test.
  EXPECT_EQ(eng.backgroundColor.r, 0.4117647058823529);
  EXPECT_EQ(eng.backgroundColor.a, 1);
  EXPECT_EQ(eng.gravity.y, 9.80000019073486);

  // The sizes must match before the loop, which indexes the layout's layers by the table's
  // positions.
  ASSERT_EQ(l->draw_order.size(), want.layers.size());
  for (std::size_t i = 0; i < want.layers.size(); ++i) {
    const auto& [name, sx, sy, repeated, count] = want.layers[i];
    const Layer& layer = *l->draw_order[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(layer.name, name);
    EXPECT_EQ(layer.speed.x, sx);
    EXPECT_EQ(layer.speed.y, sy);
    EXPECT_EQ(layer.repeated, repeated);
    EXPECT_EQ(layer.cullingMethod, 0);
    EXPECT_EQ(int(layer.objects.size()), count);
  }

  Props got;
  for (const auto& [k, v] : l->file->properties) got.emplace_back(k, v);
  EXPECT_EQ(got, want.properties);

  std::vector<std::string> keys;
  for (const auto& a : l->assets().records) keys.push_back(a.name);
  // Seven assets are common to all three scenes. The scene's own vehicle pictures are appended
  // after them, and the order counts.
  std::vector<std::string> expect{"star_png", "coin1.png", "ground_green_png", "pipe_d_png",
                                  "pipe_u_png", "pole_png",  "pole_top_png"};
  expect.insert(expect.end(), want.vehicle_assets.begin(), want.vehicle_assets.end());
  EXPECT_EQ(keys, expect);

  // The scenes hold no words, and the actors come in their build order.
  const auto order = std::map<std::string, int>{{"sprite", 0}, {"truck", 1}, {"wheel", 2}, {"NPC", 3}};
  int last = 0;
  for (const auto& o : l->find_layer("Scene")->objects) {
    EXPECT_NE(o->record->objType, layout::ObjType::Text);
    // Must stop the test on an unknown class, because the lookup with at() on the next line would
    // throw.
    ASSERT_TRUE(order.count(o->view->cls)) << o->view->cls;
    // Equal ranks may follow each other, but a rank may not fall: a truck (1) after a wheel (2)
    // fails, while a scene with no trucks may go straight from sprites to NPCs.
    EXPECT_GE(order.at(o->view->cls), last) << o->view->name << " is out of order";
    last = order.at(o->view->cls);
  }
}

// Test names may not contain spaces, so the nine characters of "Cutscene " are cut off and the
// digit is joined on again: "Cutscene 1" becomes "Cutscene1".
INSTANTIATE_TEST_SUITE_P(Scenes, SceneFrameTest, ::testing::ValuesIn(scene_frames()),
                         [](const auto& info) { return "Cutscene" + info.param.name.substr(9); });

// One actor row: class, x, y, shown width and height, scale, then the custom
// properties in the file's order.
struct Actor {
  std::string cls;
  double x, y, w, h, xs, ys;
  Props custom;
  // Compared only for NPC and sprite rows. Trucks and wheels leave it at zero, and their test
  // branch does not look at it.
  double radius = 0;  // the round shape's radius (flying actors and captives)
};

// Each scale is the shown size over the picture's own size: 592/302 and 144/112 for the boat,
// 336/338 and 144/135 for the truck, and 48/61 for the wheel below. They are compared exactly, so
// keep all the digits.
const double kBoat[2] = {1.96026490066225, 1.28571428571429};
const double kTruck[2] = {0.994082840236686, 1.06666666666667};
const double kWheel = 0.786885245901639;

// The radius is half the size rounded down, so the 85-px dragon has 42. Flyers round up instead,
// and a 75-px one has 38; the two helpers cannot share one rule. The property order here must
// match the layout files.
Actor captive(double x, double y, double size, const char* sprite, const char* truck, const char* hero) {
  return {"sprite", x, y, size, size, 1, 1,
          {{"sprite", sprite}, {"anim", "cage"}, {"truck", truck}, {"hero", hero}, {"captive", "1"}},
          std::floor(size / 2)};
}
Actor driver(double x, double y, const char* truck) {
  return {"sprite", x, y, 64, 64, 1, 1,
          {{"sprite", "enemy_chicken"}, {"anim", "riding"}, {"flipx", "1"}, {"truck", truck}}, 32};
}
// The hero number is appended last, and only when one is given. A null hero leaves the property
// out altogether, as for the enemy chickens, because an empty entry would not equal the file's
// list.
Actor flyer(double x, double y, double size, double scale, const char* speed, const char* flap, const char* sprite,
            const char* hero) {
  Props p{{"ai", "flap"}, {"speed_x", speed}, {"flap_speed", flap}, {"sprite", sprite}, {"always_active", "1"}};
  if (hero) p.emplace_back("hero", hero);
  return {"NPC", x, y, size, size, scale, scale, p, std::ceil(size / 2)};
}

std::vector<Actor> cutscene1_actors() {
  std::vector<Actor> a{
      captive(310, 576, 48, "duck", "1", "19"),        captive(328, 516, 48, "fish", "1", "13"),
      captive(398, 514, 48, "owl", "1", "15"),         driver(604, 584, "1"),
      captive(390, 578, 16, "adventure_duck", "1", "19"), captive(521, 549, 102, "red_dragon", "1", "20"),
      driver(246, 584, "1"),
      {"truck", 446, 586, 592, 144, kBoat[0], kBoat[1], {{"truck", "1"}, {"accel_delay", "200"}, {"accel_time", "8000"}}},
  };
  // The flyers of this scene carry the boat's unequal scales, which flyer() cannot express with
  // its single scale. Each is built with scale 1, taken by value and then overwritten.
  for (auto f : {flyer(-104, 250, 64, 1, "200", "220", "chicken", "17"), flyer(-174, 120, 64, 1, "190", "230", "bee", "18"),
                 flyer(-208, 390, 64, 1, "210", "180", "sheep", "6")}) {
    f.xs = kBoat[0];
    f.ys = kBoat[1];
    a.push_back(f);
  }
  return a;
}

std::vector<Actor> cutscene2_actors() {
  std::vector<Actor> a{
      captive(243, 524, 30, "fairy", "1", "2"),   captive(303, 523, 58, "nyan", "1", "4"),
      captive(378, 508, 65, "owl", "1", "7"),     driver(496, 530, "1"),
      captive(760, 516, 44, "beholder", "2", "14"), captive(673, 511, 85, "green_dragon", "2", "11"),
      driver(884, 528, "2"),
      {"truck", 376, 538, 336, 144, kTruck[0], kTruck[1], {{"truck", "1"}, {"accel_delay", "1100"}, {"accel_time", "7000"}}},
      {"truck", 764, 536, 336, 144, kTruck[0], kTruck[1], {{"truck", "2"}, {"accel_delay", "300"}, {"accel_time", "7000"}}},
  };
  // Each truck has three wheels at the same offsets from its body, -96, +112 and -16: 280, 488 and
  // 360 around 376, and 668, 876 and 748 around 764. The rows keep the layout's order, which does
  // not group the wheels by truck.
  for (auto [x, y, t] : std::vector<std::tuple<double, double, const char*>>{
           {280, 602, "1"}, {488, 602, "1"}, {668, 600, "2"}, {876, 600, "2"}, {748, 600, "2"}, {360, 602, "1"}})
    a.push_back({"wheel", x, y, 48, 48, kWheel, kWheel, {{"truck", t}}});
  for (const auto& f : {flyer(-307, 162, 64, kWheel, "200", "220", "duck", "3"),
                        flyer(-119, 179, 104, kWheel, "230", "230", "red_dragon", "20"),
                        flyer(-266, 310, 75, kWheel, "210", "180", "owl", "15"),
                        flyer(-480, 190, 64, kWheel, "200", "220", "chicken", "17"),
                        flyer(-630, 173, 64, kWheel, "190", "230", "bee", "18"),
                        flyer(-536, 338, 64, kWheel, "210", "180", "sheep", "6")})
    a.push_back(f);
  return a;
}

std::vector<Actor> cutscene3_actors() {
  auto hero = [](double x, double y, double s, const char* sp, const char* fl, const char* spr, const char* h) {
    return flyer(x, y, s, 1, sp, fl, spr, h);
  };
  auto chick = [](double x, double y, double s, const char* sp, const char* fl) {
    return flyer(x, y, s, 1, sp, fl, "enemy_chicken", nullptr);
  };
  // Heroes start left of the screen and fly right, while chickens start beyond x = 4500 and fly
  // left at negative speeds. The two kinds are interleaved as in the file, and the timeline test
  // picks flyers by their index in this order, so a row must not be moved for neatness.
  return {
      hero(-363, 214, 64, "200", "220", "duck", "3"),     hero(-64, 184, 104, "230", "230", "red_dragon", "20"),
      hero(-322, 362, 75, "210", "180", "owl", "15"),     hero(-536, 242, 64, "210", "240", "chicken", "17"),
      hero(-686, 225, 64, "190", "230", "bee", "18"),     hero(-592, 390, 64, "190", "180", "sheep", "6"),
      chick(5804, 216, 167, "-210", "180"),               chick(5762, 452, 75, "-210", "160"),
      chick(5572, 332, 75, "-214", "140"),                chick(6228, 174, 75, "-214", "180"),
      chick(6156, 480, 75, "-200", "194"),                chick(5406, 130, 75, "-202", "240"),
      chick(5482, 520, 75, "-210", "177"),                chick(6068, 318, 75, "-210", "180"),
      hero(-443, 471, 104, "230", "230", "green_dragon", "11"), hero(-150, 430, 64, "193", "185", "fairy", "2"),
      hero(-197, 292, 64, "200", "220", "nyan", "4"),     chick(6462, 292, 75, "-210", "185"),
      chick(4812, 326, 75, "-210", "160"),                chick(5206, 354, 75, "-200", "194"),
      chick(4532, 394, 75, "-210", "177"),                chick(4736, 468, 75, "-214", "180"),
      chick(4656, 188, 75, "-210", "180"),                chick(5050, 162, 75, "-210", "185"),
      chick(5026, 484, 75, "-214", "180"),
  };
}

struct ActorCase {
  std::string scene;
  std::vector<Actor> actors;
};

class SceneActorTest : public SceneTest, public ::testing::WithParamInterface<ActorCase> {};

TEST_P(SceneActorTest, EveryActorAsTheSceneTableGivesIt) {
  auto l = load(GetParam().scene);
  ASSERT_TRUE(l);
  const auto& objs = l->find_layer("Scene")->objects;
  const auto& want = GetParam().actors;
  // Rows are matched to objects purely by position, so a differing count has to end the test
  // before the loop.
  ASSERT_EQ(objs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const LayoutObject& o = *objs[i];
    const Actor& a = want[i];
    const auto& r = *o.record;
    SCOPED_TRACE("actor #" + std::to_string(i + 1) + " " + r.name);
    EXPECT_EQ(r.cls, a.cls);
    EXPECT_EQ(r.x, a.x);
    EXPECT_EQ(r.y, a.y);
    EXPECT_EQ(r.width, a.w);
    EXPECT_EQ(r.height, a.h);
    EXPECT_EQ(r.xScale, a.xs);
    EXPECT_EQ(r.yScale, a.ys);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.alpha, 1);
    EXPECT_TRUE(r.isVisible);
    EXPECT_EQ(custom_of(o), a.custom);
    const auto& ph = r.physics;
    if (a.cls == "NPC") {
      // Red placeholders with a static sensor circle that meets nothing of its kind.
      EXPECT_EQ(r.objType, layout::ObjType::Ellipse);
      EXPECT_EQ(r.styleProps->fill.r, 1);
      EXPECT_EQ(r.styleProps->fill.g, 0);
      EXPECT_EQ(r.styleProps->stroke.a, 0);
      EXPECT_TRUE(ph.isEnabled);
      EXPECT_EQ(ph.bodyType, "static");
      EXPECT_TRUE(ph.isSensor);
      EXPECT_EQ(ph.gravityScale, 1);
      ASSERT_EQ(ph.shapes.size(), 1u);
      EXPECT_EQ(ph.shapes[0].bodyShape, "Round");
      EXPECT_EQ(ph.shapes[0].radius, a.radius);
      EXPECT_EQ(ph.shapes[0].bounce, 0.4);
      EXPECT_EQ(ph.shapes[0].friction, 0.6);
      EXPECT_EQ(ph.shapes[0].categoryBits, 1);
      // In binary the mask is 110. It lacks bit 1, the flyers' own category, and bit 8, the
      // category of the ceilings and floors in Cutscene 2, which is why that scene can run without
      // a collision.
      EXPECT_EQ(ph.shapes[0].maskBits, 6);
    } else if (a.cls == "sprite") {
      EXPECT_EQ(r.objType, layout::ObjType::Ellipse);
      EXPECT_EQ(r.styleProps->fill.g, 1);
      EXPECT_FALSE(ph.isEnabled);
      ASSERT_EQ(ph.shapes.size(), 1u);
      EXPECT_EQ(ph.shapes[0].radius, a.radius);
      // The animation name is the only thing here that tells a driver from a captive. Both have a
      // disabled body, but their body types and masks differ in the file.
      const bool is_driver = prop(o, "anim") == "riding";
      EXPECT_EQ(ph.bodyType, is_driver ? "dynamic" : "static");
      EXPECT_EQ(ph.shapes[0].maskBits, is_driver ? 13 : 0);
    } else {
      EXPECT_EQ(r.objType, layout::ObjType::Image);
      EXPECT_FALSE(ph.isEnabled);
      // Wheels have one picture in every scene. A truck row is a boat in Cutscene 1 and a lorry
      // body otherwise; Cutscene 3 has no such rows.
      EXPECT_EQ(r.assetName, a.cls == "wheel"               ? "truck_wheel_png"
                             : GetParam().scene == "Cutscene 1" ? "longboat_png"
                                                                : "truck_body_png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneActorTest,
                         ::testing::Values(ActorCase{"Cutscene 1", cutscene1_actors()},
                                           ActorCase{"Cutscene 2", cutscene2_actors()},
                                           ActorCase{"Cutscene 3", cutscene3_actors()}),
                         [](const auto& info) { return "Cutscene" + info.param.scene.substr(9); });

TEST_F(SceneTest, Cutscene2GroundAndBoundsRepeatUnderTheTrucks) {
  auto l = load("Cutscene 2");
  ASSERT_TRUE(l);
  const auto& objs = l->find_layer("Boundries")->objects;
  ASSERT_EQ(objs.size(), 6u);
  // Centres at 480 and 1440 are one 960-px screen apart, so two pieces fill the 1920 px after
  // which the layer repeats. These four rows check objects 0 to 3, and the two ground pictures at
  // 4 and 5 are checked separately.
  const std::vector<std::tuple<std::string, double, double, double>> bounds{
      {"ceiling", 480, -40, 0}, {"floor", 480, 680, 0.7}, {"floor", 1440, 680, 0.7}, {"ceiling", 1440, -40, 0}};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const auto& [cls, x, y, friction] = bounds[i];
    const auto& r = *objs[i]->record;
    EXPECT_EQ(r.cls, cls);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_FALSE(r.isVisible);
    EXPECT_EQ(r.physics.shapes.at(0).friction, friction);
    EXPECT_EQ(r.physics.shapes[0].categoryBits, 8);
    EXPECT_EQ(r.physics.shapes[0].maskBits, 7);
    // Among these four, only the floors may sleep; the ceilings must have it switched off.
    EXPECT_EQ(r.physics.isSleepingAllowed, cls == "floor");
  }
  EXPECT_EQ(objs[0]->record->name, "ceiling");
  EXPECT_EQ(objs[1]->record->name, "floor");
  for (int i : {4, 5}) {
    const auto& r = *objs[i]->record;
    EXPECT_EQ(r.assetName, "ground_green_png");
    EXPECT_EQ(r.yScale, 1.04347826086957);
    EXPECT_EQ(r.y - r.height / 2, 624);  // the wheels' lower edges meet it
  }
  // One 1920-px tile, repeated along the scene.
  EXPECT_EQ(l->find_layer("Boundries")->repeat_width, 1920);
}

TEST_F(SceneTest, CaptivesWhosePictureAndHeroDisagree) {
  // The sprite decides the picture; the hero number stays as written.
  auto c1 = load("Cutscene 1");
  auto c2 = load("Cutscene 2");
  ASSERT_TRUE(c1 && c2);
  auto duck = c1->find_object("hero_duck"), adventure = c1->find_object("circle_adventure_duck");
  EXPECT_EQ(prop(*duck, "sprite"), "duck");
  EXPECT_EQ(prop(*duck, "hero"), "19");
  EXPECT_EQ(prop(*adventure, "hero"), "19");
  // Both ducks therefore carry the adventure duck's number, although the first is drawn as a plain
  // duck. Correcting either value in the layout would fail this test.
  EXPECT_EQ(hero_record(19)->avatar_image, "adventure_duck");
  auto phoenix = c2->find_object("circle_phoenix");
  EXPECT_EQ(prop(*phoenix, "sprite"), "owl");
  EXPECT_EQ(hero_record(7)->avatar_image, "phoenix");
  // Every other hero actor shows its own hero's picture.
  for (const auto& l : {c1, c2, load("Cutscene 3")})
    for (const auto& o : l->find_layer("Scene")->objects) {
      const std::string h = prop(*o, "hero");
      // Skipping an empty number passes over drivers, trucks, wheels and chickens, and also keeps
      // std::stoi from throwing. The two known mismatches are left out by identity, not by name.
      if (h.empty() || o == duck || o == phoenix) continue;
      EXPECT_EQ(prop(*o, "sprite"), hero_record(std::stoi(h))->avatar_image) << o->record->name;
    }
}

// ---- the skip overlay and the versus cards as layouts -------------------------------

TEST_F(SceneTest, SkipOverlayLayout) {
  auto l = load("Cutscene UI");
  ASSERT_TRUE(l);
  EXPECT_FALSE(l->parallaxEnabled);
  EXPECT_EQ(l->canvasWidth, 960);
  EXPECT_EQ(l->canvasHeight, 640);
  EXPECT_TRUE(l->file->properties.empty());
  ASSERT_EQ(l->draw_order.size(), 1u);
  EXPECT_EQ(l->draw_order[0]->name, "Layer 1");
  auto buttons = l->objects_with_class("button");
  ASSERT_EQ(buttons.size(), 1u);
  const auto& r = *buttons[0]->record;
  EXPECT_EQ(r.name, "btn_skip");
  EXPECT_EQ(r.objType, layout::ObjType::Button);
  // Positions are centres, so adding half the size gives the far edge. The button must sit 16 px
  // from the right and bottom of the 960 by 640 canvas.
  EXPECT_EQ(r.x + r.width / 2, 960 - 16);
  EXPECT_EQ(r.y + r.height / 2, 640 - 16);
  EXPECT_EQ(r.textProps->text, "Skip");
  EXPECT_EQ(r.textProps->size, 20);
  EXPECT_FALSE(r.textProps->embossed);
  EXPECT_EQ(r.fillProps->fillAssetName, "BtnOrange_png");
  // The picture used while the button is held; the orange one above is its resting look.
  EXPECT_EQ(r.btnProps->fill.fillAssetName, "BtnGrey_png");
  EXPECT_EQ(r.btnProps->textColor.r, 0);
  EXPECT_EQ(r.styleProps->stroke.a, 0);
  EXPECT_EQ(r.styleProps->fill.a, 0);
  EXPECT_EQ(l->assets().records.size(), 2u);
}

struct CardCase {
  std::string name;
  std::vector<std::string> draw_order;  // object names; "" stands for an unnamed object
  // In order: x, y, size, sprite, animation, horizontal flip and emitter. An empty string means
  // that the property is absent or empty, since prop() gives the same for both.
  std::vector<std::tuple<double, double, double, std::string, std::string, std::string, std::string>> bosses;
  // The first word is the text of text_fire, and the second that of the line below it.
  std::pair<std::string, std::string> boss_name;
};

// The snake card needs nine bosses, a head and eight segments, and its draw order names "boss"
// nine times to match. In the dragon card the boss goes by its own name, dragon_circle, so it has
// no "boss" role but still has a row among the bosses.
const std::vector<CardCase>& card_cases() {
  static const std::vector<CardCase> t{
      {"Boss1 VS Screen",
       {"backdrop", "band", "V", "text_adjective", "text_noun", "text_fire", "line2", "hero_circle", "dragon_circle", "S"},
       {{792, 312, 208, "boss_dragon", "", "1", ""}},
       {"Crimson", "Dragon"}},
      {"Boss2 VS Screen",
       {"backdrop", "band", "V", "text_adjective", "text_noun", "hero_circle", "S", "boss", "text_fire", "line2", "boss",
        "boss", "boss", "boss", "boss", "boss", "boss", "boss"},
       {{752, 224, 128, "boss_snake", "", "1", "snake_fire"},
        {808, 280, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {808, 312, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {776, 344, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {744, 376, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {792, 424, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {856, 424, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {904, 408, 80, "boss_snake_segment", "", "1", "snake_fire"},
        {936, 360, 80, "boss_snake_segment", "", "1", "snake_fire"}},
       {"Flame", "Serpent"}},
      {"Boss3 VS Screen",
       {"backdrop", "band", "V", "text_adjective", "text_noun", "text_fire", "line2", "hero_circle", "S", "boss", "boss"},
       {{792, 312, 208, "enemy_chicken", "boss_idle", "", ""}, {792, 200, 208, "copter", "", "", ""}},
       {"Henrietta", "the Fowl"}},
  };
  return t;
}

class CardLayoutTest : public SceneTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardLayoutTest, ObjectsDrawOrderAndPlaceholders) {
  const CardCase& c = GetParam();
  // The layout is given a real physics world so that any enabled shape would become a body and be
  // counted. Without one, the count below would prove nothing.
  PhysicsWorld world(engine);
  auto l = load(c.name, &world);
  ASSERT_TRUE(l);
  // Every ellipse carries a disabled shape: no body is made.
  EXPECT_EQ(world.body_count(), 0u);
  // The engine-wide colour is the card's clear white until another layout is built.
  EXPECT_EQ(engine.stage.background, (Color{1, 1, 1, 0}));
  EXPECT_TRUE(l->parallaxEnabled);
  EXPECT_FALSE(l->parallaxInfinite);
  EXPECT_EQ(l->canvasWidth, 960);
  EXPECT_TRUE(l->assets().records.empty());
  EXPECT_TRUE(l->assets().spriteSheetData.empty());
  Props props;
  for (const auto& [k, v] : l->file->properties) props.emplace_back(k, v);
  EXPECT_EQ(props, (Props{{"duration", "3000"}, {"fire_effect", "1"}, {"music", "sky_level_music"}}));
  ASSERT_EQ(l->draw_order.size(), 1u);
  const Layer& layer = *l->draw_order[0];
  EXPECT_EQ(layer.name, "Layer 1");
  EXPECT_EQ(layer.speed.x, 0);
  EXPECT_EQ(layer.speed.y, 0);

  // Draw order by role: the unnamed objects are known by their look.
  ASSERT_EQ(layer.objects.size(), c.draw_order.size());
  for (std::size_t i = 0; i < c.draw_order.size(); ++i) {
    const auto& r = *layer.objects[i]->record;
    const std::string& role = c.draw_order[i];
    SCOPED_TRACE(std::to_string(i) + " " + role);
    // Roles with a branch are recognised by look or text. Any other role falls through to the last
    // branch and must equal the object's name, so a misspelt role fails there.
    if (role == "backdrop") {
      EXPECT_EQ(r.objType, layout::ObjType::Rectangle);
      EXPECT_EQ(r.width, 960);
      EXPECT_EQ(r.gradientProps->direction, 1);
    } else if (role == "band") {
      EXPECT_EQ(r.rotation, 25);
      EXPECT_EQ(r.gradientProps->direction, 4);
      EXPECT_EQ(r.styleProps->strokeWidth, 3);
    } else if (role == "V" || role == "S") {
      EXPECT_EQ(r.textProps->text, role);
      EXPECT_EQ(r.textProps->size, 80);
    } else if (role == "line2") {
      EXPECT_EQ(r.textProps->text, c.boss_name.second);
      EXPECT_EQ(r.y, 542);
      // The same tilt as -10 degrees, written as a positive angle.
      EXPECT_EQ(r.rotation, 350);
    } else if (role == "boss") {
      EXPECT_EQ(r.cls, "sprite");
    } else {
      EXPECT_EQ(r.name, role);
    }
    EXPECT_EQ(r.xScale, 1);
    if (r.objType == layout::ObjType::Ellipse) {
      ASSERT_EQ(r.physics.shapes.size(), 1u);
      // The disabled circle still has to fit its ellipse: 104 for the 208-px discs, with a mask of
      // 0 so that it would meet nothing.
      EXPECT_EQ(r.physics.shapes[0].radius, r.width / 2);
      EXPECT_EQ(r.physics.shapes[0].maskBits, 0);
    } else {
      EXPECT_TRUE(r.physics.shapes.empty());
    }
  }
  auto fire = l->find_object("text_fire");
  ASSERT_TRUE(fire);
  EXPECT_EQ(fire->record->textProps->text, c.boss_name.first);
  EXPECT_EQ(fire->record->y, 494);
  auto hero = l->find_object("hero_circle");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->record->cls, "");
  EXPECT_EQ(hero->record->x, 216);
  EXPECT_EQ(hero->record->width, 208);
  EXPECT_EQ(l->find_object("text_adjective")->record->textProps->text, "Adjective");
  EXPECT_EQ(l->find_object("text_noun")->record->textProps->text, "Noun");

  const auto bosses = l->objects_with_class("sprite");
  // Bosses are checked by position in the list, so their count is settled first. This loop adds
  // the places and properties that the role check above leaves out.
  ASSERT_EQ(bosses.size(), c.bosses.size());
  for (std::size_t i = 0; i < bosses.size(); ++i) {
    const auto& [x, y, size, sprite, anim, flipx, emitter] = c.bosses[i];
    const LayoutObject& o = *bosses[i];
    SCOPED_TRACE(sprite);
    EXPECT_EQ(o.record->x, x);
    EXPECT_EQ(o.record->y, y);
    EXPECT_EQ(o.record->width, size);
    EXPECT_EQ(prop(o, "sprite"), sprite);
    EXPECT_EQ(prop(o, "anim"), anim);
    EXPECT_EQ(prop(o, "flipx"), flipx);
    EXPECT_EQ(prop(o, "emitter"), emitter);
  }
}

// The first five characters, such as "Boss1", leave out the spaces that a test name may not
// contain.
INSTANTIATE_TEST_SUITE_P(Cards, CardLayoutTest, ::testing::ValuesIn(card_cases()),
                         [](const auto& info) { return info.param.name.substr(0, 5); });

// ---- the scene runner ---------------------------------------------------------------

TEST(VehicleDistance, StandsThenSpeedsUpEvenlyThenHoldsItsSpeed) {
  // Before the delay is over the time passed in is negative, and the distance must stay at zero
  // instead of following the curve backwards.
  EXPECT_EQ(vehicle_distance(-100, 8000, 240), 0);
  EXPECT_EQ(vehicle_distance(0, 8000, 240), 0);
  EXPECT_NEAR(vehicle_distance(4000, 8000, 240), 240.0 * 4 * 4 / 16, 1e-9);  // a quarter of the way to the end of the ramp
  // Over an even ramp the average speed is half the top speed: 120 px a second for 8 seconds is
  // 960 px. Halfway through the ramp only a quarter of that, 240 px, has been covered.
  EXPECT_NEAR(vehicle_distance(8000, 8000, 240), 960, 1e-9);
  EXPECT_NEAR(vehicle_distance(9000, 8000, 240), 960 + 240, 1e-9);
  // A ramp of zero must not be divided by; one second at 240 gives 240 px.
  EXPECT_NEAR(vehicle_distance(1000, 0, 240), 240, 1e-9);  // no ramp: full speed at once
}

TEST_F(SceneTest, Cutscene1Timeline) {
  SceneRunner runner(game, *frontend->cursor);
  int done = 0;
  ASSERT_TRUE(runner.play("Cutscene 1", [&] { ++done; }));
  ASSERT_TRUE(runner.background());
  EXPECT_EQ(runner.background()->name, "Lake BG");
  EXPECT_EQ(game.sounds.current(), "general_level_music1");
  EXPECT_TRUE(runner.overlay().shown());
  // Five captives and two drivers. All of them name truck 1, so they all ride the boat.
  EXPECT_EQ(runner.rider_sprites().size(), 7u);
  ASSERT_EQ(runner.vehicles().size(), 1u);
  // A reference into the runner's own list. It is used only while the scene runs, because ending
  // the scene takes the scene down.
  const auto& boat = runner.vehicles()[0];
  EXPECT_EQ(boat.riders.size(), 7u);
  EXPECT_TRUE(boat.wheels.empty());
  EXPECT_EQ(runner.flyers().size(), 3u);
  EXPECT_FALSE(runner.flyers_started());

  // Riders wear their figures, mirrored drivers looping "riding", captives "cage".
  for (const auto& r : boat.riders) {
    auto s = std::dynamic_pointer_cast<Sprite>(r->fields.object("sprite"));
    ASSERT_TRUE(s) << r->name;
    const bool is_driver = r->fields.string("anim") == "riding";
    EXPECT_EQ(s->state(), is_driver ? "riding" : "cage");
    EXPECT_EQ(s->xScale < 0, is_driver) << r->name;
    // Figures are 100 units wide at scale 1, so a 48-px captive has scale 0.48 and a 64-px driver
    // -0.64, the sign being the mirroring.
    EXPECT_NEAR(std::abs(s->xScale) * 100, r->width, 1e-9);  // fitted into the placeholder
  }

  // Before 200 ms the boat stands; then it drives off with its riders.
  const double x0 = boat.body->x, rider0 = boat.riders[0]->x;
  // Five frames, or 166.67 ms, which is still inside the boat's 200 ms delay.
  engine.run_frames(frames_for(166));
  EXPECT_EQ(boat.body->x, x0);
  // Nine more frames bring the clock to 466.67 ms, one frame short of the 500 ms at which the
  // flyers start.
  engine.run_frames(frames_for(500 - 166) - 1);
  EXPECT_GT(boat.body->x, x0);
  EXPECT_NEAR(boat.riders[0]->x - boat.body->x, rider0 - x0, 1e-9);
  // The flyers wait until 500 ms, then all three start together.
  EXPECT_FALSE(runner.flyers_started());
  EXPECT_TRUE(npc_runtime(game).views.empty());
  engine.run_frames(1);
  EXPECT_TRUE(runner.flyers_started());
  EXPECT_EQ(npc_runtime(game).views.size(), 3u);
  // Read after the frame that starts the flyers, so that the distance below covers exactly the
  // three frames run next: 200 px a second for 100 ms is 20 px.
  const double fx0 = runner.flyers()[0]->view->x;
  engine.run_frames(3);
  // Far off screen they still move from the start.
  EXPECT_NEAR(runner.flyers()[0]->view->x - fx0, 200 * 3 * kFrameMs / 1000, 0.01);

  // The pan: still at 900 ms, one screen width (100 screen units) at 5900.
  run_to(runner, 900);
  EXPECT_EQ(runner.camera_x(), 0);
  run_to(runner, 3400);
  // It sets off gently: short of half way at half time.
  EXPECT_GT(runner.camera_x(), 100);
  // A pan at constant speed would be at exactly 480 here, since 3400 ms is the middle of 900 to
  // 5900.
  EXPECT_LT(runner.camera_x(), 480);
  run_to(runner, 5900);
  EXPECT_NEAR(runner.camera_x(), 960, 1e-6);
  EXPECT_NEAR(runner.background()->cameraPos.x, 960, 1e-6);
  // The boat's clock starts after its delay, so it has driven for 5700 ms and is still within its
  // 8000 ms ramp. Its position follows from the elapsed time alone, with no drift over 177 frames.
  EXPECT_NEAR(boat.body->x - x0, vehicle_distance(5900 - 200, 8000, SceneRunner::kVehicleTopSpeed), 1e-6);
  // Flapping holds the heroes in the sky.
  for (const auto& f : runner.flyers()) {
    EXPECT_GT(f->view->y, 0) << f->view->name;
    EXPECT_LT(f->view->y, 640) << f->view->name;
  }

  // Stops at frame 269, 8966.67 ms; the single frame run below reaches 9000 and ends the scene.
  run_to(runner, 8960);
  EXPECT_TRUE(runner.running());
  EXPECT_EQ(done, 0);
  engine.run_frames(1);
  EXPECT_EQ(runner.state(), SceneRunner::State::Ended);
  EXPECT_EQ(done, 1);
  // Ending must release the scene, the background, the overlay, the NPC views and the physics
  // bodies, or they would leak into whatever plays next.
  EXPECT_FALSE(runner.scene());
  EXPECT_FALSE(runner.background());
  EXPECT_FALSE(runner.overlay().shown());
  EXPECT_TRUE(npc_runtime(game).views.empty());
  EXPECT_EQ(game.physics.body_count(), 0u);
  engine.run_frames(5);
  // Skipping a scene that has already ended must do nothing: the callback has run and may have
  // started something else.
  runner.skip();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(runner.end_count(), 1);
}

TEST_F(SceneTest, Cutscene2TrucksSetOffOneByOneWithTurningWheels) {
  SceneRunner runner(game, *frontend->cursor);
  int collisions = 0;
  // Counts every collision in the shared physics world over the whole scene. It is added before
  // play so that contacts in the first frames are not missed.
  game.physics.listeners.add("collision", [&](Event&) {
    ++collisions;
    return false;
  });
  ASSERT_TRUE(runner.play("Cutscene 2"));
  ASSERT_EQ(runner.vehicles().size(), 2u);
  const auto* t1 = &runner.vehicles()[0];
  const auto* t2 = &runner.vehicles()[1];
  EXPECT_EQ(t1->id, "1");
  EXPECT_EQ(t2->id, "2");
  EXPECT_EQ(t1->wheels.size(), 3u);
  EXPECT_EQ(t1->riders.size(), 4u);
  EXPECT_EQ(t2->riders.size(), 3u);
  const double x1 = t1->body->x, x2 = t2->body->x;
  const double wheel_off = t2->wheels[0]->x - x2;

  // Thirty frames in, truck 2 has been moving since 300 ms while truck 1 still waits. This shows
  // that each vehicle keeps its own delay.
  run_to(runner, 1000);
  EXPECT_GT(t2->body->x, x2);
  EXPECT_EQ(t1->body->x, x1);  // still waiting for 1100
  EXPECT_EQ(t1->wheels[0]->rotation, 0);
  EXPECT_NE(t2->wheels[0]->rotation, 0);
  EXPECT_NEAR(t2->wheels[0]->x - t2->body->x, wheel_off, 1e-9);
  run_to(runner, 1300);
  EXPECT_GT(t1->body->x, x1);
  // A wheel of radius 24 turns by the distance over the radius.
  const double d = t1->distance;
  // The angle wraps at 360 degrees. A distance of 24 px turns the wheel by one radian, about 57.3
  // degrees, and a full turn takes about 150.8 px.
  EXPECT_NEAR(t1->wheels[0]->rotation, std::fmod(d / 24 * 180 / M_PI, 360), 1e-9);

  // Frame 299, at 9966.67 ms, is the last one before the scene's 10000 ms are up.
  run_to(runner, 9960);
  for (const auto& f : runner.flyers()) {
    EXPECT_GT(f->view->y, 0);
    EXPECT_LT(f->view->y, 640);
  }
  EXPECT_EQ(collisions, 0);  // the actors meet neither each other nor the bounds
  engine.run_frames(1);
  EXPECT_FALSE(runner.running());
}

TEST_F(SceneTest, Cutscene3StartsItsActorsAtOnceAndEndsShortOfThePan) {
  SceneRunner runner(game, *frontend->cursor);
  ASSERT_TRUE(runner.play("Cutscene 3"));
  EXPECT_EQ(game.sounds.current(), "sky_level_music");
  EXPECT_EQ(runner.background()->name, "Forest 2 BG");
  // With a delay of 0 the actors start inside play itself, before a single frame has run.
  EXPECT_TRUE(runner.flyers_started());
  EXPECT_EQ(npc_runtime(game).views.size(), 25u);
  EXPECT_TRUE(runner.vehicles().empty());
  const auto& flyers = runner.flyers();
  const double dragon0 = flyers[1]->view->x, chicken0 = flyers[20]->view->x;
  // Thirty frames are one second, so each flyer should have moved by its speed: 230 px right for
  // the dragon and 210 px left for the chicken.
  engine.run_frames(30);
  // x = start + speed_x * t from the first frame, the chickens far off screen included.
  EXPECT_NEAR(flyers[1]->view->x, dragon0 + 230, 0.01);
  EXPECT_NEAR(flyers[20]->view->x, chicken0 - 210, 0.01);

  run_to(runner, 3300);
  EXPECT_EQ(runner.camera_x(), 0);
  // Pan targets are given in hundredths of a screen width, so 400 is four screens of 960 px.
  EXPECT_DOUBLE_EQ(runner.pan_target(), 3840);
  run_to(runner, 7960);
  ASSERT_TRUE(runner.running());
  const double cam = runner.camera_x();
  // The pan would need until 8300 ms, 5000 after its start at 3300, but the scene lasts only 8000.
  // Here the clock stands at 7966.67.
  EXPECT_LT(cam, 3840);  // still moving when the scene ends
  EXPECT_GT(cam, 3200);
  // The camera has overtaken the swarm and shows the flock.
  int chickens_in_view = 0;
  for (const auto& f : flyers) {
    const double sx = f->view->x - cam;
    // A chicken adds one if it lies within the 960-px view. Anything with a hero number must
    // already be left of it.
    if (f->view->fields.string("hero").empty()) chickens_in_view += sx >= 0 && sx <= 960;
    else EXPECT_LT(sx, 0);
    EXPECT_GT(f->view->y, -100);
    EXPECT_LT(f->view->y, 740);
  }
  EXPECT_GE(chickens_in_view, 6);
  engine.run_frames(1);
  EXPECT_FALSE(runner.running());
  EXPECT_TRUE(npc_runtime(game).views.empty());
}

TEST_F(SceneTest, SkipEndsOnceWhateverTheTimelineHasReached) {
  struct Case {
    std::string scene;
    double at_ms;
    bool flyers_started;
  };
  // The three moments differ in kind: before the flyers start, in the middle of the pan, and
  // before any frame has run.
  for (const Case& c : {Case{"Cutscene 1", 100, false}, Case{"Cutscene 2", 4000, true}, Case{"Cutscene 3", 0, true}}) {
    SCOPED_TRACE(c.scene);
    SceneRunner runner(game, *frontend->cursor);
    int done = 0;
    ASSERT_TRUE(runner.play(c.scene, [&] { ++done; }));
    run_to(runner, c.at_ms);
    EXPECT_EQ(runner.flyers_started(), c.flyers_started);
    runner.skip();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(runner.scene());
    EXPECT_TRUE(npc_runtime(game).views.empty());
    runner.skip();
    // Runs for 12 seconds, longer than the longest scene, so a timer left over from the skipped
    // timeline would fire and be caught by the counts below.
    engine.run_frames(frames_for(12000));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(runner.end_count(), 1);
  }
}

TEST_F(SceneTest, WhatFollowsASceneMayStartTheNextOne) {
  SceneRunner runner(game, *frontend->cursor);
  int second_done = 0;
  // The second play is called from inside the first scene's end callback. The runner must have
  // finished clearing the first scene by then, or its cleanup would take down the new scene, its
  // overlay or the page setting.
  ASSERT_TRUE(runner.play("Cutscene 1", [&] { runner.play("Cutscene 2", [&] { ++second_done; }); }));
  runner.skip();
  ASSERT_TRUE(runner.running());
  EXPECT_EQ(runner.scene_name(), "Cutscene 2");
  EXPECT_TRUE(runner.overlay().shown());
  EXPECT_EQ(game.globals.Game_page, Page::Scene);
  runner.skip();
  EXPECT_EQ(second_done, 1);
  EXPECT_NE(game.globals.Game_page, Page::Scene);
}

TEST_F(SceneTest, SkipButtonByTouchAndByTheCursor) {
  frontend->install();
  game.startup();
  SceneRunner runner(game, *frontend->cursor);
  int done = 0;
  ASSERT_TRUE(runner.play("Cutscene 1", [&] { ++done; }));
  auto btn = runner.overlay().button();
  ASSERT_TRUE(btn);
  auto b = std::dynamic_pointer_cast<Button>(btn->view);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->label->fill.color, (Color{0, 0, 0, 1}));
  // The overlay is the cursor's screen, its button the target.
  auto& cursor = *frontend->cursor;
  // Checked first because back() on an empty stack is undefined.
  ASSERT_FALSE(cursor.stack().empty());
  EXPECT_EQ(cursor.stack().back().level, runner.overlay().layout());
  EXPECT_EQ(cursor.stack().back().target.view(), btn->view);

  // Held, it shows the grey picture and the scene goes on; the pan leaves it where it is.
  engine.touch("began", 912, 600);
  // Three seconds of holding, well into the pan, show that a press alone does not skip and that
  // the overlay does not move with the camera.
  engine.run_frames(frames_for(3000));
  EXPECT_TRUE(b->is_pressed);
  EXPECT_TRUE(runner.running());
  EXPECT_GT(runner.camera_x(), 0);
  EXPECT_EQ(btn->view->local_to_content(0, 0).x, 912);
  // The release itself ends the scene. No frame is run between it and the checks.
  engine.touch("ended", 912, 600);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(runner.running());
  EXPECT_TRUE(cursor.stack().empty());

  // The select key presses it too (the first key only shows the cursor).
  ASSERT_TRUE(runner.play("Cutscene 2", [&] { ++done; }));
  engine.key("buttonA", true);
  engine.key("buttonA", false);
  EXPECT_TRUE(runner.running());
  // This press acts on key down, with no release needed. The earlier press and release were used
  // up in showing the cursor.
  engine.key("buttonA", true);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(runner.running());
}

TEST_F(SceneTest, MissingSceneIsRefusedAndLeavesNothing) {
  SceneRunner runner(game, *frontend->cursor);
  std::string why;
  EXPECT_FALSE(runner.play("Cutscene 9", {}, &why));
  EXPECT_NE(why.find("Cutscene 9"), std::string::npos);
  // A refused scene leaves the runner idle, not ended, and the empty stage below shows that
  // nothing half built stays behind.
  EXPECT_EQ(runner.state(), SceneRunner::State::Idle);
  EXPECT_EQ(engine.stage.root()->children().size(), 0u);
}

// ---- the versus cards as the game fills them -------------------------------------------

TEST_F(SceneTest, VsCardShowsTheHeroAndTheBossForItsDuration) {
  // Only the adjective is saved for this hero, so the noun below must come from the hero's record.
  // The two checks together cover the saved word and the fallback.
  game.save.savedata["hero_data"]["17"] = {{"adjective", "Plucky"}};
  VsScreen cards(game.engine, game.save, game.sounds, game.art);
  int done = 0;
  ASSERT_TRUE(cards.show("Boss2 VS Screen", 17, [&] { ++done; }));
  EXPECT_EQ(game.sounds.current(), "sky_level_music");
  // Holding the layout here keeps it alive after the card has let go of it, so that its view can
  // still be asked whether it was removed.
  auto l = cards.layout();
  EXPECT_EQ(l->find_object("text_adjective")->view->text, "Plucky");  // the player's own word
  EXPECT_EQ(l->find_object("text_noun")->view->text, hero_record(17)->noun);
  ASSERT_TRUE(cards.hero_sprite());
  EXPECT_EQ(cards.hero_sprite()->entity(), "chicken");
  EXPECT_EQ(cards.hero_sprite()->parent(), l->find_object("hero_circle")->view);
  EXPECT_LE(cards.hero_sprite()->xScale * 100, 208);
  ASSERT_EQ(cards.boss_sprites().size(), 9u);
  EXPECT_EQ(cards.boss_sprites()[0]->entity(), "boss_snake");
  for (const auto& s : cards.boss_sprites()) EXPECT_LT(s->xScale, 0) << "faces the hero";
  EXPECT_EQ(cards.emitters().size(), 9u);
  EXPECT_EQ(cards.flames().size(), std::size_t(VsScreen::kFlamesUnderName));

  // Runs 89 of the card's 90 frames, so that the next one brings it to 3000 ms.
  engine.run_frames(frames_for(3000) - 1);
  EXPECT_TRUE(cards.shown());
  EXPECT_EQ(done, 0);
  engine.run_frames(1);
  EXPECT_FALSE(cards.shown());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(l->view->is_removed());
  engine.run_frames(100);
  EXPECT_EQ(done, 1);
}

// A red hero on the card's red half keeps its edge: a ring of light, its
// figure again in strokes only and posed with it, lies under it. Drawn with
// the ring and without, what the ring adds is light, and much of it lies out
// on the red beyond the white disc.
class VsCardDrawn : public DrawnFramesTest {
 protected:
  // Has its own engine and game because its base is the drawing fixture, not the scene one.
  VsCardDrawn() : engine(engine_options()), game(engine, no_save()) { engine.system.quiet = true; }
  Engine engine;
  Game game;
};

TEST_F(VsCardDrawn, ARedHeroIsRingedInLightOnTheRed) {
  game.save.savedata["hero_data"]["1"]["color"] = {{"r", 0.9}, {"g", 0.05}, {"b", 0.05}};
  VsScreen cards(game.engine, game.save, game.sounds, game.art);
  ASSERT_TRUE(cards.show("Boss1 VS Screen", 1));
  const auto hero = cards.hero_sprite(), ring = cards.hero_outline();
  ASSERT_TRUE(hero && ring);
  EXPECT_EQ(ring->entity(), hero->entity());
  EXPECT_EQ(ring->parent(), hero->parent());
  // Siblings are drawn in order, so a lower place lies beneath. Above the hero, the ring would
  // cover the figure it is meant to edge.
  EXPECT_LT(draw_place(*ring->parent(), ring.get()), draw_place(*ring->parent(), hero.get())) << "under the hero";
  // Lets the animation move on first. Compared at rest, a ring that does not follow the hero's
  // pose could still match.
  engine.run_frames(17);
  const auto def = game.art.Sprite_factory.entity(hero->entity());
  ASSERT_TRUE(def);
  for (const EntityPart& p : def->parts) {
    EXPECT_DOUBLE_EQ(ring->part_holder(p.name)->rotation, hero->part_holder(p.name)->rotation) << p.name;
    EXPECT_DOUBLE_EQ(ring->part_holder(p.name)->y, hero->part_holder(p.name)->y) << p.name;
  }

  const auto with = frame_pixels(engine, dir_ / "with.png");
  // No frame is run between the two pictures, so hiding the ring is the only change and every
  // differing pixel comes from it.
  ring->isVisible = false;
  const auto without = frame_pixels(engine, dir_ / "without.png");
  ASSERT_EQ(with.size(), std::size_t(960 * 640 * 4));
  ASSERT_EQ(without.size(), with.size());
  const DisplayObject& disc = *cards.layout()->find_object("hero_circle")->view;
  const Point c = disc.local_to_content(0, 0);
  int added = 0, light = 0, on_red = 0;
  for (std::size_t k = 0; k < with.size(); k += 4) {
    // Compares red, green and blue and leaves out the fourth byte, so a change in alpha alone does
    // not count as added.
    if (std::equal(&with[k], &with[k] + 3, &without[k])) continue;
    ++added;
    // Even the darkest channel must reach 200, which admits only near-white pixels; a bright red
    // would fail on its green.
    if (std::min({with[k], with[k + 1], with[k + 2]}) < 200) continue;
    ++light;
    // k counts bytes, four to a pixel: 7720 is pixel 1930, which is column 10 of row 2.
    const double x = double(k / 4 % 960), y = double(k / 4 / 960);
    // The 2-px margin keeps the disc's soft edge out. What lay beneath must have been clearly red:
    // with green at 40, red has to be above 140.
    if (std::hypot(x - c.x, y - c.y) > disc.width / 2 + 2 && without[k] > 2 * without[k + 1] + 60) ++on_red;
  }
  EXPECT_GT(added, 400);
  EXPECT_GT(light, added / 2) << "the ring is light";
  EXPECT_GT(on_red, 150) << "out on the red";
}

TEST_F(SceneTest, VsCardBossFiguresPerCard) {
  VsScreen cards(game.engine, game.save, game.sounds, game.art);
  ASSERT_TRUE(cards.show("Boss3 VS Screen", 6));
  ASSERT_EQ(cards.boss_sprites().size(), 2u);
  EXPECT_EQ(cards.boss_sprites()[0]->state(), "boss_idle");
  // This card's figures have no flip property, so they keep a positive scale, unlike the snake's.
  EXPECT_GT(cards.boss_sprites()[0]->xScale, 0);
  EXPECT_EQ(cards.boss_sprites()[1]->entity(), "copter");
  EXPECT_EQ(cards.layout()->find_object("text_adjective")->view->text, "Sleepy");
  EXPECT_TRUE(cards.emitters().empty());
  // Under lite graphics the bosses' emitters are left out.
  game.save.savedata["options"]["lite_graphics"] = true;
  ASSERT_TRUE(cards.show("Boss2 VS Screen", 6));
  EXPECT_TRUE(cards.emitters().empty());
  EXPECT_EQ(cards.boss_sprites().size(), 9u);
  ASSERT_TRUE(cards.show("Boss1 VS Screen", 6));
  ASSERT_EQ(cards.boss_sprites().size(), 1u);
  EXPECT_EQ(cards.boss_sprites()[0]->entity(), "boss_dragon");
  EXPECT_EQ(cards.boss_sprites()[0]->parent(), cards.layout()->find_object("dragon_circle")->view);
}

// ---- when the story plays ----------------------------------------------------------------

TEST(StoryPlan, ScenesOpenTheWorldsAndCardsGoWithTheBossLevels) {
  // Only the first level of a world has a scene. Levels 0 and 31 give an empty name instead of
  // failing.
  const std::vector<std::pair<int, std::string>> scenes{
      {1, "Cutscene 1"}, {2, ""}, {10, ""}, {11, "Cutscene 2"}, {12, ""}, {21, "Cutscene 3"}, {30, ""}, {31, ""}, {0, ""}};
  for (const auto& [level, scene] : scenes) EXPECT_EQ(story_scene_before_level(shipped_catalogue(), level), scene) << level;
  const std::vector<std::pair<std::string, std::string>> cards{{"Level12", "Boss1 VS Screen"},
                                                               {"Level24", "Boss2 VS Screen"},
                                                               {"Level30", "Boss3 VS Screen"},
                                                               {"Level1", ""},
                                                               {"Level13", ""}};
  for (const auto& [level, card] : cards) EXPECT_EQ(vs_screen_for_level(shipped_catalogue(), level), card) << level;
}

TEST_F(SceneTest, EachSceneOncePerSaveThenTheLevel) {
  int started = 0;
  Story story(game, *frontend->cursor);
  story.play_then(1, 17, [&] { ++started; });
  SceneRunner& scenes = story.scenes;
  EXPECT_TRUE(scenes.running());
  EXPECT_EQ(scenes.scene_name(), "Cutscene 1");
  EXPECT_EQ(game.globals.Game_page, Page::Scene);
  // A scene is not marked as seen while it is still running; the mark is there once it has ended,
  // and skipping counts as seeing it.
  EXPECT_FALSE(story_scene_seen(game.save, "Cutscene 1"));
  scenes.skip();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(story_scene_seen(game.save, "Cutscene 1"));
  EXPECT_NE(game.globals.Game_page, Page::Scene);
  // Seen: straight to the level, and other levels of the world never play it.
  story.play_then(1, 17, [&] { ++started; });
  story.play_then(2, 17, [&] { ++started; });
  // Both calls above start their level at once, with no frame run in between: the first because
  // its scene has been seen, the second because level 2 has none.
  EXPECT_EQ(started, 3);
  EXPECT_FALSE(scenes.running());
  EXPECT_FALSE(story_scene_seen(game.save, "Cutscene 2"));
}

TEST_F(SceneTest, BossLevelShowsItsCardFirst) {
  int started = 0;
  Story story(game, *frontend->cursor);
  // Level 24 opens no world, so the card comes up directly, with no scene before it.
  story.play_then(24, 3, [&] { ++started; });
  VsScreen& cards = story.cards;
  ASSERT_TRUE(cards.shown());
  EXPECT_EQ(cards.layout()->name, "Boss2 VS Screen");
  // The level starts only when the card's 90 frames are over, not when the card appears.
  engine.run_frames(frames_for(3000));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(cards.shown());
}

TEST(StoryPlan, SeenScenesLastInTheSaveFile) {
  // The process number keeps test runs at the same time out of each other's directory, and the
  // removal below clears anything left by an earlier run that had the same number.
  const fs::path dir = fs::temp_directory_path() / ("wb_scenes_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    // The first game lives only inside this block. By the time the second is built it has been
    // destroyed, so what the second knows must have come from the save directory.
    Engine engine(engine_options());
    engine.system.quiet = true;
    GameOptions o;
    o.save_dir = dir.string();
    Game game(engine, o);
    game.startup();
    mark_story_scene_seen(game.save, "Cutscene 2");
  }
  Engine engine(engine_options());
  engine.system.quiet = true;
  GameOptions o;
  o.save_dir = dir.string();
  Game game(engine, o);
  game.startup();
  EXPECT_TRUE(story_scene_seen(game.save, "Cutscene 2"));
  // The other scene must still be unseen, so that a save marking every scene would not pass.
  EXPECT_FALSE(story_scene_seen(game.save, "Cutscene 1"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wb
