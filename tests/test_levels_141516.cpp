// Levels 14, 15 and 16 as the game builds them: the two dark caves, whose
// darkness flag is "true" in one and "1" in the other; the bobbing cave's
// gates leaning by their binders and its two hover runs riding one wave of
// the camera; the ice cave's six towers turning with the camera in parallel
// pairs while the other nineteen stand still; the laser level's monsters,
// every one scoring and exploding, with the chaser its y 360 row lacked made
// like its neighbours. A play test flies the laser level and watches its
// flocks close in and its chasers keep their half turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

class Levels141516 : public ::testing::Test {
 protected:
  Levels141516() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~Levels141516() override {
    if (game.session->myLevel) game.leave_level();
  }
  Layout& set_up(const std::string& name) {
    LevelRequest req;
    req.layout = name;
    req.level_index = level_index_of(name);
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  DisplayRef view(const std::string& name) const {
    auto o = game.session->myLevel->find_object(name);
    EXPECT_TRUE(o) << name;
    return o ? o->view : nullptr;
  }
  std::vector<ObjectRef> npcs() const { return game.session->myLevel->find_layer(layer_name::NPCs)->objects; }
  // Runs every registered behaviour of the layer once at this camera x, in
  // creation order (each binder before its pipes), as a frame would.
  void behave_at(double camera_x) {
    game.session->myLevel->cameraPos.x = camera_x;
    for (const auto& o : npcs())
      if (o->view->fields.has("ai")) npc_process_ai(*game.session, o->view);
  }

  Engine engine;
  Game game;
};

// ---- what sets the three frames apart ------------------------------------------------

// Darkness is a flag tested for presence: "true" and "1" both shade the cave,
// under the HUD; the laser level has no shade and switches the laser on.
TEST_F(Levels141516, CavesAreDarkWhateverTheirFlagSaysAndTheLaserLevelFires) {
  struct Case {
    const char* level;
    const char* darkness;  // the property's text, "" for none
    bool laser;
  };
  for (const Case& c : {Case{"Level14", "true", false}, Case{"Level15", "1", false}, Case{"Level16", "", true}}) {
    SCOPED_TRACE(c.level);
    Layout& L = set_up(c.level);
    std::string text;
    for (const auto& [k, v] : L.file->properties)
      if (k == "darkness") text = v;
    EXPECT_EQ(text, c.darkness);
    const bool dark = *c.darkness != 0;
    EXPECT_EQ(read_level_props(L).darkness, dark);
    EXPECT_EQ(static_cast<bool>(game.session->darkness_shade), dark);
    if (dark) {
      EXPECT_EQ(L.view->children().back(), game.session->darkness_shade) << "the shade lies over every layer";
      EXPECT_EQ(L.draw_order.back()->name, "darkness");
      EXPECT_TRUE(L.draw_order.back()->objects.empty());
    }
    EXPECT_EQ(game.session->Laser_active, c.laser);
    game.leave_level();
  }
}

// ---- Level14 -----------------------------------------------------------------------

// Each pipe is tied to the binder made just before it; a fixed gate stands
// turned about its binder, and a bobbing gate rides the camera's wave with
// its pipes, "true" and "1" alike.
TEST_F(Levels141516, Level14GatesLeanByTheirBindersAndBobOnTheCamerasWave) {
  set_up("Level14");
  DisplayRef binder;
  int pipes = 0, bobbing = 0;
  for (const auto& o : npcs()) {
    if (o->record->cls == "binder") {
      binder = o->view;
      bobbing += o->view->fields.string("ai") == "hover";
    } else if (o->view->fields.string("ai") == "bind") {
      ++pipes;
      EXPECT_EQ(o->view->fields.object("bind_target"), binder) << o->record->name;
    }
  }
  EXPECT_EQ(pipes, 46);
  EXPECT_EQ(bobbing, 10);

  behave_at(4000);
  struct Want {
    const char* name;
    double x, y;
  };
  // Fixed gate 5 at rotation -10 with its pipes 16 right of the binder; the
  // bobbing gates at camera x 4000 (phases 21 and 26).
  for (const Want& w : {Want{"img_1109", 2917.41, 114.33}, Want{"img_1110", 3039.66, 807.63},
                        Want{"rect_72", 4208, 475.09}, Want{"img_73", 4204.72, 106.76},
                        Want{"img_74", 4243.24, 841.75}, Want{"rect_69", 4720, 459.09},
                        Want{"img_70", 4732.84, 91.32}, Want{"img_71", 4707.16, 826.87},
                        Want{"rect_75", 5280, 449.61}}) {
    SCOPED_TRACE(w.name);
    auto v = view(w.name);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->x, w.x, 0.01);
    EXPECT_NEAR(v->y, w.y, 0.01);
  }
  EXPECT_NEAR(view("img_1109")->rotation, -10, 1e-9);
  EXPECT_NEAR(view("img_73")->rotation, -3, 1e-9);
  EXPECT_NEAR(view("img_71")->rotation, 2, 1e-9);

  // The first two of each run share their offset: the one marked "true"
  // stays 16 below the one marked "1" wherever the camera is, and every
  // bobbing binder keeps within 128 of its start.
  for (double x : {0.0, 777.0, 4000.0, 9990.0, 12345.0}) {
    SCOPED_TRACE(x);
    behave_at(x);
    EXPECT_NEAR(view("rect_72")->y - view("rect_69")->y, 16, 1e-9);
    EXPECT_NEAR(view("rect_1220")->y - view("rect_1217")->y, 16, 1e-9);
    for (const auto& o : npcs())
      if (o->view->fields.string("ai") == "hover") {
        EXPECT_LE(std::abs(o->view->y - o->record->y), 128 + 1e-9) << o->record->name;
      }
  }
}

