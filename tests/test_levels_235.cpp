// What sets Levels 2, 3 and 5 apart, beyond what every level keeps
// (tests/test_levels_shared.cpp) and what their generators assert
// (tools/levels/make_level2.py ...): Level2's fire bars and the log and pipes
// that stay unbound, Level3's coin names and its frame that repeats Level2's
// without a save point, Level5's course without any behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/drawn_pixels.h"
#include "tests/scratch_dir.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

// ---- what sets each level apart ----------------------------------------------------

class LevelSetUp : public ::testing::Test {
 protected:
  LevelSetUp() : engine(source_options()), game(engine) { engine.system.quiet = true; }
  ~LevelSetUp() override {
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
  Engine engine;
  Game game;
};

// Level 2 with its repeated bounds copied over themselves up to the shapes a
// layout may hold: the layer tiles after its bodies are made, and its copies
// stop at the world's bound, said once, while the level plays on.
TEST_F(LevelSetUp, Level2WithItsBoundsStackedKeepsTheWorldsShapes) {
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level2.json", std::ios::binary);
  auto doc = nlohmann::ordered_json::parse(in);
  int shapes = 0;
  for (const auto& l : doc["layers"])
    for (const auto& o : l["objects"])
      if (o["physics"]["isEnabled"].get<bool>()) shapes += int(o["physics"]["shapes"].size());
  for (auto& l : doc["layers"]) {
    if (l["name"] != "Boundries") continue;
    const auto originals = l["objects"];
    int per_copy = 0;
    for (const auto& o : originals) per_copy += int(o["physics"]["shapes"].size());
    ASSERT_GT(per_copy, 0);
    for (int k = 0; shapes + per_copy <= layout::kMaxBodyShapes; ++k, shapes += per_copy)
      for (auto o : originals) {
        o["name"] = o["name"].get<std::string>() + "_" + std::to_string(k);
        l["objects"].push_back(o);
      }
  }
  auto read = layout::read_layout_text(doc.dump(), "levels/Level2.json");
  ASSERT_TRUE(read) << read.error;
  PlayOptions o;
  o.layout = "Level2";
  o.file = read.file;
  o.never_die = true;
  o.frames = 60;
  for (std::uint64_t f = 1; f < o.frames; f += 9) o.taps.push_back(f);
  std::size_t most = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t) {
    most = std::max(most, game.physics.shape_count());
    return true;
  }, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["frames"], 60);
  EXPECT_GT(out["camera_x"].get<double>(), 0) << "the level plays on";
  EXPECT_GT(most, std::size_t(kMaxWorldShapes) - 64);
  EXPECT_LE(most, std::size_t(kMaxWorldShapes));
  int logged = 0;
  for (const auto& l : engine.system.log_lines()) logged += l.find("tile copies a side, not") != std::string::npos;
  EXPECT_EQ(logged, 1);
}

