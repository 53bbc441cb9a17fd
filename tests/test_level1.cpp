// Level 1, the first playable level, as the game loads it: its layers and
// their scrolling, the level properties, the finish, the bounds, the nineteen
// pipe gates and the binder each pipe follows, the chickens, the coins, the
// cages and the save point, and which bodies meet the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"

namespace wb {
namespace {

EngineOptions source_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;  // the shipped levels/ and images/
  return o;
}

struct GateRow {
  int gate;
  double bx, by, rotation, scale;
  double ux, uy, lx, ly;
  int gap;                   // lower y - upper y - the pipes' 512
  const char* hover_offset;  // "" on standing gates
};

// Gates by x, as placed.
const GateRow kGates[] = {
    {1, 1616, 288, 10, 1, 1616, -96, 1616, 688, 272, ""},
    {2, 1968, 256, -4, 1, 1968, -128, 1968, 656, 272, ""},
    {3, 2320, 240, 5, 4, 2320, -144, 2320, 640, 272, ""},
    {4, 2656, 320, 5, 4, 2656, -48, 2656, 688, 224, ""},
    {5, 2960, 256, -8, 4, 2960, -112, 2960, 624, 224, ""},
    {6, 3216, 208, 2, 4, 3232, -160, 3232, 608, 256, ""},
    {7, 3552, 288, 6, 4, 3552, -80, 3552, 656, 224, ""},
    {8, 3872, 352, 10, 4, 3872, -16, 3872, 720, 224, ""},
    {9, 6896, 322, -3, 4, 6906, -64, 6914, 738, 290, "5"},
    {10, 7370, 304, -3, 4, 7374, -106, 7388, 702, 296, "3"},
    {11, 7796, 310, 1, 4, 7798, -98, 7812, 710, 296, "3"},
    {12, 8692, 290, 7, 4, 8692, -94, 8692, 690, 272, ""},
    {13, 10032, 240, 10, 4, 10032, -144, 10032, 640, 272, ""},
    {14, 10464, 368, 3, 4, 10464, -16, 10464, 768, 272, ""},
    {15, 10972, 314, -2, 4, 10972, -38, 10972, 682, 208, ""},
    {16, 11360, 224, 1, 4, 11360, -128, 11360, 592, 208, ""},
    {17, 11808, 208, -10, 4, 11808, -144, 11808, 576, 208, ""},
    {18, 12160, 304, 20, 4, 12160, -96, 12160, 704, 288, ""},
    {19, 12560, 308, -20, 4, 12560, -96, 12560, 704, 288, ""},
};

struct ChickenRow {
  int enemy;
  double x, y, size, radius;
  const char* speed_x;
  const char* points;
  const char* ag;
};

const ChickenRow kChickens[] = {
    {1, 4912, 400, 96, 48, "-200", "200", "3"},   {2, 5040, 368, 96, 48, "-200", "200", "3"},
    {3, 5168, 336, 96, 48, "-200", "200", "3"},   {4, 5296, 304, 96, 48, "-200", "200", "3"},
    {5, 13608, 546, 96, 48, "-100", "200", "4"},  {6, 13750, 520, 96, 48, "-100", "200", "4"},
    {7, 13886, 484, 96, 48, "-100", "200", "4"},  {8, 14094, 442, 96, 48, "-100", "200", "4"},
    {9, 14352, 462, 308, 154, "-100", "600", "4"},
};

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
  static std::vector<ObjectRef> with_asset(const Layout& L, const char* layer_name, const std::string& asset) {
    std::vector<ObjectRef> out;
    for (const auto& o : layer(L, layer_name))
      if (o->record->assetName == asset) out.push_back(o);
    return out;
  }
  // The gate whose binder stands at this x (0 when none does).
  static int gate_at(double bx) {
    for (const auto& g : kGates)
      if (g.bx == bx) return g.gate;
    return 0;
  }
  static int enemy_at(double x) {
    for (const auto& c : kChickens)
      if (c.x == x) return c.enemy;
    return 0;
  }

  Engine engine;
};

// ---- frame -------------------------------------------------------------------

