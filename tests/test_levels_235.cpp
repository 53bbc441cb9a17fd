// Levels 2, 3 and 5 as the game loads them, from one table: their layers and
// scrolling, level properties, finish, start, cages, save point, assets and
// pick-ups, and what the game flow makes of them. Then what sets each apart:
// Level2's fire bars and the log and pipes that stay unbound, Level3's frame
// that repeats Level2's without a save point, Level5's course without any
// behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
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

struct Spot {
  double x, y;
};
struct CageRow {
  const char* name;  // "" for an editor name
  double x, y;
};
struct RingRow {
  double x, y;
  const char* num_coins;
  const char* radius;
  const char* speed;
};

struct LevelRow {
  const char* name;
  std::array<std::size_t, 10> counts;  // by layer, in draw order
  std::size_t total;
  layout::Assignments properties;
  std::size_t finish_at;  // the flag's place in NPCs; pole and top follow
  double flag_x;          // flag at y 72, pole 64 right of it, trigger 184 right
  Spot start;
  std::vector<CageRow> cages;  // in creation order
  std::optional<Spot> save;
  std::vector<const char*> assets;  // keys in order
  std::size_t coins, chests;        // plain coins, chests of 20
  std::vector<RingRow> rings;
  std::size_t binders, bound, with_ai;  // class binder, ai "bind", any ai
};

void PrintTo(const LevelRow& r, std::ostream* os) { *os << r.name; }

const std::vector<const char*> kForestAssets = {"star_png",     "coin1.png", "ground_green_png", "pipe_d_png",
                                                "pipe_u_png",   "pole_png",  "pole_top_png"};

