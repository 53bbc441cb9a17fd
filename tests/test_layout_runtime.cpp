// The level-editor runtime: building layouts into display objects and
// bodies, the queries the game makes on them, and camera scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "engine/engine.h"
#include "engine/lines_per_kind.h"
#include "engine/physics.h"
#include "engine/sprite_sheet.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "layout/runtime.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

EngineOptions options_for(const std::string& data_dir) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = data_dir;
  return o;
}

class LayoutRuntime : public ::testing::Test {
 protected:
  explicit LayoutRuntime(const std::string& dir = WB_TEST_DATA) : engine(options_for(dir)) {
    engine.system.quiet = true;
  }
  std::shared_ptr<Layout> load(const std::string& name, LoadOptions opts = {}) {
    auto r = load_layout(engine, name, opts);
    EXPECT_TRUE(r) << r.error;
    return r.layout;
  }
  Engine engine;
};

class LevelTemplate : public LayoutRuntime {
 protected:
  LevelTemplate() : LayoutRuntime(WB_SOURCE_DIR) {}
};

// Every drawn leaf under `g`, with its content box.
void for_each_leaf(const DisplayRef& g, const std::function<void(const DisplayObject&)>& fn) {
  for (const auto& c : g->children()) {
    if (c->kind == Kind::Group)
      for_each_leaf(c, fn);
    else
      fn(*c);
  }
}

TEST_F(LevelTemplate, BuildsItsSevenLayersAndObjects) {
  auto L = load("Level Template");
  ASSERT_TRUE(L);
  EXPECT_EQ(L->name, "Level Template");
  std::vector<std::string> order;
  for (const auto& l : L->draw_order) order.push_back(l->name);
  EXPECT_EQ(order, (std::vector<std::string>{"NPCs", "Coins", "Triggers", "Trail", "Player", "Hud", "Boundries"}));
  // Layers draw in insertion order inside the layout's group.
  ASSERT_EQ(L->view->children().size(), 7u);
  EXPECT_EQ(L->view->children()[4], L->find_layer("Player")->view);
  EXPECT_EQ(L->canvasWidth, 5760);
  EXPECT_TRUE(L->parallaxInfinite);
  EXPECT_TRUE(L->properties.all().empty());

  auto hero = L->find_layer_object("Player", "Hero");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->view->kind, Kind::Ellipse);
  EXPECT_EQ(hero->view->cls, "Hero");
  EXPECT_EQ(hero->view->x, 221);
  EXPECT_EQ(hero->view->content_width(), 90);
  EXPECT_EQ(L->objects_with_class("Hero").size(), 4u);
  EXPECT_EQ(L->layer_objects_with_class("Hud", "Hero").size(), 0u);
  auto score = L->find_object("score");
  ASSERT_TRUE(score);
  EXPECT_EQ(score->view->kind, Kind::Text);
  EXPECT_EQ(score->view->text, "000000");
  EXPECT_EQ(score->view->fill.color, (Color{0, 0, 0, 1}));
  EXPECT_FALSE(L->find_layer_object("Hud", "Hero"));
  EXPECT_FALSE(L->find_object("nobody"));
  EXPECT_EQ(L->find_layer("Walls"), nullptr);
  auto floor = L->find_object("floor");
  ASSERT_TRUE(floor);
  EXPECT_FALSE(floor->view->isVisible);
  EXPECT_EQ(engine.stage.background, (Color{0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1}));
}