TEST_F(Level1, HasTheTenPlayableLayersWithTheirSpeedsAndObjectCounts) {
  auto L = load();
  ASSERT_TRUE(L);
  const std::size_t counts[] = {1, 69, 4, 1, 75, 0, 0, 0, 0, 6};
  ASSERT_EQ(L->draw_order.size(), kPlayableLayers.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < kPlayableLayers.size(); ++i) {
    const LayerSpec& want = kPlayableLayers[i];
    const Layer& got = *L->draw_order[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.speed.x, want.speed_x);
    EXPECT_EQ(got.speed.y, want.speed_y);
    EXPECT_EQ(got.repeated, want.repeated);
    EXPECT_EQ(got.cullingMethod, 0);
    EXPECT_EQ(got.objects.size(), counts[i]);
    total += got.objects.size();
  }
  EXPECT_EQ(total, 156u);
}

TEST_F(Level1, CarriesExactlyItsFourLevelPropertiesAndTheEngineDefaults) {
  auto L = load();
  ASSERT_TRUE(L);
  EXPECT_EQ(L->name, "Level1");
  EXPECT_EQ(L->canvasWidth, 30000);
  EXPECT_EQ(L->canvasHeight, 640);
  EXPECT_TRUE(L->parallaxEnabled);
  EXPECT_TRUE(L->parallaxInfinite);
  EXPECT_EQ(L->parallaxDamping, 1);
  const layout::Assignments want = {
      {"star1", "8000"}, {"star2", "16000"}, {"star3", "29000"}, {"background", "Tropics BG"}};
  EXPECT_EQ(L->file->properties, want);  // in this order, nothing else

  const LevelProps p = read_level_props(*L);
  EXPECT_EQ(p.star1, 8000);
  EXPECT_EQ(p.star2, 16000);
  EXPECT_EQ(p.star3, 29000);
  EXPECT_EQ(p.background, "Tropics BG");
  EXPECT_FALSE(p.darkness || p.laser || p.atari || p.gravity_reverse);
  EXPECT_FALSE(p.restrict_x_pct || p.default_level_speed);
  EXPECT_TRUE(p.reverse_level.empty());

  const auto& e = L->file->engine;
  EXPECT_EQ(e.backgroundColor.r, 0.4117647058823529);
  EXPECT_EQ(e.gravity.y, 9.80000019073486);
  EXPECT_EQ(e.positionIterations, 8);
  EXPECT_EQ(e.velocityIterations, 3);
  EXPECT_EQ(e.drawMode, "normal");
  EXPECT_FALSE(e.wireframe);
}

TEST_F(Level1, AssetTableHoldsTheCoinSheetAndSevenPictures) {
  auto L = load();
  ASSERT_TRUE(L);
  const auto& a = L->assets();
  ASSERT_EQ(a.spriteSheetData.size(), 1u);
  const layout::SheetData* sheet = a.sheet("coin_xml");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->sheetContentWidth, 144);
  EXPECT_EQ(sheet->sheetContentHeight, 47);
  const int widths[] = {40, 34, 26, 6, 26, 34};  // the coin turning about its upright
  ASSERT_EQ(sheet->rects.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sheet->rects[i].width, widths[i]) << "frame " << i + 1;
  EXPECT_EQ(sheet->rects[5].x, sheet->rects[1].x);  // frame 6 repeats frame 2

  struct Row {
    const char* key;
    const char* file;
    const char* cls;
    double w, h;
    bool body;
    const char* ai;
  };
  const Row rows[] = {
      {"star_png", "star.png", "", 26, 24, false, ""},
      {"coin1.png", "coin_sheet.png", "Coin", 40, 41, true, ""},
      {"ground_green_png", "ground_green.png", "", 960, 92, false, ""},
      {"pipe_d_png", "pipe_d.png", "NPC", 32, 128, true, "bind"},
      {"pipe_u_png", "pipe_u.png", "NPC", 32, 128, true, "bind"},
      {"pole_png", "pole.png", "", 16, 8, false, ""},
      {"pole_top_png", "pole_top.png", "", 48, 48, false, ""},
  };
  ASSERT_EQ(a.records.size(), std::size(rows));
  std::set<std::string> used;
  for (const auto& layer : L->draw_order)
    for (const auto& o : layer->objects)
      if (!o->record->assetName.empty()) used.insert(o->record->assetName);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.key);
    const layout::AssetRecord& rec = a.records[i];
    EXPECT_EQ(rec.name, r.key);
    EXPECT_EQ(rec.file, r.file);
    EXPECT_EQ(rec.cls, r.cls);
    EXPECT_EQ(rec.width, r.w);
    EXPECT_EQ(rec.height, r.h);
    EXPECT_EQ(rec.physics.isEnabled, r.body);
    const layout::Assignments ai = *r.ai ? layout::Assignments{{"ai", r.ai}} : layout::Assignments{};
    EXPECT_EQ(rec.custom, ai);
    // Every picture the level names is shipped; only the star goes unused.
    EXPECT_TRUE(std::ifstream(std::string(WB_SOURCE_DIR) + "/images/" + r.file).good());
    EXPECT_EQ(used.count(r.key), std::string(r.key) == "star_png" ? 0u : 1u);
  }
  const layout::AssetRecord* coin = a.find("coin1.png");
  ASSERT_TRUE(coin);
  ASSERT_EQ(coin->sequenceData.size(), 1u);
  EXPECT_EQ(coin->sequenceData[0].count, 6);
  EXPECT_EQ(coin->sequenceData[0].time, 500);
  EXPECT_EQ(coin->sequenceDefault, "normal");
  EXPECT_TRUE(coin->sequencePlay);
}