std::vector<const char*> with(std::vector<const char*> base, std::vector<const char*> more, std::size_t at) {
  base.insert(base.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
  return base;
}

const LevelRow kLevels[] = {
    {"Level2",
     {1, 54, 3, 1, 61, 0, 0, 0, 0, 6},
     126,
     {{"star1", "7000"}, {"star2", "16000"}, {"star3", "21000"}, {"background", "Forest BG"}},
     1,
     14328,
     {144, 448},
     {{"rescue", 9536, 48}, {"circle_91", 6000, 80}},
     Spot{6688, 304},
     with(kForestAssets, {"tree_png", "tree2_png", "tree2down_png"}, 7),
     59,
     0,
     {{7216, 272, "6", "160", "3.5"}, {13552, 240, "6", "160", "-4"}},
     12,   // 10 gate binders and 2 fire bar pivots
     28,   // 20 gate trees and 8 fireballs
     34},  // and 4 hovering binders and 2 pivots
    {"Level3",
     {1, 32, 3, 0, 111, 0, 0, 0, 0, 6},
     153,
     {{"star1", "7000"}, {"star2", "17000"}, {"star3", "27400"}, {"background", "Forest BG"}},
     0,
     10536,
     {112, 496},
     {{"circle_1524", 4480, 240}, {"circle_210", 7872, 304}},
     std::nullopt,
     with(kForestAssets, {"tree2_png", "tree2down_png", "obsticle_png"}, 4),
     111,
     0,
     {},
     4,
     8,
     21},  // 8 trees, 4 hovering binders, 3 chickens, 6 bars
    {"Level5",
     {1, 38, 4, 1, 99, 0, 0, 0, 0, 6},
     149,
     {{"star1", "7000"}, {"star2", "33000"}, {"star3", "38000"}, {"background", "Desert BG"}},
     0,
     14824,
     {272, 464},
     {{"", 8688, 512}, {"", 6592, 208}, {"", 1680, 272}},
     Spot{5904, 336},
     with(kForestAssets, {"cactus_png"}, 7),
     96,
     2,
     {{9616, 304, "12", "200", "3"}},
     0,
     0,
     0},
};

class Levels235 : public ::testing::TestWithParam<LevelRow> {
 protected:
  Levels235() : engine(source_options()) { engine.system.quiet = true; }

  std::shared_ptr<Layout> load(PhysicsWorld* world = nullptr) {
    LoadOptions opts;
    opts.physics = world;
    auto r = load_layout(engine, GetParam().name, opts);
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
  static bool has_ai(const layout::ObjectRecord& r) {
    for (const auto& [k, v] : r.custom)
      if (k == "ai") return true;
    return false;
  }

  Engine engine;
};

TEST_P(Levels235, HasThePlayableLayersWithTheirSpeedsCountsAndProperties) {
  const LevelRow& row = GetParam();
  auto L = load();
  ASSERT_TRUE(L);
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
    EXPECT_EQ(got.objects.size(), row.counts[i]);
    total += got.objects.size();
  }
  EXPECT_EQ(total, row.total);

  EXPECT_EQ(L->name, row.name);
  EXPECT_EQ(L->file->properties, row.properties);  // in this order, nothing else
  const LevelProps p = read_level_props(*L);
  EXPECT_EQ(p.background, row.properties[3].second);
  EXPECT_FALSE(p.darkness || p.laser || p.atari || p.gravity_reverse);
  EXPECT_FALSE(p.restrict_x_pct || p.default_level_speed);
  EXPECT_EQ(L->canvasWidth, 30000);
  EXPECT_EQ(L->canvasHeight, 640);
  EXPECT_TRUE(L->parallaxInfinite);
  EXPECT_EQ(L->parallaxDamping, 1);
  EXPECT_EQ(L->file->engine.gravity.y, 9.80000019073486);
  EXPECT_EQ(L->file->engine.positionIterations, 8);
  EXPECT_EQ(L->file->engine.velocityIterations, 3);
}

TEST_P(Levels235, FinishStartCagesAndSavePointStandWhereTheLevelPutsThem) {
  const LevelRow& row = GetParam();
  auto L = load();
  ASSERT_TRUE(L);
  struct Part {
    const char* layer;
    std::size_t index;
    const char* name;
    const char* asset;
    double x, y, w, h;
    bool visible;
  };
  const Part finish[] = {
      {layer_name::NPCs, row.finish_at, "Flag", "", row.flag_x, 72, 112, 112, true},
      {layer_name::NPCs, row.finish_at + 1, "", "pole_png", row.flag_x + 64, 328, 16, 624, true},
      {layer_name::NPCs, row.finish_at + 2, "", "pole_top_png", row.flag_x + 64, 24, 48, 48, true},
      {layer_name::Triggers, 0, "Flag Trigger", "", row.flag_x + 184, 320, 224, 640, false},
  };
  for (const Part& f : finish) {
    SCOPED_TRACE(std::string(f.layer) + " #" + std::to_string(f.index));
    const auto objs = layer(*L, f.layer);
    ASSERT_LT(f.index, objs.size());
    const auto& rec = *objs[f.index]->record;
    if (*f.name) {
      EXPECT_EQ(rec.name, f.name);
    }
    EXPECT_EQ(rec.assetName, f.asset);
    EXPECT_EQ(rec.x, f.x);
    EXPECT_EQ(rec.y, f.y);
    EXPECT_EQ(rec.width, f.w);
    EXPECT_EQ(rec.height, f.h);
    EXPECT_EQ(rec.isVisible, f.visible);
  }
  for (const char* unique : {"Flag", "Flag Trigger", "Hero", "ceiling"}) {
    int n = 0;
    for (const auto& l : L->draw_order)
      for (const auto& o : l->objects) n += o->view->name == unique;
    EXPECT_EQ(n, 1) << unique;
  }
  auto flag = L->find_object("Flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->view->fields.string("sprite"), "flag");
  EXPECT_FALSE(flag->record->physics.isEnabled);
  const TriggerProps t = read_trigger(*L->find_object("Flag Trigger")->view);
  EXPECT_TRUE(t.level_win);
  EXPECT_EQ(L->objects_with_class(class_name::Trigger).size(), 1u);
  // Nothing but the repeated bounds past the trigger's right edge.
  const double edge = row.flag_x + 184 + 112;
  for (const auto& l : L->draw_order) {
    if (l->name == layer_name::Boundries) continue;
    for (const auto& o : l->objects) EXPECT_LE(o->record->x + o->record->width / 2, edge) << o->record->name;
  }

  const auto player = layer(*L, layer_name::Player);
  ASSERT_EQ(player.size(), 1 + row.cages.size());
  EXPECT_EQ(player[0]->record->name, "Hero");
  EXPECT_EQ(player[0]->record->x, row.start.x);
  EXPECT_EQ(player[0]->record->y, row.start.y);
  EXPECT_EQ(player[0]->record->physics.bodyType, "dynamic");
  for (std::size_t i = 0; i < row.cages.size(); ++i) {
    SCOPED_TRACE("cage " + std::to_string(i));
    const auto& rec = *player[i + 1]->record;
    if (*row.cages[i].name) {
      EXPECT_EQ(rec.name, row.cages[i].name);
    }
    EXPECT_EQ(rec.cls, class_name::Hero);
    EXPECT_EQ(rec.x, row.cages[i].x);
    EXPECT_EQ(rec.y, row.cages[i].y);
    EXPECT_EQ(rec.physics.bodyType, "kinematic");
    EXPECT_TRUE(rec.physics.isSensor);
    EXPECT_TRUE(rec.custom.empty());  // no hero_id: the game picks who sits inside
  }
  const auto save = layer(*L, layer_name::Save);
  ASSERT_EQ(save.size(), row.save ? 1u : 0u);
  if (row.save) {
    EXPECT_EQ(save[0]->record->name, "save1");
    EXPECT_EQ(save[0]->record->x, row.save->x);
    EXPECT_EQ(save[0]->record->y, row.save->y);
    EXPECT_EQ(save[0]->record->custom, (layout::Assignments{{"sprite", "save_point"}}));
  }
}

TEST_P(Levels235, AssetsComeInOrderAndNoAssetKeyReachesAnObject) {
  const LevelRow& row = GetParam();
  auto L = load();
  ASSERT_TRUE(L);
  const auto& a = L->assets();
  ASSERT_EQ(a.records.size(), row.assets.size());
  for (std::size_t i = 0; i < row.assets.size(); ++i) {
    SCOPED_TRACE(row.assets[i]);
    EXPECT_EQ(a.records[i].name, row.assets[i]);
    EXPECT_TRUE(std::ifstream(std::string(WB_SOURCE_DIR) + "/images/" + a.records[i].file).good());
  }
  const layout::SheetData* sheet = a.sheet("coin_xml");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->rects.size(), 6u);
  for (const auto& l : L->draw_order)
    for (const auto& o : l->objects) {
      const auto& rec = *o->record;
      SCOPED_TRACE(rec.name);
      // The asset's "ai" stays on the asset: only an object's own ai is its behaviour.
      EXPECT_EQ(o->view->fields.has("ai"), has_ai(rec));
      if (rec.objType != layout::ObjType::Image) continue;
      const layout::AssetRecord* asset = a.find(rec.assetName);
      ASSERT_TRUE(asset);
      EXPECT_NEAR(asset->width * std::abs(rec.xScale), rec.width, 0.01);
      EXPECT_NEAR(asset->height * std::abs(rec.yScale), rec.height, 0.01);
    }
}

TEST_P(Levels235, CoinsChestsAndRingGeneratorsLieApartInsideTheCanvas) {
  const LevelRow& row = GetParam();
  auto L = load();
  ASSERT_TRUE(L);
  std::vector<Spot> coins;
  std::size_t chests = 0;
  std::vector<RingRow> rings;
  for (const auto& o : layer(*L, layer_name::Coins)) {
    const auto& rec = *o->record;
    if (rec.cls == class_name::CoinGenerator) {
      EXPECT_FALSE(rec.physics.isEnabled);
      EXPECT_FALSE(rec.isVisible);
      ASSERT_EQ(rec.custom.size(), 3u);
      EXPECT_EQ(rec.custom[0].first, "num_coins");
      EXPECT_EQ(rec.custom[1].first, "radius");
      EXPECT_EQ(rec.custom[2].first, "speed");
      rings.push_back({rec.x, rec.y, rec.custom[0].second.c_str(), rec.custom[1].second.c_str(),
                       rec.custom[2].second.c_str()});
      continue;
    }
    ASSERT_EQ(rec.cls, class_name::Coin) << rec.name;
    ASSERT_EQ(rec.physics.shapes.size(), 1u);
    EXPECT_TRUE(rec.physics.isSensor);
    EXPECT_EQ(rec.physics.shapes[0].categoryBits, category_pickup);
    EXPECT_EQ(rec.physics.shapes[0].maskBits, mask::coin);
    if (rec.objType == layout::ObjType::Ellipse) {
      ++chests;
      EXPECT_EQ(rec.custom, (layout::Assignments{{"coins", "20"}, {"sprite", "chest"}}));
      EXPECT_EQ(rec.physics.shapes[0].radius, 40);
      continue;
    }
    EXPECT_EQ(rec.assetName, "coin1.png");
    EXPECT_EQ(rec.width, 48);
    EXPECT_EQ(rec.yScale, 1.17073170731707);
    EXPECT_TRUE(rec.custom.empty());
    EXPECT_GE(rec.y - 24, 0);
    EXPECT_LE(rec.y + 24, 624);  // above the grass
    coins.push_back({rec.x, rec.y});
  }
  EXPECT_EQ(coins.size(), row.coins);
  EXPECT_EQ(chests, row.chests);
  for (std::size_t i = 0; i < coins.size(); ++i)
    for (std::size_t j = i + 1; j < coins.size(); ++j)
      EXPECT_GE(std::hypot(coins[i].x - coins[j].x, coins[i].y - coins[j].y), 64) << i << " " << j;
  ASSERT_EQ(rings.size(), row.rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i) {
    EXPECT_EQ(rings[i].x, row.rings[i].x);
    EXPECT_EQ(rings[i].y, row.rings[i].y);
    EXPECT_STREQ(rings[i].num_coins, row.rings[i].num_coins);
    EXPECT_STREQ(rings[i].radius, row.rings[i].radius);
    EXPECT_STREQ(rings[i].speed, row.rings[i].speed);
  }
}

// What the game flow makes of the level: its finish, background, coin rings,
// ties and save point.
TEST_P(Levels235, GameSetsItUpWithItsRingsTiesAndSavePoint) {
  const LevelRow& row = GetParam();
  Game game(engine);
  LevelRequest req;
  req.layout = row.name;
  req.hero_index = 6;
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  ASSERT_TRUE(game.myLevel);
  Layout& L = *game.myLevel;
  EXPECT_EQ(game.Level_width, row.flag_x + 184 + 112);  // the trigger's right edge
  ASSERT_TRUE(game.bgLevel);
  EXPECT_EQ(game.bgLevel->name, row.properties[3].second);

  ASSERT_EQ(game.coin_rings().size(), row.rings.size());
  for (std::size_t i = 0; i < row.rings.size(); ++i) {
    const CoinRing& ring = game.coin_rings()[i];
    const RingRow& want = row.rings[i];
    SCOPED_TRACE("ring " + std::to_string(i));
    EXPECT_EQ(ring.cx, want.x);
    EXPECT_EQ(ring.cy, want.y);
    EXPECT_EQ(ring.radius, std::stod(want.radius));
    EXPECT_EQ(ring.speed, std::stod(want.speed));
    ASSERT_EQ(ring.coins.size(), std::stoul(want.num_coins));
    for (const auto& c : ring.coins) {
      EXPECT_EQ(c->cls, class_name::Coin);
      EXPECT_TRUE(game.physics.has_body(*c));
    }
  }

  std::size_t binders = 0, bound = 0, with_ai = 0;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    const DisplayObject& v = *o->view;
    binders += v.cls == class_name::binder;
    with_ai += v.fields.has("ai");
    if (v.fields.string("ai") == "bind") {
      ++bound;
      const auto target = v.fields.object("bind_target");
      ASSERT_TRUE(target) << v.name;
      EXPECT_EQ(target->cls, class_name::binder) << v.name;
    } else {
      EXPECT_FALSE(v.fields.object("bind_target")) << v.name;
    }
  }
  EXPECT_EQ(binders, row.binders);
  EXPECT_EQ(bound, row.bound);
  EXPECT_EQ(with_ai, row.with_ai);
  if (row.save) {
    auto save = L.find_object("save1");
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->view->fields.flag("save_point"));
  }
  game.leave_level();
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels235, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what sets each level apart ----------------------------------------------------