TEST_F(LevelTemplate, GivesItsObjectsTheRecordedBodies) {
  PhysicsWorld world(engine);
  LoadOptions opts;
  opts.physics = &world;
  auto L = load("Level Template", opts);
  ASSERT_TRUE(L);
  EXPECT_TRUE(L->warnings.empty());
  EXPECT_EQ(world.body_count(), 6u);  // the start object, three cages, floor and ceiling
  EXPECT_NEAR(world.gravity().y, 9.80000019073486, 1e-6);
  struct Seen {
    std::uint16_t category;
    bool sensor;
    BodyType type;
  };
  std::map<std::string, Seen> seen;
  world.for_each_body([&](const DisplayRef& o, const Aabb&, bool sensor, std::uint16_t cat) {
    seen[o->name] = {cat, sensor, PhysicsWorld::body_of(*o)->type()};
  });
  EXPECT_EQ(seen["Hero"].category, category_hero);
  EXPECT_EQ(seen["Hero"].type, BodyType::Dynamic);
  EXPECT_FALSE(seen["Hero"].sensor);
  for (const char* cage : {"rescue 1", "circle_34", "circle_35"}) {
    EXPECT_EQ(seen[cage].category, category_pickup) << cage;
    EXPECT_TRUE(seen[cage].sensor) << cage;
    EXPECT_EQ(seen[cage].type, BodyType::Kinematic) << cage;
  }
  EXPECT_EQ(seen["floor"].category, category_sensor);
  EXPECT_EQ(seen["ceiling"].type, BodyType::Static);
  EXPECT_EQ(seen.count("score"), 0u);

  // Removing the layout frees its bodies.
  L->remove();
  world.step();
  EXPECT_EQ(world.body_count(), 0u);
}

// The contact rules and the NPC registration switch on the class parsed
// when the object was built; a view that kept only the word would be taken
// for a class without rules (a coin would kill).
TEST_F(LevelTemplate, EveryObjectCarriesTheClassItsWordNames) {
  auto L = load("LevelT");
  ASSERT_TRUE(L);
  std::set<ObjectClass> seen;
  for (const auto& l : L->draw_order)
    for (const auto& o : l->objects) {
      EXPECT_EQ(object_class(*o->view), parse_object_class(o->record->cls)) << o->view->name;
      EXPECT_EQ(o->view->cls, o->record->cls) << o->view->name;  // the layout's word stays
      seen.insert(object_class(*o->view));
    }
  for (ObjectClass c : {ObjectClass::Hero, ObjectClass::Coin, ObjectClass::NPC, ObjectClass::Binder,
                        ObjectClass::Trigger, ObjectClass::Ceiling, ObjectClass::Floor})
    EXPECT_TRUE(seen.count(c)) << to_string(c);
}

TEST(ObjectClassWords, OnlyTheExactWordNamesAClass) {
  const std::vector<std::pair<std::string, ObjectClass>> cases{
      {"Hero", ObjectClass::Hero},         {"Coin", ObjectClass::Coin},
      {"CoinGenerator", ObjectClass::CoinGenerator}, {"NPC", ObjectClass::NPC},
      {"binder", ObjectClass::Binder},     {"Trigger", ObjectClass::Trigger},
      {"ceiling", ObjectClass::Ceiling},   {"floor", ObjectClass::Floor},
      {"powerup", ObjectClass::Powerup},   {"ball", ObjectClass::Ball},
      {"star castle", ObjectClass::StarCastle}, {"button", ObjectClass::Button},
      // Classes of the layouts' own, near misses and hostile text.
      {"", ObjectClass::Other},            {"key", ObjectClass::Other},
      {"npc", ObjectClass::Other},         {"Coin ", ObjectClass::Other},
      {"star_castle", ObjectClass::Other}, {std::string("NPC\0", 4), ObjectClass::Other},
  };
  for (const auto& [word, want] : cases) {
    EXPECT_EQ(parse_object_class(word), want) << '"' << word << '"';
    if (want != ObjectClass::Other) {
      EXPECT_EQ(to_string(want), word);
    }
  }
  // Setting a class by code writes the word with it, and back.
  DisplayObject o(Kind::Group);
  set_object_class(o, ObjectClass::StarCastle);
  EXPECT_EQ(o.cls, "star castle");
  EXPECT_EQ(object_class(o), ObjectClass::StarCastle);
  set_object_class(o, "floor");
  EXPECT_EQ(object_class(o), ObjectClass::Floor);
  set_object_class(o, "dark");
  EXPECT_EQ(o.cls, "dark");
  EXPECT_EQ(object_class(o), ObjectClass::Other);
}

