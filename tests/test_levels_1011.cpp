// Levels 10 and 11 as the game loads and plays them. Level10: six layers
// only, two save points, fireball rows whose wave follows the camera, a swarm
// that bobs as one, bars that turn with the camera. Level11: the laser level,
// whose monsters are frames of the monster sheet and fall to a set number of
// laser hits; blue rows swing with the camera, teal shooters with the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"

namespace wb {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

class Levels1011 : public ::testing::Test {
 protected:
  Levels1011() : engine(source_options()), game(engine) { engine.system.quiet = true; }
  ~Levels1011() override {
    if (game.session->myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    LevelRequest req;
    req.layout = name;
    req.hero_index = 6;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  // A custom property as the file gives it (registering turns `sprite` into a sprite).
  static std::string custom(const ObjectRef& o, const char* key) {
    for (const auto& [k, v] : o->record->custom)
      if (k == key) return v;
    return {};
  }
  static std::vector<DisplayRef> npcs_with(Layout& L, const char* key, const char* value) {
    std::vector<DisplayRef> out;
    for (const auto& o : L.find_layer(layer_name::NPCs)->objects)
      if (custom(o, key) == value) out.push_back(o->view);
    return out;
  }
  // Runs every registered behaviour once at this camera x, as a frame would.
  void behave_at(Layout& L, double camera_x, const std::vector<DisplayRef>& views) {
    L.cameraPos.x = camera_x;
    for (const auto& v : views) npc_process_ai(*game.session, v);
  }

  Engine engine;
  Game game;
};

// ---- both levels: what sets their frames apart -----------------------------------------

// Level10 builds only six layers of the set and has two save points; Level11
// builds all ten, four empty, and is the one that switches the laser on.
TEST_F(Levels1011, Level10HasSixLayersAndTwoSavePointsLevel11TheLaser) {
  {
    Layout& L = set_up("Level10");
    std::vector<std::string> names;
    for (const auto& l : L.draw_order) names.push_back(l->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Triggers", "NPCs", "Player", "Save", "Coins", "Boundries"}));
    for (const char* absent : {layer_name::Powerups, layer_name::Walls, layer_name::Trail, layer_name::fg})
      EXPECT_FALSE(L.find_layer(absent)) << absent;
    const auto& saves = L.find_layer(layer_name::Save)->objects;
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]->view->name, "save1");
    EXPECT_TRUE(saves[1]->view->fields.flag("save_point"));  // the unnamed one saves too
    EXPECT_FALSE(game.session->Laser_active);
    game.leave_level();
  }
  Layout& L = set_up("Level11");
  EXPECT_EQ(L.draw_order.size(), kPlayableLayers.size());
  for (const char* empty : {layer_name::Powerups, layer_name::Walls, layer_name::Trail, layer_name::fg}) {
    ASSERT_TRUE(L.find_layer(empty)) << empty;
    EXPECT_TRUE(L.find_layer(empty)->objects.empty()) << empty;
  }
  EXPECT_TRUE(read_level_props(L).laser);
  EXPECT_TRUE(game.session->Laser_active);
}

// ---- Level10 -------------------------------------------------------------------

// The asset table keeps the star and the two pipes although nothing shows them.
TEST_F(Levels1011, Level10KeepsUnusedAssetsAndOnlyTheFirstFireballIsUnscaled) {
  Layout& L = set_up("Level10");
  std::set<std::string> used;
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects) used.insert(o->record->assetName);
  for (const char* unused : {"star_png", "pipe_d_png", "pipe_u_png"}) {
    EXPECT_TRUE(L.assets().find(unused)) << unused;
    EXPECT_FALSE(used.count(unused)) << unused;
  }

  const auto fireballs = npcs_with(L, "sprite", "fireball");
  ASSERT_EQ(fireballs.size(), 35u);
  const auto& first = *L.find_layer(layer_name::NPCs)->objects[0]->record;
  EXPECT_EQ(first.name, "enemy1");
  EXPECT_EQ(first.xScale, 1);
  EXPECT_EQ(first.yScale, 1);
  int scaled = 0;
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects)
      if (custom(o, "sprite") == "fireball" && o->record->name != "enemy1") {
        scaled += o->record->xScale == 1.25 && o->record->yScale == 1.75510204081633;
        EXPECT_EQ(o->record->physics.bodyType, "dynamic");
        EXPECT_TRUE(o->record->physics.isSensor);
      }
  EXPECT_EQ(scaled, 34);
}