class LevelSetUp : public ::testing::Test {
 protected:
  LevelSetUp() : engine(source_options()), game(engine) { engine.system.quiet = true; }
  ~LevelSetUp() override {
    if (game.myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    LevelRequest req;
    req.layout = name;
    req.hero_index = 6;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.myLevel;
  }
  Engine engine;
  Game game;
};

// Two fire bars: each a rotating pivot with four fireballs tied to it 64
// apart; at the start of the course the low bar points right and the high
// one straight down. The log and the three big pipes have no ai of their own
// and stay unbound, although their asset records carry "bind".
TEST_F(LevelSetUp, Level2FireBarsTurnTheirArmsAndTheLogAndPipesStayUnbound) {
  Layout& L = set_up("Level2");
  ASSERT_EQ(L.cameraPos.x, 0);
  struct Bar {
    const char* pivot;
    double px, py;
    const char* speed;
    const char* base;
    double dx, dy;  // the arm's direction at camera x 0
  };
  const Bar bars[] = {{"circle_68", 3512, 392, "50", "270", 1, 0}, {"circle_1097", 3896, 184, "-50", "180", 0, 1}};
  for (const Bar& b : bars) {
    SCOPED_TRACE(b.pivot);
    auto pivot = L.find_object(b.pivot);
    ASSERT_TRUE(pivot);
    const DisplayRef pv = pivot->view;
    EXPECT_EQ(pv->cls, class_name::binder);
    EXPECT_EQ(pv->fields.string("ai"), "rotate");
    EXPECT_EQ(pv->fields.string("rotate_speed"), b.speed);
    EXPECT_EQ(pv->fields.string("rotate_base"), b.base);
    EXPECT_TRUE(pv->fields.flag("offset_by_player"));
    npc_process_ai(game, pv);
    std::vector<ObjectRef> arm;
    for (const auto& o : L.find_layer(layer_name::NPCs)->objects)
      if (o->view->fields.object("bind_target") == pv) arm.push_back(o);
    ASSERT_EQ(arm.size(), 4u);
    std::set<long> dists;
    for (const auto& o : arm) {
      const DisplayRef f = o->view;
      EXPECT_EQ(o->record->custom, (layout::Assignments{{"sprite", "fireball"}, {"ai", "bind"}}));
      dists.insert(std::lround(f->fields.number("bind_dist")));
      npc_process_ai(game, f);
      const double d = f->fields.number("bind_dist");
      EXPECT_NEAR(f->x, b.px + b.dx * d, 1e-6);
      EXPECT_NEAR(f->y, b.py + b.dy * d, 1e-6);
    }
    EXPECT_EQ(dists, (std::set<long>{64, 128, 192, 256}));
  }

  struct Still {
    const char* name;
    const char* cls;
    double x, y, rotation;
  };
  const Still still[] = {{"img_1235", "", 5984, 520, 90},
                         {"img_76", "NPC", 11264, 736, 0},
                         {"img_1366", "NPC", 12000, 736, 0},
                         {"img_1339", "NPC", 12928, -160, 180}};
  for (const Still& s : still) {
    SCOPED_TRACE(s.name);
    auto o = L.find_object(s.name);
    ASSERT_TRUE(o);
    const DisplayRef v = o->view;
    EXPECT_EQ(v->cls, s.cls);
    EXPECT_FALSE(v->fields.has("ai"));
    EXPECT_FALSE(v->fields.object("bind_target"));
    npc_process_ai(game, v);
    EXPECT_EQ(v->x, s.x);
    EXPECT_EQ(v->y, s.y);
    EXPECT_EQ(v->rotation, s.rotation);
  }
  EXPECT_EQ(L.assets().find("tree_png")->custom, (layout::Assignments{{"ai", "bind"}}));

  // The hovering gates 6 to 9, each a radian of phase behind the one before; gate 10 stands still.
  const std::pair<const char*, const char*> hovering[] = {
      {"rect_74", "5"}, {"rect_1244", "4"}, {"rect_1249", "3"}, {"rect_1256", "2"}, {"rect_1266", ""}};
  for (const auto& [name, offset] : hovering) {
    auto b = L.find_object(name);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->view->fields.string("hover_offset"), offset) << name;
    EXPECT_EQ(b->view->fields.has("ai"), *offset != '\0') << name;
    EXPECT_EQ(b->record->yScale, 4.125) << name;
  }
}