TEST_F(LayoutRuntime, BuildsEachObjectAsItsRecordSays) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);

  // A sheet-frame coin with sequences animates from its "normal" sequence.
  auto coin = L->find_object("img_20");
  ASSERT_TRUE(coin);
  auto* sprite = dynamic_cast<SequenceSprite*>(coin->view.get());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sequence(), "normal");
  EXPECT_TRUE(sprite->is_playing());
  EXPECT_EQ(coin->view->content_width(), 48);
  EXPECT_EQ(coin->view->cls, "Coin");

  // Mirrored at 0.65 of the asset's width; the width field is unsigned.
  auto bush = L->find_object("img_12");
  ASSERT_TRUE(bush);
  EXPECT_LT(bush->view->xScale, 0);
  EXPECT_GT(bush->view->yScale, 0);
  EXPECT_NEAR(bush->view->content_width(), 426 * 0.65, 1e-9);
  EXPECT_NEAR(bush->record->width, 276.9, 1e-9);
  double x0, y0, x1, y1;
  ASSERT_TRUE(bush->view->content_bounds(x0, y0, x1, y1));
  EXPECT_NEAR(x1 - x0, 276.9, 1e-6);

  // Asset editor defaults do not land on objects; the object's own do.
  EXPECT_EQ(L->find_object("img_7")->view->fields.string("ai"), "bind");
  EXPECT_FALSE(L->find_object("img_8")->view->fields.has("ai"));

  // Custom properties stay strings; the last assignment stands.
  const DisplayObject& binder = *L->find_object("rect_5")->view;
  EXPECT_EQ(binder.fields.string("hover_offset"), "-0");
  EXPECT_EQ(prop_number(binder, "hover_offset"), std::optional<double>(0));
  EXPECT_EQ(prop_number(binder, "hover_pct"), std::optional<double>(0.15));
  EXPECT_EQ(binder.fields.string("hover_speed"), "30");
  EXPECT_EQ(binder.rotation, -25);
  EXPECT_EQ(binder.fields.all().size(), 4u);  // nothing else of the layout lands on a view

  // A polygon keeps its outline at the canvas points it was drawn at.
  const DisplayObject& poly = *L->find_object("poly_3")->view;
  ASSERT_EQ(poly.points().size(), 3u);
  Point p = poly.local_to_content(poly.points()[2].x, poly.points()[2].y);
  EXPECT_NEAR(p.x, 2050, 1e-9);
  EXPECT_NEAR(p.y, 300, 1e-9);

  // Level properties, last assignment standing.
  EXPECT_EQ(L->properties.string("star1"), "9000");
  LevelProps lp = read_level_props(*L);
  EXPECT_EQ(lp.background, "Tropics BG");
  EXPECT_EQ(lp.default_level_speed, std::optional<double>(260));
  EXPECT_FALSE(lp.gravity_reverse);
}

TEST_F(LayoutRuntime, BuildsEmptyLayersAndScrollsThem) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);
  Layer* pu = L->find_layer("Powerups");
  ASSERT_NE(pu, nullptr);
  EXPECT_TRUE(pu->objects.empty());
  EXPECT_EQ(pu->view->parent(), L->view);
  L->move_layout(30, 5);
  EXPECT_EQ(pu->offset.x, 30);
  EXPECT_EQ(pu->view->y, -5);
}