// ---- finish and bounds --------------------------------------------------------

TEST_F(Level1, FinishStandsAtTheFlagWithTheTriggerFromThePoleOn) {
  auto L = load();
  ASSERT_TRUE(L);
  struct Row {
    const char* layer;
    std::size_t index;  // in its layer's creation order
    const char* name;   // "" for an editor name
    Kind kind;
    const char* cls;
    const char* asset;
    double x, y, w, h;
    bool visible;
  };
  const Row rows[] = {
      {"Triggers", 0, "Flag Trigger", Kind::Rect, "Trigger", "", 15744, 320, 224, 640, false},
      {"NPCs", 3, "Flag", Kind::Ellipse, "NPC", "", 15562, 62, 112, 112, true},
      {"NPCs", 4, "", Kind::Image, "", "pole_png", 15626, 318, 16, 624, true},
      {"NPCs", 5, "", Kind::Image, "", "pole_top_png", 15624, 8, 48, 48, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.layer) + " #" + std::to_string(r.index));
    const auto objs = layer(*L, r.layer);
    ASSERT_LT(r.index, objs.size());
    const DisplayObject& v = *objs[r.index]->view;
    if (*r.name) {
      EXPECT_EQ(v.name, r.name);
    }
    EXPECT_EQ(v.kind, r.kind);
    EXPECT_EQ(v.cls, r.cls);
    EXPECT_EQ(objs[r.index]->record->assetName, r.asset);
    EXPECT_EQ(v.x, r.x);
    EXPECT_EQ(v.y, r.y);
    EXPECT_EQ(objs[r.index]->record->width, r.w);
    EXPECT_EQ(objs[r.index]->record->height, r.h);
    EXPECT_EQ(v.isVisible, r.visible);
  }
  // One of each looked-up name.
  for (const char* unique : {"Flag", "Flag Trigger", "Hero", "ceiling", "save1"}) {
    int n = 0;
    for (const auto& l : L->draw_order)
      for (const auto& o : l->objects) n += o->view->name == unique;
    EXPECT_EQ(n, 1) << unique;
  }
  auto flag = L->find_object("Flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->view->fields.string("sprite"), "flag");
  EXPECT_FALSE(flag->view->fields.has("ai"));
  EXPECT_FALSE(flag->record->physics.isEnabled);

  const TriggerProps t = read_trigger(*L->find_object("Flag Trigger")->view);
  EXPECT_TRUE(t.level_win);
  EXPECT_FALSE(t.level_speed || t.boss_battle);
  // The trigger begins at the pole; the flag hangs left of it, its top level with the pole's.
  const auto& pole = *layer(*L, layer_name::NPCs)[4]->record;
  const auto& trig = *L->find_object("Flag Trigger")->record;
  const double trigger_left = trig.x - trig.width / 2;
  EXPECT_GE(trigger_left, pole.x - pole.width / 2);
  EXPECT_LE(trigger_left, pole.x + pole.width / 2);
  EXPECT_LT(flag->view->x, pole.x);
  EXPECT_EQ(flag->record->y - flag->record->height / 2, pole.y - pole.height / 2);

  // Nothing but the repeated bounds right of the trigger, the level's only trigger.
  const double edge = 15744 + 224 / 2;
  for (const auto& l : L->draw_order) {
    if (l->name == layer_name::Boundries) continue;
    for (const auto& o : l->objects) EXPECT_LE(o->view->x + o->record->width / 2, edge) << o->view->name;
  }
  EXPECT_EQ(L->objects_with_class(class_name::Trigger).size(), 1u);
}