// The fireballs are made before their pivots, yet each frame they sit on the
// arm as their pivot stands in that frame, not a frame behind.
TEST_F(LevelSetUp, Level2FireballsKeepToTheArmOfTheFrame) {
  Layout& L = set_up("Level2");
  L.move_layout(3000, 0);  // both bars on screen
  int checked = 0;
  for (int frame = 0; frame < 20; ++frame) {
    L.move_layout(10, 0);
    npc_do_frame(game, 1.0 / 30);
    for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
      const DisplayObject& f = *o->view;
      const auto pivot = f.fields.object("bind_target");
      if (!pivot || pivot->fields.string("ai") != "rotate") continue;
      const double a = (f.fields.number("bind_revolution_angle") - pivot->rotation) * std::numbers::pi / 180;
      const double d = f.fields.number("bind_dist");
      EXPECT_NEAR(f.x, pivot->x + std::sin(a) * d, 1e-6) << f.name << " frame " << frame;
      EXPECT_NEAR(f.y, pivot->y + std::cos(a) * d, 1e-6) << f.name << " frame " << frame;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 20 * 8);
}

// Level3 makes its coins in the rising order of their editor names' numbers,
// from img_1065 to img_1327.
TEST(Level3Coins, AreMadeInTheOrderOfTheirNames) {
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level3.json");
  const auto doc = nlohmann::ordered_json::parse(in);
  std::vector<int> numbers;
  for (const auto& l : doc["layers"])
    if (l["name"] == "Coins")
      for (const auto& o : l["objects"]) {
        const std::string name = o["name"];
        ASSERT_EQ(name.rfind("img_", 0), 0u) << name;
        numbers.push_back(std::stoi(name.substr(4)));
      }
  ASSERT_EQ(numbers.size(), 111u);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(numbers.front(), 1065);
  EXPECT_EQ(numbers.back(), 1327);
}