TEST_F(LayoutRuntime, MovesEachLayerBySpeedTimesTheCameraMove) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);
  struct Case {
    const char* layer;
    double ox, oy;
  } cases[] = {{"Coins", 100, 10}, {"far", 50, 0}, {"Hud", 0, 0}, {"Boundries", 200, 10}};
  L->move_layout(60, 4);
  L->move_layout(40, 6);
  EXPECT_EQ(L->cameraPos.x, 100);
  EXPECT_EQ(L->cameraPos.y, 10);
  for (const auto& c : cases) {
    Layer* l = L->find_layer(c.layer);
    ASSERT_NE(l, nullptr) << c.layer;
    EXPECT_DOUBLE_EQ(l->offset.x, c.ox) << c.layer;
    EXPECT_DOUBLE_EQ(l->offset.y, c.oy) << c.layer;
    EXPECT_DOUBLE_EQ(l->view->y, -c.oy) << c.layer;
    if (!l->repeated) {
      EXPECT_DOUBLE_EQ(l->view->x, -c.ox) << c.layer;
    }
  }
  // A child placed at (s + offset.x, t + offset.y) shows at screen point (s, t).
  Layer* coins = L->find_layer("Coins");
  auto dot = engine.stage.new_rect(coins->view, 10 + coins->offset.x, 20 + coins->offset.y, 2, 2);
  Point shown = dot->local_to_content(0, 0);
  EXPECT_NEAR(shown.x, 10, 1e-9);
  EXPECT_NEAR(shown.y, 20, 1e-9);
  // A layer's speed can change mid-run (the bosses stop a layer): it then holds still.
  coins->speed = {0, 0};
  L->move_layout(500, 0);
  EXPECT_DOUBLE_EQ(coins->offset.x, 100);
}

TEST_F(LayoutRuntime, ARepeatedLayerCoversTheScreenAtEveryCameraPosition) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);
  Layer* b = L->find_layer("Boundries");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->repeat_width, 1920);
  EXPECT_EQ(b->view->fields.number("repeat_width"), 1920);
  const double W = engine.stage.content_width;
  double moved = 0;
  for (double step : {0.0, 123.0, 836.5, 959.0, 1.0, 2000.25, 47000.0, 1e6, -3000.0}) {
    L->move_layout(step, 0);
    moved += step;
    // Gather the screen spans of the ground pictures and check they leave no gap.
    std::vector<std::pair<double, double>> spans;
    for_each_leaf(b->view, [&](const DisplayObject& o) {
      if (o.kind != Kind::Image) return;
      double x0, y0, x1, y1;
      if (o.content_bounds(x0, y0, x1, y1)) spans.push_back({x0, x1});
    });
    std::sort(spans.begin(), spans.end());
    double covered = 0;
    for (auto [a, z] : spans) {
      if (a > covered + 1e-6) break;
      covered = std::max(covered, z);
    }
    EXPECT_GE(covered, W) << "camera at " << moved;
    EXPECT_LE(spans.front().first, 0.0) << "camera at " << moved;
  }
}

// The floor of a repeated layer holds a falling body wherever the camera stands,
// including where only a tile copy of the floor shows.
TEST_F(LayoutRuntime, ARepeatedLayersBodiesTileWithIt) {
  PhysicsWorld world(engine);
  LoadOptions opts;
  opts.physics = &world;
  auto L = load("Mini Level", opts);
  ASSERT_TRUE(L);
  world.set_gravity(0, 9.8);
  L->move_layout(750, 0);  // Boundries (speed 2) scrolled 1500 of its 1920 period
  Layer* b = L->find_layer("Boundries");
  ASSERT_DOUBLE_EQ(b->view->x, -1500);
  double x0, y0, x1, y1;
  ASSERT_TRUE(L->find_object("rect_27")->view->content_bounds(x0, y0, x1, y1));
  ASSERT_LT(x1, 700);  // the original floor tiles end left of the drop point

  auto ball = engine.stage.new_circle(engine.stage.root(), 700, 560, 16);
  BodyDef def;
  def.type = BodyType::Dynamic;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = 16;
  def.fixtures.push_back(f);
  ASSERT_TRUE(world.add_body(ball, def).ok());
  engine.run_frames(90);
  EXPECT_GT(ball->y, 600);
  EXPECT_LT(ball->y, 640);
}