// Rows of four swing as one wave tied to the camera: a radian of phase apart
// along a row, the same phases in every row; the swarm bobs all alike.
TEST_F(Levels1011, Level10FireballRowsFollowTheCameraAndTheSwarmBobsAsOne) {
  Layout& L = set_up("Level10");
  const auto fireballs = npcs_with(L, "sprite", "fireball");
  std::vector<DisplayRef> rows, swarm;
  for (const auto& f : fireballs) (f->fields.string("hover_pct") == "0.3" ? rows : swarm).push_back(f);
  ASSERT_EQ(rows.size(), 12u);
  ASSERT_EQ(swarm.size(), 23u);

  // At a camera x where 0.012 x camera is a whole turn, each stands 192 sin k below its start.
  const double turn = kTwoPi / 0.012;
  for (double cam : {0.0, 7 * turn}) {
    behave_at(L, cam, rows);
    for (const auto& f : rows) {
      const double k = std::stod(f->fields.string("hover_offset"));
      EXPECT_NEAR(f->y - f->fields.number("start_y"), 192 * std::sin(k), 1e-6) << f->name << " at " << cam;
    }
  }
  // Same offsets, same displacement, whichever row; moving a fireball in x changes nothing.
  behave_at(L, 11500, rows);
  std::map<std::string, double> by_offset;
  for (const auto& f : rows) {
    const double d = f->y - f->fields.number("start_y");
    auto [it, fresh] = by_offset.emplace(f->fields.string("hover_offset"), d);
    if (!fresh) {
      EXPECT_NEAR(d, it->second, 1e-9) << f->name;
    }
  }
  EXPECT_EQ(by_offset.size(), 4u);
  rows[5]->x -= 300;
  const double before = rows[5]->y;
  behave_at(L, 11500, {rows[5]});
  EXPECT_EQ(rows[5]->y, before);

  for (double cam : {0.0, 14321.0}) {
    behave_at(L, cam, swarm);
    const double d = swarm[0]->y - swarm[0]->fields.number("start_y");
    EXPECT_NEAR(d, 32 * std::sin(0.012 * cam + 3), 1e-6);
    for (const auto& f : swarm) EXPECT_NEAR(f->y - f->fields.number("start_y"), d, 1e-9) << f->name;
  }
}

// The bars turn with the camera: the second stands upright at every 675 units
// of camera travel and lies level half-way; the two without a base start
// from the angle they were placed at. Slanted towers never turn.
TEST_F(Levels1011, Level10BarsTurnWithTheCameraAndSlantedTowersStandStill) {
  Layout& L = set_up("Level10");
  const auto bars = npcs_with(L, "ai", "rotate");
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->fields.number("rotate_base"), 30);
  EXPECT_EQ(bars[1]->fields.number("rotate_base"), 0);
  EXPECT_EQ(bars[2]->fields.number("rotate_base"), 70);
  for (int n : {0, 1, 12}) {
    behave_at(L, 675.0 * n, bars);
    EXPECT_NEAR(std::remainder(bars[1]->rotation, 180), 0, 1e-9) << n;
    behave_at(L, 675.0 * n + 337.5, bars);
    EXPECT_NEAR(std::abs(std::remainder(bars[1]->rotation, 180)), 90, 1e-9) << n;
  }
  behave_at(L, 300, bars);
  EXPECT_NEAR(bars[0]->rotation, 70, 1e-9);
  EXPECT_NEAR(bars[2]->rotation, 10, 1e-9);

  int slanted = 0;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    const auto& r = *o->record;
    if (r.assetName != "Icy_tower_png" || o->view->fields.has("ai")) continue;
    if (r.height == 688) {
      ++slanted;
      EXPECT_TRUE(r.rotation == 45 || r.rotation == 135) << r.name;
    }
    const double rot = o->view->rotation;
    npc_process_ai(*game.session, o->view);
    EXPECT_EQ(o->view->rotation, rot);
  }
  EXPECT_EQ(slanted, 4);
}