// Level3 has no save point and repeats Level2's frame field for field: the
// engine, the layer heads, the bounds, and the finish, start and cage records
// but for their places and names.
TEST(Level3Frame, RepeatsLevel2sFrameAndHasNoSavePoint) {
  auto read = [](const char* name) {
    std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/" + name + ".json");
    return nlohmann::ordered_json::parse(in);
  };
  const auto l2 = read("Level2"), l3 = read("Level3");
  EXPECT_EQ(l3["engine"], l2["engine"]);
  EXPECT_EQ(l3["assets"]["spriteSheetData"], l2["assets"]["spriteSheetData"]);
  for (const char* key : {"star_png", "coin1.png", "ground_green_png", "pipe_d_png", "pipe_u_png", "pole_png",
                          "pole_top_png"})
    EXPECT_EQ(l3["assets"][key], l2["assets"][key]) << key;
  for (const char* key : {"canvasWidth", "canvasHeight", "parallaxInfinite", "parallaxDamping"})
    EXPECT_EQ(l3[key], l2[key]) << key;
  ASSERT_EQ(l3["layers"].size(), l2["layers"].size());
  for (std::size_t i = 0; i < l2["layers"].size(); ++i) {
    auto a = l2["layers"][i], b = l3["layers"][i];
    const std::string layer = a["name"];
    SCOPED_TRACE(layer);
    if (layer == "Boundries") {
      EXPECT_EQ(b["objects"], a["objects"]);
    }
    a.erase("objects");
    b.erase("objects");
    EXPECT_EQ(b, a);
  }
  auto objects = [](const nlohmann::ordered_json& doc, const char* layer) {
    for (const auto& l : doc["layers"])
      if (l["name"] == layer) return l["objects"];
    return nlohmann::ordered_json::array();
  };
  auto without = [](nlohmann::ordered_json o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) o.erase(k);
    return o;
  };
  EXPECT_TRUE(objects(l3, "Save").empty());
  EXPECT_EQ(without(objects(l3, "Triggers")[0], {"x"}), without(objects(l2, "Triggers")[0], {"x"}));
  for (int k = 0; k < 3; ++k)  // flag, pole, pole top
    EXPECT_EQ(without(objects(l3, "NPCs")[k], {"x"}), without(objects(l2, "NPCs")[k + 1], {"x"})) << k;
  for (int k = 0; k < 3; ++k)  // start and two cages
    EXPECT_EQ(without(objects(l3, "Player")[k], {"name", "x", "y"}),
              without(objects(l2, "Player")[k], {"name", "x", "y"}))
        << k;
}