TEST_F(LayoutRuntime, TwoLoadsAreIndependent) {
  auto a = load("Mini Level");
  auto b = load("Mini Level");
  ASSERT_TRUE(a && b);
  auto coin_a = a->find_object("img_20"), coin_b = b->find_object("img_20");
  ASSERT_TRUE(coin_a && coin_b);
  EXPECT_NE(coin_a->view, coin_b->view);
  coin_a->view->fields.set("taken", true);
  a->fields.set("level_speed", 300.0);
  EXPECT_FALSE(coin_b->view->fields.has("taken"));
  EXPECT_FALSE(b->fields.has("level_speed"));
  a->move_layout(100, 0);
  EXPECT_EQ(b->cameraPos.x, 0);

  a->remove();
  EXPECT_TRUE(a->is_removed());
  EXPECT_TRUE(coin_a->view->is_removed());
  EXPECT_FALSE(a->find_object("img_20"));
  EXPECT_FALSE(coin_b->view->is_removed());
  EXPECT_EQ(b->find_object("img_20"), coin_b);
  EXPECT_EQ(b->find_layer("Coins")->objects.size(), 3u);
  EXPECT_EQ(b->view->parent(), engine.stage.root());
}

TEST_F(LayoutRuntime, DeletesOneObjectFromItsLayout) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);
  auto coin = L->find_object("img_21");
  ASSERT_TRUE(coin);
  delete_object(coin);
  EXPECT_TRUE(coin->view->is_removed());
  EXPECT_FALSE(L->find_object("img_21"));
  EXPECT_EQ(L->objects_with_class("Coin").size(), 2u);
  delete_object(coin);  // twice is harmless
}

TEST_F(LayoutRuntime, ButtonsCallTheWrapperHandlers) {
  auto L = load("Plain Screen");
  ASSERT_TRUE(L);
  EXPECT_FALSE(L->parallaxEnabled);
  EXPECT_EQ(engine.stage.background, (Color{0, 0, 0, 1}));
  auto btn = L->find_object("btn_play");
  ASSERT_TRUE(btn);
  ASSERT_TRUE(btn->button_label);
  EXPECT_EQ(btn->button_label->text, "Play");
  auto* b = dynamic_cast<Button*>(btn->view.get());
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->normal && b->pressed);
  EXPECT_EQ(b->normal->fill.type, Paint::Type::Image);
  EXPECT_NE(b->pressed->fill.image, b->normal->fill.image);
  EXPECT_EQ(L->objects_with_class("button").size(), 1u);

  std::vector<std::string> phases;
  int released = 0;
  btn->on_button_event = [&](Event& e) {
    phases.push_back(e.phase);
    return true;
  };
  btn->on_button_release = [&](Event&) {
    ++released;
    return true;
  };
  Event e;
  e.phase = "ended";
  e.target = btn->view;
  ASSERT_TRUE(b->onEvent && b->onRelease);
  EXPECT_TRUE(b->onEvent(e));
  EXPECT_TRUE(b->onRelease(e));
  EXPECT_EQ(phases, std::vector<std::string>{"ended"});
  EXPECT_EQ(released, 1);

  // A press on the screen reaches the handler through the button itself.
  engine.touch("began", b->x, b->y);
  engine.touch("ended", b->x, b->y);
  EXPECT_GE(phases.size(), 2u);
}

TEST_F(LayoutRuntime, EveryBuildAppliesGravityUnlessTheGameKeepsItsOwn) {
  PhysicsWorld world(engine);
  LoadOptions opts;
  opts.physics = &world;
  auto level = load("Mini Level", opts);  // a low-gravity level
  EXPECT_NEAR(world.gravity().y, 0.980000019073486, 1e-6);
  LoadOptions keep = opts;
  keep.apply_gravity = false;
  auto hud = load("Plain Screen", keep);
  EXPECT_NEAR(world.gravity().y, 0.980000019073486, 1e-6);
  auto screen = load("Plain Screen", opts);
  EXPECT_NEAR(world.gravity().y, 9.80000019073486, 1e-6);
}