// Level 2 with none of its own coins left: its two rings, which copy a
// level's coin where it has one, are made of the coin the game ships (they
// were once a picture no build holds, drawn as the missing picture's
// checkerboard), drawn as coins where they pass the screen, and taken.
TEST_F(LevelSetUp, RingsOfALevelWithoutPlainCoinsShowTheShippedCoin) {
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level2.json", std::ios::binary);
  auto doc = nlohmann::ordered_json::parse(in);
  for (auto& l : doc["layers"]) {
    auto& objs = l["objects"];
    for (std::size_t i = objs.size(); i-- > 0;)
      if (objs[i]["class"] == "Coin") objs.erase(i);
  }
  auto read = layout::read_layout_text(doc.dump(), "levels/Level2.json");
  ASSERT_TRUE(read) << read.error;
  PlayOptions o = autopilot_kept_alive("Level2");
  o.file = read.file;
  const std::filesystem::path shot = test::test_scratch_path("wb_ring_coin") += ".png";
  int looked = 0, magenta = 0, gold = 0;
  std::size_t ring_coins = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t) {
    const auto& rings = game.session->coin_rings;
    if (ring_coins == 0)
      for (const auto& r : rings) ring_coins += r.coins.size();
    if (looked >= 3 || rings.empty()) return true;
    // The first ring's coins that stand well inside the screen, drawn.
    std::vector<Point> shown;
    for (const auto& c : rings[0].coins) {
      if (c->is_removed()) continue;
      const Point at = c->local_to_content(0, 0);
      if (at.x > 40 && at.x < 920 && at.y > 40 && at.y < 600) shown.push_back(at);
    }
    if (shown.size() < 3) return true;
    ++looked;
    engine.render();
    const auto px = frame_pixels(engine, shot);
    EXPECT_EQ(px.size(), 960u * 640u * 4u);
    if (px.size() != 960u * 640u * 4u) return false;
    for (const Point at : shown)
      for (int y = int(at.y) - 20; y <= int(at.y) + 20; ++y)
        for (int x = int(at.x) - 20; x <= int(at.x) + 20; ++x) {
          const Uint8* p = &px[(std::size_t(y) * 960 + std::size_t(x)) * 4];
          magenta += p[0] > 240 && p[1] < 20 && p[2] > 240;
          gold += p[0] > 180 && p[1] > 120 && p[2] < 90 && p[0] > p[2] + 100;
        }
    return true;
  }, &error);
  std::filesystem::remove(shot);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win");
  ASSERT_EQ(game.session->coin_rings.size(), 2u);
  EXPECT_EQ(ring_coins, 12u);
  for (const auto& r : game.session->coin_rings)
    for (const auto& c : r.coins) {
      EXPECT_EQ(c->cls, "Coin");
      int w = 0, h = 0;
      EXPECT_TRUE(engine.stage.resources->image_size(c->sheet() ? c->sheet()->file : c->image, w, h))
          << c->name << " shows a picture no file holds";
    }
  EXPECT_EQ(looked, 3) << "the first ring never stood on the screen";
  EXPECT_EQ(magenta, 0) << "the missing picture's checkerboard shows";
  EXPECT_GT(gold, 3 * 100) << "too little of the coins' gold shows";
  // Only ring coins were left to take.
  EXPECT_GT(out["coins"].get<double>(), 0);
}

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
    npc_process_ai(*game.session, pv);
    std::vector<ObjectRef> arm;
    for (const auto& o : L.find_layer(layer_name::NPCs)->objects)
      if (o->view->fields.object("bind_target") == pv) arm.push_back(o);
    ASSERT_EQ(arm.size(), 4u);
    std::set<long> dists;
    for (const auto& o : arm) {
      const DisplayRef f = o->view;
      EXPECT_EQ(o->record->custom, (layout::Assignments{{"sprite", "fireball"}, {"ai", "bind"}}));
      dists.insert(std::lround(f->fields.number("bind_dist")));
      npc_process_ai(*game.session, f);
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
    npc_process_ai(*game.session, v);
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

// Level5: nothing has a behaviour; twelve cactus pairs, six before a swarm
// of cactus enemies that drift by speed_x and speed_y alone and six after it.
TEST_F(LevelSetUp, Level5CactiAndEnemiesStandWithoutBehaviours) {
  Layout& L = set_up("Level5");
  const auto npcs = L.find_layer(layer_name::NPCs)->objects;
  std::string kinds;  // "c" a cactus, "e" an enemy, after the flag group
  for (std::size_t i = 3; i < npcs.size(); ++i) {
    const auto& rec = *npcs[i]->record;
    SCOPED_TRACE(rec.name);
    if (rec.assetName == "cactus_png") {
      kinds += 'c';
      EXPECT_EQ(rec.cls, "");
      EXPECT_FALSE(rec.physics.isSensor);
      EXPECT_TRUE(rec.custom.empty());
    } else {
      kinds += 'e';
      EXPECT_EQ(rec.cls, class_name::NPC);
      EXPECT_TRUE(rec.physics.isSensor);
      EXPECT_EQ(rec.physics.bodyType, "static");
      ASSERT_EQ(rec.custom.size(), 5u);
      const layout::Assignments head = {{"sprite", "enemy_cactus"}, {"speed_x", "-200"}, {"points", "200"},
                                        {"ag", "3"}};
      EXPECT_EQ(layout::Assignments(rec.custom.begin(), rec.custom.begin() + 4), head);
      EXPECT_EQ(rec.custom[4].first, "speed_y");
    }
  }
  EXPECT_EQ(kinds, std::string(12, 'c') + std::string(11, 'e') + std::string(12, 'c'));
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects) EXPECT_FALSE(o->view->fields.has("ai")) << o->view->name;
}

}  // namespace
}  // namespace wb