// Level5: nothing has a behaviour; twelve cactus pairs by their rules and a
// swarm of cactus enemies that drift by speed_x and speed_y alone.
TEST_F(LevelSetUp, Level5CactiAndEnemiesStandWithoutBehaviours) {
  Layout& L = set_up("Level5");
  struct CactusRow {
    double x, y, rotation;
  };
  // In creation order: pairs 1 to 6, then 7 to 12; each pair's first cactus first.
  const CactusRow cacti[] = {
      {1048, 432, -20},  {1384, 160, -20},  {2040, 432, -20},  {2376, 160, -20},  {3032, 592, 0},
      {3032, -128, 0},   {3400, 704, 0},    {3400, -16, 0},    {3928, 432, -20},  {4264, 160, -20},
      {4920, 432, -20},  {5256, 160, -20},  {10008, 144, 20},  {10312, 512, 20},  {10840, 112, 20},
      {11144, 464, 20},  {11752, 752, 0},   {11752, 32, 0},    {12120, 608, 0},   {12120, -112, 0},
      {12776, 160, 20},  {13080, 528, 20},  {13608, 128, 20},  {13912, 480, 20},
  };
  struct EnemyRow {
    double x, y;
    const char* speed_y;
  };
  const EnemyRow enemies[] = {{8064, 512, "-100"}, {7920, 224, "100"}, {8336, 368, "20"}, {8352, 176, "-60"},
                              {8624, 320, "10"},   {8608, 80, "-120"}, {8576, 560, "90"}, {8880, 544, "85"},
                              {8896, 160, "-65"},  {9152, 176, "0"},   {9168, 432, "10"}};
  const auto npcs = L.find_layer(layer_name::NPCs)->objects;
  ASSERT_EQ(npcs.size(), 3 + std::size(cacti) + std::size(enemies));
  std::size_t c = 0, e = 0;
  for (std::size_t i = 3; i < npcs.size(); ++i) {
    const auto& rec = *npcs[i]->record;
    SCOPED_TRACE(i);
    EXPECT_FALSE(npcs[i]->view->fields.has("ai"));
    if (rec.assetName == "cactus_png") {
      ASSERT_LT(c, std::size(cacti));
      EXPECT_TRUE(i < 15 || i >= 26);  // pairs 1 to 6 before the swarm, 7 to 12 after
      EXPECT_EQ(rec.cls, "");
      EXPECT_EQ(rec.x, cacti[c].x);
      EXPECT_EQ(rec.y, cacti[c].y);
      EXPECT_EQ(rec.rotation, cacti[c].rotation);
      EXPECT_EQ(rec.width, 48);
      EXPECT_EQ(rec.height, 480);
      ASSERT_EQ(rec.physics.shapes.size(), 1u);
      EXPECT_EQ(rec.physics.shapes[0].categoryBits, category_hazard);
      EXPECT_FALSE(rec.physics.isSensor);
      EXPECT_TRUE(rec.custom.empty());
      ++c;
    } else {
      ASSERT_LT(e, std::size(enemies));
      EXPECT_EQ(rec.cls, class_name::NPC);
      EXPECT_EQ(rec.x, enemies[e].x);
      EXPECT_EQ(rec.y, enemies[e].y);
      EXPECT_TRUE(rec.physics.isSensor);
      EXPECT_EQ(rec.physics.bodyType, "static");
      const layout::Assignments want = {{"sprite", "enemy_cactus"}, {"speed_x", "-200"}, {"points", "200"},
                                        {"ag", "3"},                {"speed_y", enemies[e].speed_y}};
      EXPECT_EQ(rec.custom, want);
      ++e;
    }
  }
  EXPECT_EQ(c, std::size(cacti));
  EXPECT_EQ(e, std::size(enemies));
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects) EXPECT_FALSE(o->view->fields.has("ai")) << o->view->name;
}

}  // namespace
}  // namespace wb