TEST_F(Level1, BoundsAreTwoTilesOfCeilingFloorAndGround) {
  auto L = load();
  ASSERT_TRUE(L);
  struct Row {
    const char* name;  // "" for an editor name
    const char* cls;
    const char* asset;
    double x, y, w, h, friction;
    bool sleeping;
  };
  const Row rows[] = {
      {"ceiling", "ceiling", "", 480, -40, 960, 80, 0, false},
      {"floor", "floor", "", 480, 680, 960, 80, 0.7, true},
      {"", "floor", "", 1440, 680, 960, 80, 0.7, true},
      {"", "ceiling", "", 1440, -40, 960, 80, 0, false},
      {"", "", "ground_green_png", 480, 672, 960, 96, 0, true},
      {"", "", "ground_green_png", 1440, 672, 960, 96, 0, true},
  };
  const auto objs = layer(*L, layer_name::Boundries);
  ASSERT_EQ(objs.size(), std::size(rows));
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    const auto& rec = *objs[i]->record;
    if (*r.name) {
      EXPECT_EQ(rec.name, r.name);
    }
    EXPECT_NE(rec.name, i == 0 ? "" : "ceiling");
    EXPECT_EQ(rec.cls, r.cls);
    EXPECT_EQ(rec.assetName, r.asset);
    EXPECT_EQ(rec.x, r.x);
    EXPECT_EQ(rec.y, r.y);
    EXPECT_EQ(rec.width, r.w);
    EXPECT_EQ(rec.height, r.h);
    EXPECT_EQ(rec.physics.isEnabled, !*r.asset);
    if (rec.physics.isEnabled) {
      ASSERT_EQ(rec.physics.shapes.size(), 1u);
      EXPECT_EQ(rec.physics.shapes[0].friction, r.friction);
      EXPECT_EQ(rec.physics.isSleepingAllowed, r.sleeping);
      EXPECT_FALSE(rec.isVisible);
    } else {
      EXPECT_EQ(rec.yScale, 1.04347826086957);
      EXPECT_TRUE(rec.isVisible);
    }
  }
}

// ---- the course -----------------------------------------------------------------

// The creation order of the layer "NPCs": gates as binder, upper and lower
// pipe; the flag group after gate 1; the chickens between the gates.
TEST_F(Level1, CourseIsCreatedInItsOrder) {
  auto L = load();
  ASSERT_TRUE(L);
  std::vector<std::string> want;
  auto gate = [&](int n) {
    for (const char* part : {"binder", "upper", "lower"}) want.push_back("gate " + std::to_string(n) + " " + part);
  };
  auto enemy = [&](int n) { want.push_back("enemy " + std::to_string(n)); };
  gate(1);
  want.insert(want.end(), {"Flag", "pole", "pole top"});
  for (int n = 2; n <= 8; ++n) gate(n);
  for (int n : {1, 2, 3, 4}) enemy(n);
  for (int n : {9, 10, 13, 14, 16, 17, 18, 19}) gate(n);
  enemy(6);
  gate(15);
  for (int n : {8, 5, 7, 9}) enemy(n);
  gate(11);
  gate(12);
  ASSERT_EQ(want.size(), 69u);

  std::vector<std::string> got;
  int current_gate = 0;
  for (const auto& o : layer(*L, layer_name::NPCs)) {
    const DisplayObject& v = *o->view;
    const std::string& asset = o->record->assetName;
    if (v.cls == class_name::binder) {
      current_gate = gate_at(v.x);
      got.push_back("gate " + std::to_string(current_gate) + " binder");
    } else if (asset == "pipe_d_png" || asset == "pipe_u_png") {
      got.push_back("gate " + std::to_string(current_gate) + (asset == "pipe_d_png" ? " upper" : " lower"));
    } else if (asset == "pole_png") {
      got.push_back("pole");
    } else if (asset == "pole_top_png") {
      got.push_back("pole top");
    } else if (v.name == "Flag") {
      got.push_back("Flag");
    } else {
      got.push_back("enemy " + std::to_string(enemy_at(v.x)));
    }
  }
  EXPECT_EQ(got, want);
}