// ---- Level11 -------------------------------------------------------------------

// Every monster is a frame of the monster sheet: its asset has the frame's
// size, and the object shows that frame at its own scale.
TEST_F(Levels1011, Level11MonstersAreFramesOfTheMonsterSheet) {
  Layout& L = set_up("Level11");
  const layout::SheetData* sheet = L.assets().sheet("funny monsters_xml");
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->rects.size(), 9u);
  std::map<std::string, int> seen;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    const auto& r = *o->record;
    if (r.cls != class_name::NPC || r.objType != layout::ObjType::Image) continue;
    const layout::AssetRecord* a = L.assets().find(r.assetName);
    ASSERT_TRUE(a) << r.assetName;
    EXPECT_EQ(a->spriteSheetName, "funny monsters_xml");
    ASSERT_GE(a->frame, 1);
    const auto& rect = sheet->rects[static_cast<std::size_t>(a->frame - 1)];
    EXPECT_EQ(a->width, rect.width) << r.assetName;
    EXPECT_EQ(a->height, rect.height) << r.assetName;
    EXPECT_NEAR(a->width * r.xScale, r.width, 0.01) << r.assetName;
    ++seen[r.assetName];
    ASSERT_EQ(r.physics.shapes.size(), 1u);
    EXPECT_EQ(r.physics.shapes[0].bodyShape, "Polygon");
    EXPECT_EQ(r.physics.shapes[0].categoryBits, category_hazard);
  }
  EXPECT_EQ(seen, (std::map<std::string, int>{{"monster_blue.png", 48},
                                              {"monster_green2.png", 3},
                                              {"monster_pink.png", 10},
                                              {"monster_purple.png", 8},
                                              {"monster_teal.png", 13},
                                              {"monster_yellow.png", 1}}));
  auto giant = std::find_if(L.find_layer(layer_name::NPCs)->objects.begin(), L.find_layer(layer_name::NPCs)->objects.end(),
                            [](const ObjectRef& o) { return o->record->assetName == "monster_yellow.png"; });
  ASSERT_NE(giant, L.find_layer(layer_name::NPCs)->objects.end());
  EXPECT_EQ((*giant)->record->width, 464);  // the 83 by 71 frame
  EXPECT_EQ((*giant)->record->height, 336);
}

// Hits to kill, by kind: the hp a monster carries, one without. The six blue
// monsters with hover_offset "2.5" and the eight dashers fall to one shot.
TEST_F(Levels1011, Level11HitsToKillEveryMonster) {
  Layout& L = set_up("Level11");
  struct Kind {
    int count = 0, hits = 0, one_shot = 0;
    std::set<std::string> points;
  };
  std::map<std::string, Kind> kinds;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    const DisplayObject& v = *o->view;
    if (o->record->assetName.rfind("monster_", 0) != 0) continue;
    Kind& k = kinds[o->record->assetName];
    const auto hp = prop_number(v, "hp");
    ++k.count;
    k.hits += hp ? static_cast<int>(*hp) : 1;
    k.one_shot += !hp;
    k.points.insert(prop_string(v, "points"));
    EXPECT_TRUE(prop_flag(v, "laser_explosion")) << v.name;  // "1" and "true" alike
    if (!hp && o->record->assetName == "monster_blue.png") {
      EXPECT_EQ(v.fields.string("hover_offset"), "2.5");
    }
  }
  struct Want {
    const char* asset;
    int count, hits, one_shot;
    const char* points;
  };
  const Want want[] = {{"monster_blue.png", 48, 90, 6, "250"},   {"monster_pink.png", 10, 20, 0, "400"},
                       {"monster_purple.png", 8, 8, 8, "250"},   {"monster_green2.png", 3, 15, 0, "550"},
                       {"monster_teal.png", 13, 26, 0, "350"},   {"monster_yellow.png", 1, 10, 0, "1500"}};
  int total = 0;
  for (const Want& w : want) {
    const Kind& k = kinds[w.asset];
    EXPECT_EQ(k.count, w.count) << w.asset;
    EXPECT_EQ(k.hits, w.hits) << w.asset;
    EXPECT_EQ(k.one_shot, w.one_shot) << w.asset;
    EXPECT_EQ(k.points, std::set<std::string>{w.points}) << w.asset;
    total += k.hits;
  }
  EXPECT_EQ(total, 169);
}