TEST_F(LayoutRuntime, RefusesMissingBadAndUnsafeNamesWithoutBuilding) {
  struct Case {
    std::string name, error;
  } cases[] = {
      {"Nope", "levels/Nope.json: no such layout"},
      {"../levels/Mini Level", "layout name \"../levels/Mini Level\" is not a plain name inside levels/"},
      {"/etc/passwd", "layout name \"/etc/passwd\" is not a plain name inside levels/"},
      {"", "layout name \"\" is not a plain name inside levels/"},
      {"bad missing alpha", "levels/bad missing alpha.json: layers[1].objects[3] (\"img_12\"): missing \"alpha\""},
      {"bad json", "levels/bad json.json: unreadable JSON: parse error at line 1, column 63: syntax error while "
                   "parsing array - unexpected end of input; expected ']'"},
  };
  const std::size_t before = engine.stage.root()->children().size();
  for (const auto& c : cases) {
    auto r = load_layout(engine, c.name);
    EXPECT_FALSE(r) << c.name;
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(engine.system.log_lines().back(), c.error);
  }
  EXPECT_EQ(engine.stage.root()->children().size(), before);
}

// A layout whose bodies the physics world refuses by the hundred (a
// rectangle too small to hold, which the reader takes; a polygon of more
// corners than a fixture holds, each of its own count, as a record made by
// hand can be) logs a few of them and how many more, from the layout and
// from the world alike: once a line each, twice over. What differs from one
// refusal to the next (the count) makes no kind of its own. The layout still
// keeps every warning.
TEST_F(LayoutRuntime, ManyRefusedBodiesLogAFewAndHowManyMore) {
  struct Case {
    const char* what;
    std::function<void(layout::ObjectRecord&, int)> spoil;
    const char* kind;  // the world's kind of refusal
  };
  const Case cases[] = {
      {"tiny rectangles",
       [](layout::ObjectRecord& o, int) { o.width = o.height = 0.05; },
       "fixtures refused for zero size"},
      {"polygons of 9 corners and more",
       [](layout::ObjectRecord& o, int i) {
         layout::ShapeRecord& s = o.physics.shapes.front();
         s.bodyShape = "Polygon";
         s.shape.clear();
         const int n = 9 + i;
         for (int k = 0; k < n; ++k) {
           s.shape.push_back(40 * std::cos(2 * M_PI * k / n));
           s.shape.push_back(40 * std::sin(2 * M_PI * k / n));
         }
       },
       "fixtures refused for a polygon needs 3 to 8 vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world(engine);
    auto mini = load("Mini Level");
    ASSERT_TRUE(mini);
    auto file = std::make_shared<layout::LayoutFile>(*mini->file);
    auto& bounds = *std::find_if(file->layers.begin(), file->layers.end(),
                                 [](const layout::LayerFile& l) { return l.name == "Boundries"; });
    const layout::ObjectRecord wall = bounds.objects.front();
    ASSERT_TRUE(wall.physics.isEnabled);
    ASSERT_EQ(wall.physics.shapes.size(), 1u);
    constexpr int kBad = 300;
    for (int i = 0; i < kBad; ++i) {
      layout::ObjectRecord o = wall;
      o.name = "bad_" + std::to_string(i);
      c.spoil(o, i);
      bounds.objects.push_back(o);
    }
    const std::size_t before = engine.system.log_lines().size();
    LoadOptions opts;
    opts.physics = &world;
    auto built = build_layout(engine, file, opts);
    ASSERT_TRUE(built);
    world.step();  // the world says how many more at its next step
    const std::vector<std::string> lines(engine.system.log_lines().begin() + before, engine.system.log_lines().end());
    std::size_t bytes = 0, layout_lines = 0, physics_lines = 0;
    for (const auto& l : lines) {
      bytes += l.size();
      layout_lines += l.rfind("layout ", 0) == 0;
      physics_lines += l.rfind("physics: ", 0) == 0;
    }
    EXPECT_EQ(layout_lines, LinesPerKind::kShown + 1);
    EXPECT_EQ(physics_lines, LinesPerKind::kShown + 1);
    EXPECT_LT(bytes, 2000u);
    const std::string more = std::to_string(kBad - LinesPerKind::kShown) + " more ";
    EXPECT_EQ(lines.back(), "physics: " + more + c.kind + ", not listed one by one");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "layout Mini Level: " + more + "parts of bodies the physics world refused, not listed one by one"),
              lines.end());
    EXPECT_EQ(built.layout->warnings.size(), std::size_t(kBad));
  }
}