TEST_F(Level1, GatesStandAsPlacedWithTheirBindersTiltsAndHovers) {
  auto L = load();
  ASSERT_TRUE(L);
  std::map<int, ObjectRef> binders;
  for (const auto& o : L->layer_objects_with_class(layer_name::NPCs, class_name::binder))
    binders[gate_at(o->view->x)] = o;
  ASSERT_EQ(binders.size(), std::size(kGates));
  ASSERT_EQ(binders.count(0), 0u);

  for (const GateRow& g : kGates) {
    SCOPED_TRACE("gate " + std::to_string(g.gate));
    const auto& b = *binders[g.gate];
    EXPECT_EQ(b.view->y, g.by);
    EXPECT_EQ(b.view->rotation, g.rotation);
    EXPECT_EQ(b.record->xScale, g.scale);
    EXPECT_EQ(b.record->yScale, g.scale);
    EXPECT_FALSE(b.view->isVisible);
    EXPECT_FALSE(b.record->physics.isEnabled);
    EXPECT_FALSE(b.view->body);
    if (*g.hover_offset) {
      const layout::Assignments hover = {{"ai", "hover"},           {"hover_pct", "0.1"},
                                         {"hover_speed", "10"},     {"hover_type", "sin"},
                                         {"hover_offset", g.hover_offset}, {"offset_by_player", "true"}};
      EXPECT_EQ(b.record->custom, hover);
    } else {
      EXPECT_TRUE(b.record->custom.empty());
    }
    EXPECT_EQ(g.ly - g.uy - 512, g.gap);
  }
}

// Each pipe follows the binder nearest to it across (or its bind_to): one
// upper and one lower pipe per gate, although gates 11, 12 and 15 are built
// out of x order.
TEST_F(Level1, EveryBinderGetsOneUpperAndOneLowerPipe) {
  auto L = load();
  ASSERT_TRUE(L);
  const auto binders = L->layer_objects_with_class(layer_name::NPCs, class_name::binder);
  std::map<int, std::vector<std::pair<double, double>>> upper, lower;
  int pipes = 0;
  for (const auto& o : layer(*L, layer_name::NPCs)) {
    const std::string& asset = o->record->assetName;
    if (asset != "pipe_d_png" && asset != "pipe_u_png") continue;
    ++pipes;
    const DisplayObject& p = *o->view;
    EXPECT_EQ(p.fields.string("ai"), "bind");
    EXPECT_FALSE(p.fields.has("bind_to"));
    EXPECT_EQ(p.cls, class_name::NPC);
    EXPECT_EQ(p.rotation, 0);
    const DisplayObject* best = nullptr;
    double best_dx = 1e9, second_dx = 1e9;
    for (const auto& b : binders) {
      const double dx = std::abs(b->view->x - p.x);
      if (dx < best_dx) {
        second_dx = best_dx;
        best_dx = dx;
        best = b->view.get();
      } else if (dx < second_dx) {
        second_dx = dx;
      }
    }
    ASSERT_TRUE(best);
    EXPECT_LE(best_dx, 18) << p.name;
    EXPECT_GE(second_dx, 256) << p.name;  // no other binder competes
    (asset == "pipe_d_png" ? upper : lower)[gate_at(best->x)].push_back({p.x, p.y});
  }
  EXPECT_EQ(pipes, 38);
  for (const GateRow& g : kGates) {
    SCOPED_TRACE("gate " + std::to_string(g.gate));
    ASSERT_EQ(upper[g.gate].size(), 1u);
    ASSERT_EQ(lower[g.gate].size(), 1u);
    EXPECT_EQ(upper[g.gate][0], std::make_pair(g.ux, g.uy));
    EXPECT_EQ(lower[g.gate][0], std::make_pair(g.lx, g.ly));
  }
}

