// Levels 4 and 6 as the game sets them up, for what sets each apart.
// Level4: its own starting speed, and the weak gravity its layout sets,
// which the background built after it replaces so that the gates can be
// passed; pipes tied to the binder nearest in x (not
// in a straight line) and tilted with it; the lone pipe that stays a plain
// solid; the chests that wear "chest_no_cloud". Level6: the supersize
// power-up in its gate, the brick walls a supersized hero breaks tile by
// tile, and the stacks whose middle pipe hovers on a triangle wave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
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

constexpr double kPi = 3.14159265358979323846;

class Levels46 : public ::testing::Test {
 protected:
  Levels46() : engine(source_options()), game(engine) { engine.system.quiet = true; }
  ~Levels46() override {
    if (game.session->myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    if (game.session->myLevel) game.leave_level();
    LevelRequest req;
    req.layout = name;
    req.hero_index = 6;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  std::vector<ObjectRef> npcs() const { return game.session->myLevel->find_layer(layer_name::NPCs)->objects; }
  // Runs the behaviours of `views` in order at camera x `cx`, as a frame would.
  void run_at(double cx, const std::vector<DisplayRef>& views) {
    game.session->myLevel->cameraPos.x = cx;
    for (const auto& v : views) npc_process_ai(*game.session, v);
  }

  Engine engine;
  Game game;
};

// ---- Level4 -----------------------------------------------------------------------------

TEST_F(Levels46, Level4PlaysAtItsOwnSpeedUnderTheGravityItsBackgroundSets) {
  Layout& L = set_up("Level4");
  EXPECT_EQ(L.file->properties, (layout::Assignments{{"star1", "7000"},
                                                     {"star2", "20000"},
                                                     {"star3", "29500"},
                                                     {"background", "Underwater BG"},
                                                     {"default_level_speed", "260"}}));
  ASSERT_TRUE(game.session->bgLevel);
  EXPECT_EQ(game.session->bgLevel->name, "Underwater BG");
  // The layout keeps its tenth of the usual gravity, but the background is
  // built after it and sets the usual one, as every other layout does; the
  // run starts at the level's own speed.
  EXPECT_NEAR(L.file->engine.gravity.y, 0.980000019073486, 1e-6);
  EXPECT_NEAR(game.session->bgLevel->file->engine.gravity.y, 9.80000019073486, 1e-6);
  EXPECT_NEAR(game.physics.gravity().y, 9.80000019073486, 1e-6);
  EXPECT_EQ(game.physics.gravity().x, 0);
  EXPECT_EQ(L.fields.number("level_speed"), 260);
  // The ground under water is the cave floor, not grass.
  for (const auto& o : L.find_layer(layer_name::Boundries)->objects) {
    if (o->record->objType == layout::ObjType::Image) {
      EXPECT_EQ(o->record->assetName, "cave_stage_png");
    }
  }

  Layout& six = set_up("Level6");
  EXPECT_NEAR(game.physics.gravity().y, 9.80000019073486, 1e-6);
  EXPECT_NE(six.fields.number("level_speed"), 260);
}

// Every pipe belongs to the binder nearest to it in x. Tall gates stand close
// together, so the nearest binder in a straight line is often the next
// gate's: the level shows the difference on eleven pipes.
TEST_F(Levels46, Level4PipesTieToTheBinderNearestInXAndTiltWithIt) {
  Layout& L = set_up("Level4");
  std::vector<DisplayRef> binders, pipes;
  for (const auto& o : npcs()) {
    if (o->view->cls == class_name::binder) binders.push_back(o->view);
    if (o->view->fields.string("ai") == "bind") pipes.push_back(o->view);
  }
  ASSERT_EQ(binders.size(), 24u);
  ASSERT_EQ(pipes.size(), 48u);
  int straight_line_misses = 0;
  std::map<const DisplayObject*, int> per_binder;
  for (const auto& p : pipes) {
    SCOPED_TRACE(p->name);
    const DisplayRef b = p->fields.object("bind_target");
    ASSERT_TRUE(b);
    ++per_binder[b.get()];
    EXPECT_LE(std::abs(p->x - b->x), 16);
    DisplayRef nearest;
    double best = std::numeric_limits<double>::max();
    for (const auto& c : binders) {
      const double d = std::hypot(p->x - c->x, p->y - c->y);
      if (d < best) best = d, nearest = c;
    }
    straight_line_misses += nearest != b;
  }
  EXPECT_EQ(straight_line_misses, 11);
  EXPECT_EQ(per_binder.size(), 24u);  // two pipes on every binder
  for (const auto& [b, n] : per_binder) EXPECT_EQ(n, 2) << b->name;

  // A still gate keeps its placed tilt: each pipe sits at its layout offset
  // from the binder turned by the binder's rotation, and is itself turned.
  auto gate = L.find_object("rect_1243");  // tilted 30 degrees, the tightest level clearance
  ASSERT_TRUE(gate);
  const DisplayRef b = gate->view;
  for (const auto& p : pipes) {
    if (p->fields.object("bind_target") != b) continue;
    const double ox = p->x - b->x, oy = p->y - b->y;  // as laid out, upright
    run_at(0, {b, p});
    const double a = 30 * kPi / 180;
    EXPECT_NEAR(p->x, b->x + ox * std::cos(a) - oy * std::sin(a), 1e-6);
    EXPECT_NEAR(p->y, b->y + ox * std::sin(a) + oy * std::cos(a), 1e-6);
    EXPECT_NEAR(p->rotation, 30, 1e-9);
  }

  // The swinging gate follows the camera: 20 degrees either way, the same at the same camera x.
  auto swing = L.find_object("rect_1149");
  ASSERT_TRUE(swing);
  const double quarter = (kPi / 2) / (0.005 * 1.7);
  run_at(quarter, {swing->view});
  EXPECT_NEAR(swing->view->rotation, 20, 1e-9);
  run_at(3 * quarter, {swing->view});
  EXPECT_NEAR(swing->view->rotation, -20, 1e-9);

  // The lone pipe has no class: nobody registers, ties or moves it, and it stays solid.
  auto lone = L.find_object("img_266");
  ASSERT_TRUE(lone);
  const DisplayRef v = lone->view;
  EXPECT_EQ(v->cls, "");
  EXPECT_FALSE(v->fields.has("ai"));
  EXPECT_FALSE(v->fields.object("bind_target"));
  EXPECT_TRUE(game.physics.has_body(*v));
  run_at(5000, {v});
  EXPECT_EQ(v->x, 848);
  EXPECT_EQ(v->y, 688);
}

TEST_F(Levels46, Level4CoinTrailHoldsEveryCoinOnceAndChestsWithoutClouds) {
  Layout& L = set_up("Level4");
  std::set<std::pair<double, double>> spots;
  int coins = 0, images = 0, first_coin = 0;
  std::vector<std::pair<double, double>> chests;
  for (const auto& o : L.find_layer(layer_name::Coins)->objects) {
    const auto& rec = *o->record;
    ASSERT_EQ(rec.cls, class_name::Coin) << rec.name;
    EXPECT_TRUE(spots.insert({rec.x, rec.y}).second) << rec.x << "," << rec.y;
    if (rec.objType == layout::ObjType::Ellipse) {
      EXPECT_EQ(rec.custom, (layout::Assignments{{"coins", "20"}, {"sprite", "chest_no_cloud"}}));
      chests.push_back({rec.x, rec.y});
      coins += 20;
      continue;
    }
    ++images;
    ++coins;
    first_coin += rec.x == 520 && rec.y == 184;
  }
  EXPECT_EQ(images, 104);
  EXPECT_EQ(coins, 144);
  EXPECT_EQ(first_coin, 1);  // where the two halves of the trail meet: neither drops nor doubles it
  // One chest in the swinging gate's passage, one under the rotating bar's pivot.
  EXPECT_EQ(chests, (std::vector<std::pair<double, double>>{{8712, 552}, {4232, 312}}));
}

// ---- Level6 -----------------------------------------------------------------------------

TEST_F(Levels46, Level6PowerUpSitsInTheGapOfItsStillGate) {
  Layout& L = set_up("Level6");
  const auto ups = L.find_layer(layer_name::Powerups)->objects;
  ASSERT_EQ(ups.size(), 1u);
  const auto& up = *ups[0]->record;
  EXPECT_EQ(up.cls, "powerup");
  EXPECT_EQ(up.custom, (layout::Assignments{{"grow_duration", "10"}, {"sprite", "powerup_size"}}));
  EXPECT_TRUE(up.physics.isSensor);

  // The gate at x 7568 stands still; its gap holds the power-up however often it runs.
  std::vector<DisplayRef> gate;
  for (const auto& o : npcs())
    if (o->view->fields.string("ai") == "bind" && o->view->x == 7568) gate.push_back(o->view);
  ASSERT_EQ(gate.size(), 2u);
  const DisplayRef binder = gate[0]->fields.object("bind_target");
  ASSERT_TRUE(binder);
  EXPECT_FALSE(binder->fields.has("ai"));
  EXPECT_EQ(binder->rotation, -6);
  run_at(7000, {binder, gate[0], gate[1]});
  const double upper_end = gate[0]->y + 256, lower_end = gate[1]->y - 256;
  EXPECT_LT(upper_end, up.y - 56);
  EXPECT_GT(lower_end, up.y + 56);
}

TEST_F(Levels46, Level6BrickWallsAreSolidTilesOnTheirGrid) {
  set_up("Level6");
  std::map<std::pair<double, double>, std::string> heart;
  int red = 0, grey = 0, wall2 = 0;
  for (const auto& o : npcs()) {
    const auto& rec = *o->record;
    if (rec.assetName != "BtnRed_png" && rec.assetName != "BtnGrey_png") continue;
    SCOPED_TRACE(rec.name);
    EXPECT_EQ(rec.cls, class_name::NPC);
    EXPECT_TRUE(rec.custom.empty());
    EXPECT_EQ(rec.width, 48);
    EXPECT_FALSE(rec.physics.isSensor);
    EXPECT_EQ(rec.physics.bodyType, "static");
    ASSERT_EQ(rec.physics.shapes.size(), 1u);
    EXPECT_EQ(rec.physics.shapes[0].categoryBits, category_hazard);
    EXPECT_TRUE(game.physics.has_body(*o->view));
    (rec.assetName == "BtnRed_png" ? red : grey)++;
    if (rec.x < 9000) heart[{rec.x, rec.y}] = rec.assetName;
    else ++wall2;
  }
  EXPECT_EQ(red, 36);
  EXPECT_EQ(grey, 30);
  EXPECT_EQ(heart.size(), 42u);
  EXPECT_EQ(wall2, 24);
  for (const auto& [at, asset] : heart) {
    auto mirror = heart.find({2 * 8328 - at.first, at.second});
    ASSERT_NE(mirror, heart.end()) << at.first << "," << at.second;
    EXPECT_EQ(mirror->second, asset);
  }
  // 176 units stay free under both walls, so a hero of normal size can fly beneath.
  for (const auto& [at, asset] : heart) EXPECT_LE(at.second + 24, 464);
}

// The stacks' middle pipes hover on a triangle wave of the camera's x (lowest
// at every 1000, highest 500 past); their top and bottom pipes never move.
// The three gates between the walls sway with the clock, all in step.
TEST_F(Levels46, Level6StackMiddlesHoverLinearlyAndTheClockGatesSwayInStep) {
  set_up("Level6");
  std::vector<DisplayRef> middles, still, clock;
  for (const auto& o : npcs()) {
    const DisplayRef& v = o->view;
    if (o->record->assetName == "pipe_png") (v->cls == class_name::NPC ? middles : still).push_back(v);
    if (v->cls == class_name::binder && v->fields.has("ai") && !v->fields.has("offset_by_player"))
      clock.push_back(v);
  }
  ASSERT_EQ(middles.size(), 4u);
  ASSERT_EQ(still.size(), 8u);
  const double reach = 0.23 * engine.stage.content_height;
  for (const auto& m : middles) {
    SCOPED_TRACE(m->name);
    EXPECT_EQ(m->fields.string("hover_type"), "linear");
    const double rest = m->fields.number("start_y");
    run_at(3000, {m});
    EXPECT_NEAR(m->y, rest + reach, 1e-6);
    run_at(3500, {m});
    EXPECT_NEAR(m->y, rest - reach, 1e-6);
    run_at(3250, {m});
    EXPECT_NEAR(m->y, rest, 1e-6);
  }
  for (const auto& s : still) {
    EXPECT_FALSE(s->fields.has("ai"));
    const double y = s->y;
    run_at(3500, {s});
    EXPECT_EQ(s->y, y);
  }
  ASSERT_EQ(clock.size(), 3u);
  game.globals.Frametime_total_ms = 1234;
  run_at(0, clock);
  const double lift = clock[0]->y - clock[0]->fields.number("start_y");
  EXPECT_NEAR(lift, std::sin(1.234) * 0.2 * engine.stage.content_height, 1e-6);
  for (const auto& c : clock) EXPECT_NEAR(c->y - c->fields.number("start_y"), lift, 1e-9) << c->name;
}

// Played: the hero takes the power-up in its gate and, supersized, breaks
// through the heart, knocking off the tiles it touches and leaving the rest.
TEST(Level6Play, SupersizedHeroBreaksThroughTheHeartTileByTile) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  PlayOptions o;
  o.layout = "Level6";
  o.autopilot = true;
  o.never_die = true;
  bool grown = false;
  int knocked = -1, standing = -1;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t) {
        if (!game.session->myLevel) return true;
        grown = grown || (game.session->Avatar && game.session->Avatar->fields.flag("supersized"));
        if (game.session->myLevel->cameraPos.x < 8600) return true;
        knocked = standing = 0;
        for (const auto& obj : game.session->myLevel->find_layer(layer_name::NPCs)->objects) {
          const auto& rec = *obj->record;
          if (rec.x > 9000 || (rec.assetName != "BtnRed_png" && rec.assetName != "BtnGrey_png")) continue;
          (obj->view->fields.flag("wasDislodged") ? knocked : standing)++;
        }
        return false;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_TRUE(grown);
  EXPECT_GT(knocked, 0);
  EXPECT_GT(standing, 0);
  EXPECT_EQ(knocked + standing, 42);
}

}  // namespace
}  // namespace wb