TEST_F(LayoutRuntime, CameraBoundsLimitTheCamera) {
  auto L = load("Mini Level");
  ASSERT_TRUE(L);
  EXPECT_FALSE(L->camera_bounds());  // an infinite layout runs on past its canvas
  L->set_camera_bounds(CameraBounds{0, 0, 500, 0});
  L->move_layout(800, 30);
  EXPECT_EQ(L->cameraPos.x, 500);
  EXPECT_EQ(L->cameraPos.y, 0);
  EXPECT_EQ(L->find_layer("far")->offset.x, 250);
  L->set_camera_bounds(std::nullopt);
  L->move_layout(800, 0);
  EXPECT_EQ(L->cameraPos.x, 1300);

  // A layout that is not infinite stops at its canvas's end until the limits are cleared.
  auto file = std::make_shared<layout::LayoutFile>(*L->file);
  file->parallaxInfinite = false;
  auto finite = build_layout(engine, file);
  ASSERT_TRUE(finite);
  finite.layout->move_layout(40000, 7);
  EXPECT_EQ(finite.layout->cameraPos.x, 30000 - engine.stage.content_width);
  EXPECT_EQ(finite.layout->cameraPos.y, 7);
  finite.layout->set_camera_bounds(std::nullopt);
  finite.layout->move_layout(100, 0);
  EXPECT_EQ(finite.layout->cameraPos.x, 30000 - engine.stage.content_width + 100);
}

TEST_F(LayoutRuntime, StreamsOnTheNextFrameAndTweensRunTimeFields) {
  std::shared_ptr<Layout> got;
  stream_layout(engine, "Mini Level", [&](LoadResult r) { got = r.layout; });
  EXPECT_FALSE(got);
  engine.run_frames(2);
  ASSERT_TRUE(got);
  init_layout(*got);
  EXPECT_TRUE(got->initialized());

  got->fields.set("level_speed", 0.0);
  TweenParams p;
  p.to["level_speed"] = 400;
  p.time = 100;
  engine.tweens.to(got, p);
  engine.run_frames(10);
  EXPECT_DOUBLE_EQ(got->fields.number("level_speed"), 400);
}

TEST(LevelContract, CategoriesMeetAsTheLevelsExpect) {
  struct Case {
    std::uint16_t ca, ma, cb, mb;
    bool meet;
  } cases[] = {
      {category_hero, mask::hero, category_pickup, mask::coin, true},             // coin by the solid fixture
      {category_sensor, mask::pickup_ring, category_pickup, mask::coin, true},    // coin by the ring
      {category_sensor, mask::pickup_ring, category_pickup, 1, false},            // a cage is not met by the ring
      {category_hero, mask::hero_invincible, category_hazard, 1, false},          // invincible passes hazards
      {category_hero, mask::hero_invincible, category_sensor, 1, true},           // but still meets the bounds
      {category_hazard, mask::ball, category_sensor, 3, true},                    // a ball bounces off mask-3 floors
      {category_hazard, 3, category_sensor, 1, false},                            // asteroids pass mask-1 floors
  };
  for (const auto& c : cases) EXPECT_EQ(fixtures_meet(c.ca, c.ma, c.cb, c.mb), c.meet);
  EXPECT_EQ(mask::hero, 14);
  EXPECT_EQ(kPlayableLayers.back().name, std::string("Boundries"));
}

}  // namespace
}  // namespace wb