TEST_F(Level1, ChickensFlapTowardsTheHeroAndCanBeStompedFromAbove) {
  auto L = load();
  ASSERT_TRUE(L);
  std::map<int, ObjectRef> found;
  for (const auto& o : layer(*L, layer_name::NPCs))
    if (o->view->kind == Kind::Ellipse && o->view->name != "Flag") found[enemy_at(o->view->x)] = o;
  ASSERT_EQ(found.size(), std::size(kChickens));
  for (const ChickenRow& c : kChickens) {
    SCOPED_TRACE("enemy " + std::to_string(c.enemy));
    const auto& o = *found[c.enemy];
    EXPECT_EQ(o.view->y, c.y);
    EXPECT_EQ(o.record->width, c.size);
    EXPECT_EQ(o.view->cls, class_name::NPC);
    ASSERT_EQ(o.record->physics.shapes.size(), 1u);
    EXPECT_EQ(o.record->physics.shapes[0].radius, c.radius);
    const layout::Assignments want = {{"sprite", "enemy_chicken"}, {"stomp", "above"}, {"ai", "flap"},
                                      {"speed_x", c.speed_x},      {"points", c.points}, {"flap_speed", "150"},
                                      {"ag", c.ag}};
    EXPECT_EQ(o.record->custom, want);
  }
}

// ---- pick-ups -------------------------------------------------------------------

TEST_F(Level1, SeventyFiveCoinsInTenGroupsNoneOverlapping) {
  auto L = load();
  ASSERT_TRUE(L);
  const auto coins = layer(*L, layer_name::Coins);
  ASSERT_EQ(coins.size(), 75u);
  std::vector<std::pair<double, double>> at;
  for (const auto& o : coins) {
    EXPECT_EQ(o->view->cls, class_name::Coin);
    EXPECT_EQ(o->record->assetName, "coin1.png");
    EXPECT_EQ(o->record->width, 48);
    EXPECT_EQ(o->record->height, 48);
    EXPECT_EQ(o->record->yScale, 1.17073170731707);
    EXPECT_TRUE(o->record->custom.empty());
    at.push_back({o->view->x, o->view->y});
  }
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      EXPECT_GE(std::hypot(at[i].first - at[j].first, at[i].second - at[j].second), 64) << i << " " << j;

  struct Group {
    double x0, x1;
    std::vector<double> rows;  // empty: one coin in each gate of the span
    std::size_t coins;
  };
  const Group groups[] = {
      {728, 920, {248, 312}, 8},   {1624, 3864, {}, 8},        {6232, 6424, {280, 344}, 8},
      {7112, 7176, {280}, 2},      {7560, 7624, {296}, 2},     {7976, 8296, {280, 344}, 12},
      {9208, 9528, {136, 200}, 12}, {10040, 12568, {}, 7},     {13000, 13192, {216, 280}, 8},
      {15032, 15224, {184, 248}, 8},
  };
  std::size_t total = 0;
  for (const Group& g : groups) {
    SCOPED_TRACE(g.x0);
    std::size_t n = 0;
    for (const auto& [x, y] : at) {
      if (x < g.x0 || x > g.x1) continue;
      ++n;
      if (!g.rows.empty()) {
        EXPECT_NE(std::find(g.rows.begin(), g.rows.end(), y), g.rows.end());
        EXPECT_EQ(std::fmod(x - g.x0, 64), 0);
      } else {
        // Inside a gate's gap, near its binder.
        const GateRow* near = nullptr;
        for (const auto& gate : kGates)
          if (std::abs(gate.bx - x) <= 12) near = &gate;
        ASSERT_TRUE(near) << x;
        EXPECT_LE(std::abs(near->by - y), 8);
        EXPECT_GT(y, near->uy + 256);
        EXPECT_LT(y, near->ly - 256);
      }
    }
    EXPECT_EQ(n, g.coins);
    total += n;
  }
  EXPECT_EQ(total, 75u);  // every coin lies in one of the groups
}