// Blue rows swing with the camera, half a radian apart from right to left;
// the teal shooters bob with the clock, all at one offset.
TEST_F(Levels1011, Level11BlueRowsFollowTheCameraAndShootersTheClock) {
  Layout& L = set_up("Level11");
  std::vector<DisplayRef> blue, teal;
  for (const auto& o : L.find_layer(layer_name::NPCs)->objects) {
    if (o->record->assetName == "monster_blue.png") blue.push_back(o->view);
    if (o->record->assetName == "monster_teal.png") teal.push_back(o->view);
  }
  ASSERT_EQ(blue.size(), 48u);
  ASSERT_EQ(teal.size(), 13u);
  for (double cam : {0.0, 3 * kTwoPi / 0.004}) {
    behave_at(L, cam, blue);
    for (const auto& m : blue) {
      const double k = std::stod(m->fields.string("hover_offset"));
      EXPECT_NEAR(m->y - m->fields.number("start_y"), 256 * std::sin(k), 1e-6) << m->name;
    }
  }
  // Each row is made from its right end: offsets grow leftwards, 96 apart.
  for (std::size_t r = 0; r < 6; ++r) {
    const auto& row = std::vector<DisplayRef>(blue.begin() + 8 * r, blue.begin() + 8 * r + 8);
    for (std::size_t k = 1; k < 8; ++k) EXPECT_EQ(row[k - 1]->x - row[k]->x, 96);
  }
  // The camera does not move the shooters; the clock does.
  game.globals.Frametime_total_ms = 2500;
  behave_at(L, 0, teal);
  const double d0 = teal[0]->y - teal[0]->fields.number("start_y");
  behave_at(L, 9000, teal);
  EXPECT_EQ(teal[0]->y - teal[0]->fields.number("start_y"), d0);
  EXPECT_NEAR(d0, 32 * std::sin(2.5), 1e-9);
  for (const auto& t : teal) EXPECT_NEAR(t->y - t->fields.number("start_y"), d0, 1e-9) << t->name;
}

// ---- played from the start ---------------------------------------------------------

class Play1011 : public ::testing::TestWithParam<const char*> {
 protected:
  Play1011() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  static GameOptions no_save() {
    GameOptions go;
    go.load_save = false;
    return go;
  }
  Engine engine;
  Game game;
};

// All through a run to the flag every moving monster's body stays where its
// picture is, and the waves tied to the camera where their rule puts them.
TEST_P(Play1011, MovingMonstersKeepTheirBodiesAndWavesThroughARun) {
  PlayOptions o;
  o.layout = GetParam();
  o.autopilot = true;
  o.never_die = true;
  int checked = 0;
  auto check = [&](std::uint64_t frame) {
    if (frame == 0 || frame % 97 != 0 || !game.session->myLevel) return true;
    for (const auto& obj : game.session->myLevel->find_layer(layer_name::NPCs)->objects) {
      const DisplayObject& v = *obj->view;
      if (v.is_removed() || !v.fields.has("ai") || !game.physics.has_body(v) || !npc_is_active(game, v)) continue;
      const Point b = game.physics.body_position(v);
      EXPECT_NEAR(b.x, v.x, 1.0) << v.name << " at frame " << frame;
      EXPECT_NEAR(b.y, v.y, 1.0) << v.name << " at frame " << frame;
      ++checked;
      // The waves tied to the camera hold their path although a fireball's body is dynamic.
      if (v.fields.string("ai") == "hover" && v.fields.flag("offset_by_player")) {
        const double k = v.fields.number("hover_speed") * 0.0001 * 4;
        const double want = v.fields.number("start_y") + v.fields.number("hover_pct") * engine.stage.content_height *
                                                             std::sin(game.session->myLevel->cameraPos.x * k +
                                                                      v.fields.number("hover_offset"));
        EXPECT_NEAR(v.y, want, 0.5) << v.name << " at frame " << frame;
      }
    }
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, check, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, Play1011, ::testing::Values("Level10", "Level11"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace wb