// ---- Level15 -----------------------------------------------------------------------

// Six towers turn from their placed angle as the camera advances, the pairs
// in step; the nineteen without class are not driven and never turn.
TEST_F(Levels141516, Level15TurningTowersFollowTheCameraInPairsTheRestStandStill) {
  set_up("Level15");
  std::vector<ObjectRef> turning, still;
  for (const auto& o : npcs())
    if (o->record->assetName == "Icy_tower_png") (o->record->cls == "NPC" ? turning : still).push_back(o);
  ASSERT_EQ(turning.size(), 6u);
  ASSERT_EQ(still.size(), 19u);
  for (const auto& o : turning) EXPECT_EQ(o->view->fields.number("rotate_base"), o->record->rotation);
  for (double x : {0.0, 300.0, 1000.0, 10544.0, 12000.0}) {
    SCOPED_TRACE(x);
    behave_at(x);
    for (const auto& o : turning)
      EXPECT_NEAR(o->view->rotation, x / 300 * o->view->fields.number("rotate_speed") + o->record->rotation, 1e-9)
          << o->record->name;
    EXPECT_NEAR(view("img_1158")->rotation, view("img_1166")->rotation, 1e-9);
    EXPECT_NEAR(view("img_1186")->rotation, view("img_1187")->rotation, 1e-9);
    for (const auto& o : still) {
      EXPECT_FALSE(o->view->fields.has("ai"));
      EXPECT_EQ(o->view->rotation, o->record->rotation) << o->record->name;
    }
  }
  // "-45" turns anticlockwise: its angle falls as the camera advances.
  behave_at(1000);
  const double before = view("img_1186")->rotation;
  behave_at(1100);
  EXPECT_NEAR(view("img_1186")->rotation - before, -15, 1e-9);
}

// ---- Level16 -----------------------------------------------------------------------

// Every monster scores and explodes under the laser; the chaser added at
// (14120, 360) is made exactly like the chasers beside it.
TEST_F(Levels141516, Level16MonstersScoreAndExplodeAndTheAddedChaserMatchesItsRow) {
  set_up("Level16");
  int monsters = 0, with_hp = 0;
  for (const auto& o : npcs()) {
    if (o->record->assetName.rfind("monster_", 0) != 0) continue;
    ++monsters;
    SCOPED_TRACE(o->record->name);
    EXPECT_TRUE(o->view->fields.has("points"));
    EXPECT_TRUE(o->view->fields.has("laser_explosion"));
    with_hp += o->view->fields.has("hp");
    EXPECT_FALSE(o->view->fields.has("stomp"));
  }
  EXPECT_EQ(monsters, 171);
  EXPECT_EQ(with_hp, 66);

  auto added = game.session->myLevel->find_object("img_2304"), left = game.session->myLevel->find_object("img_2303"),
       right = game.session->myLevel->find_object("img_2305");
  ASSERT_TRUE(added && left && right);
  const auto& a = *added->record;
  EXPECT_EQ(a.x, 14120);
  EXPECT_EQ(a.y, left->record->y);
  EXPECT_EQ(a.custom, left->record->custom);
  EXPECT_EQ(a.custom, right->record->custom);
  EXPECT_EQ(a.assetName, left->record->assetName);
  EXPECT_EQ(a.rotation, 180);
  EXPECT_EQ(a.width, left->record->width);
  EXPECT_EQ(a.xScale, left->record->xScale);
  ASSERT_EQ(a.physics.shapes.size(), 1u);
  EXPECT_EQ(a.physics.shapes[0].shape, left->record->physics.shapes[0].shape);
  // It stands in layer order between its row's last editor chaser and the next.
  const auto all = npcs();
  ASSERT_GE(all.size(), 139u);
  EXPECT_EQ(all[136], left);
  EXPECT_EQ(all[137], added);
  EXPECT_EQ(all[138], right);
}

// Through a run to the flag the purple flocks move only the way their
// speed_y points (upper ones down, lower ones up, closing in), and chasers
// follow the hero's height without leaving their half turn.
TEST_F(Levels141516, Level16FlocksCloseInAndChasersKeepTheirTurnInPlay) {
  PlayOptions o;
  o.layout = "Level16";
  o.autopilot = true;
  o.never_die = true;
  int moved = 0, chasers_seen = 0;
  auto check = [&](std::uint64_t frame) {
    if (frame == 0 || frame % 11 != 0 || !game.session->myLevel) return true;
    for (const auto& obj : game.session->myLevel->find_layer(layer_name::NPCs)->objects) {
      const DisplayObject& v = *obj->view;
      if (v.is_removed() || v.fields.flag("dying") || !npc_is_active(game, v)) continue;
      const auto& r = *obj->record;
      if (r.assetName == "monster_purple.png" && v.fields.has("speed_y")) {
        const double dy = v.y - r.y;
        EXPECT_GE(dy * v.fields.number("speed_y"), 0) << r.name << " at frame " << frame;
        moved += std::abs(dy) > 10;
      }
      if (v.fields.flag("follow_no_rotate")) {
        EXPECT_EQ(v.rotation, 180) << r.name << " at frame " << frame;
        ++chasers_seen;
      }
    }
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, check, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_GT(moved, 20);
  EXPECT_GT(chasers_seen, 20);
}

}  // namespace
}  // namespace wb