TEST_F(Level1, PlayerLayerHoldsTheStartAndThreeCagesAndSaveHoldsTheSavePoint) {
  auto L = load();
  ASSERT_TRUE(L);
  struct Row {
    const char* name;  // "" for an editor name
    double x, y;
  };
  const Row player[] = {{"Hero", 80, 512}, {"rescue 1", 4464, 224}, {"", 9824, 352}, {"rescue", 12720, 320}};
  const auto objs = layer(*L, layer_name::Player);
  ASSERT_EQ(objs.size(), std::size(player));
  for (std::size_t i = 0; i < objs.size(); ++i) {
    SCOPED_TRACE(i);
    const DisplayObject& v = *objs[i]->view;
    if (*player[i].name) {
      EXPECT_EQ(v.name, player[i].name);
    }
    EXPECT_NE(v.name, i == 0 ? "" : "Hero");
    EXPECT_EQ(v.cls, class_name::Hero);
    EXPECT_EQ(v.kind, Kind::Ellipse);
    EXPECT_EQ(v.x, player[i].x);
    EXPECT_EQ(v.y, player[i].y);
    EXPECT_FALSE(v.fields.has("hero_id"));  // the game picks who sits in the cage
  }
  const auto save = layer(*L, layer_name::Save);
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0]->view->name, "save1");
  EXPECT_EQ(save[0]->view->cls, class_name::NPC);
  EXPECT_EQ(save[0]->view->x, 5808);
  EXPECT_EQ(save[0]->view->y, 288);
  EXPECT_EQ(save[0]->record->custom, (layout::Assignments{{"sprite", "save_point"}}));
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
    DisplayRef probe = engine.stage.new_rect(L->find_layer(layer_name::Player)->view, x, y, 4, 4);
    probe->name = "probe";
    BodyDef def;
    def.type = "dynamic";
    def.gravityScale = 0;
    def.isSensor = true;
    FixtureDef f;
    f.shape = FixtureDef::Shape::Round;
    f.radius = 2;
    f.categoryBits = category;
    f.maskBits = mask;
    def.fixtures = {f};
    EXPECT_TRUE(world.add_body(probe, def).ok());
    auto seen = std::make_shared<std::set<std::string>>();
    probe->listeners.add("collision", [seen](Event& e) {
      if (e.phase == "began" && e.other) seen->insert(e.other->name);
      return false;
    });
    world.step();
    world.step();
    world.remove_body(probe);
    probe->remove();
    return *seen;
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
  EXPECT_EQ(PhysicsWorld::body_of(*L->find_object("Hero")->view)->type(), "dynamic");
  EXPECT_EQ(PhysicsWorld::body_of(*cage->view)->type(), "kinematic");
  EXPECT_EQ(PhysicsWorld::body_of(*chicken->view)->type(), "dynamic");
  EXPECT_EQ(PhysicsWorld::body_of(*pipe->view)->type(), "static");
}

// ---- with the NPC runtime --------------------------------------------------------

TEST_F(Level1, NpcRuntimePairsEachPipeWithItsGatesBinder) {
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

  std::map<const DisplayObject*, int> gate_of;
  for (const auto& b : L->layer_objects_with_class(layer_name::NPCs, class_name::binder))
    gate_of[b->view.get()] = gate_at(b->view->x);
  std::map<int, int> upper, lower;
  for (const auto& o : layer(*L, layer_name::NPCs)) {
    const std::string& asset = o->record->assetName;
    if (asset != "pipe_d_png" && asset != "pipe_u_png") continue;
    const DisplayObject& p = *o->view;
    const auto target = p.fields.object("bind_target");
    ASSERT_TRUE(target) << p.name;
    ASSERT_EQ(gate_of.count(target.get()), 1u) << p.name;
    const int g = gate_of[target.get()];
    ++(asset == "pipe_d_png" ? upper : lower)[g];
    const GateRow& row = kGates[g - 1];
    const double px = asset == "pipe_d_png" ? row.ux : row.lx, py = asset == "pipe_d_png" ? row.uy : row.ly;
    EXPECT_NEAR(p.fields.number("bind_dist"), std::hypot(px - row.bx, py - row.by), 1e-9) << p.name;
    // An upper pipe hangs above its binder (180), a lower one stands below (0).
    const double angle = p.fields.number("bind_revolution_angle");
    if (asset == "pipe_d_png") {
      EXPECT_GT(std::abs(angle), 170) << p.name;
    } else {
      EXPECT_LT(std::abs(angle), 10) << p.name;
    }
  }
  for (const GateRow& g : kGates) {
    EXPECT_EQ(upper[g.gate], 1) << "gate " << g.gate;
    EXPECT_EQ(lower[g.gate], 1) << "gate " << g.gate;
  }
  // The hovering binders swing about their placed height; chickens get a first flap height.
  for (const GateRow& g : kGates) {
    if (!*g.hover_offset) continue;
    for (const auto& b : L->layer_objects_with_class(layer_name::NPCs, class_name::binder))
      if (b->view->x == g.bx) {
        EXPECT_EQ(b->view->fields.number_opt("start_y"), g.by);
      }
  }
  for (const auto& o : layer(*L, layer_name::NPCs))
    if (o->view->fields.string("ai") == "flap") {
      EXPECT_TRUE(o->view->fields.number_opt("next_flap_y")) << o->view->name;
      EXPECT_TRUE(o->view->fields.number_opt("flap_variance")) << o->view->name;
    }
  EXPECT_TRUE(L->find_object("save1")->view->fields.flag("save_point"));
  npc_deinit(game);
}


// What the game flow makes of the level when it sets it up: the finish for
// the progress marker, the starting speed, the start object, the cages, the
// save point and the gates.
TEST(Level1Flow, SetsUpWithItsFinishCagesSavePointAndGates) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine);
  LevelRequest req;
  req.layout = "Level1";
  req.level_index = 1;
  req.hero_index = 6;
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  ASSERT_TRUE(game.myLevel);

  EXPECT_EQ(game.Level_width, 15744 + 224 / 2);  // the trigger's right edge
  EXPECT_EQ(game.myLevel->fields.number("level_speed"), game.options.default_level_speed);
  ASSERT_TRUE(game.bgLevel);
  EXPECT_EQ(game.bgLevel->name, "Tropics BG");
  EXPECT_FALSE(game.myLevel->find_object("Hero"));  // the start object only marks the start

  // Three cages, each holding a hero other than the one playing.
  std::vector<DisplayRef> cages;
  std::function<void(const DisplayRef&)> walk = [&](const DisplayRef& g) {
    for (const auto& c : g->children()) {
      if (c->cls == class_name::Hero && c->fields.number_opt("hero_index")) cages.push_back(c);
      if (c->kind == Kind::Group) walk(c);
    }
  };
  ASSERT_TRUE(game.Avatar_group);
  walk(game.Avatar_group);
  ASSERT_EQ(cages.size(), 3u);
  std::set<std::string> names;
  for (const auto& c : cages) {
    names.insert(c->name);
    const int index = int(c->fields.number("hero_index"));
    EXPECT_GE(index, 1);
    EXPECT_LE(index, game.options.hero_count);
    EXPECT_NE(index, req.hero_index);
    EXPECT_TRUE(game.physics.has_body(*c)) << c->name;
  }
  EXPECT_EQ(names.count("rescue 1") + names.count("rescue"), 2u);

  auto save = game.myLevel->find_object("save1");
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->view->fields.flag("save_point"));

  int bound = 0;
  for (const auto& o : game.myLevel->find_layer(layer_name::NPCs)->objects)
    if (o->view->fields.string("ai") == "bind") {
      const auto target = o->view->fields.object("bind_target");
      ASSERT_TRUE(target) << o->view->name;
      EXPECT_EQ(target->cls, class_name::binder);
      EXPECT_LE(std::abs(target->x - o->view->x), 18) << o->view->name;
      ++bound;
    }
  EXPECT_EQ(bound, 38);
  game.leave_level();
}

}  // namespace
}  // namespace wb
