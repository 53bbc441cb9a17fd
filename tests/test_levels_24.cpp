// Level 24 as the game builds it: the flag group in a layer after the hero's
// and the serpent alone in a last layer fixed to the screen, its head parked
// above the view with a solid body until the fight; a Flag Trigger of the
// hazard category beside speed triggers of the sensor one; three coins that
// share their names with other objects; the two supersize power-ups; and the
// crossed bars, which start from their placed angles. Play tests fight the
// real serpent in the real level through its four phases to the win, and pass
// the flag invincible without winning. Level24b, the scratch layout beside it,
// holds one picture and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "app/play.h"
#include "gameplay/avatar.h"
#include "gameplay/boss_snake.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/play_counts.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

class Level24 : public ::testing::Test {
 protected:
  Level24() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void set_up() {
    LevelRequest r;
    r.layout = "Level24";
    r.level_index = level_index_of("Level24");
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }
  ObjectRef object(const std::string& name) const { return game.session->myLevel->find_object(name); }
  static std::string prop(const ObjectRef& o, const char* key) { return o->view->fields.string(key); }
  // The world box of an object's fixtures (its layer may have stood still).
  Aabb box_of(const DisplayRef& v) const {
    Aabb b{1e18, 1e18, -1e18, -1e18};
    for (const auto& f : game.physics.fixtures(*v))
      for (Point p : f.points) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
      }
    return b;
  }

  Engine engine;
  Game game;
};

TEST_F(Level24, FlagAfterTheHeroAndTheSerpentAloneOnTopFixedToTheScreen) {
  auto r = load_layout(engine, "Level24");
  ASSERT_TRUE(r) << r.error;
  const Layout& L = *r.layout;
  struct Want {
    const char* name;
    double sx, sy;
    bool repeated;
    std::size_t count;
  };
  const std::vector<Want> want = {
      {"Triggers", 1, 0, false, 1}, {"NPCs", 1, 1, false, 143},  {"Player", 1, 1, false, 4},
      {"Flag", 1, 1, false, 5},     {"Save", 1, 1, false, 2},    {"Coins", 1, 1, false, 147},
      {"Powerups", 1, 1, false, 2}, {"Walls", 1, 1, false, 0},   {"Trail", 1, 0, false, 0},
      {"fg", 1.5, 1.5, true, 0},    {"Boundries", 2, 1, true, 6}, {"Boss", 0, 0, false, 1}};
  ASSERT_EQ(L.draw_order.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    const Layer& got = *L.draw_order[i];
    EXPECT_EQ(got.name, want[i].name);
    EXPECT_EQ(got.speed.x, want[i].sx);
    EXPECT_EQ(got.speed.y, want[i].sy);
    EXPECT_EQ(got.repeated, want[i].repeated);
    EXPECT_EQ(got.objects.size(), want[i].count);
    EXPECT_EQ(L.find_layer(want[i].name), &got);  // empty layers are found by name too
  }
  // Three coins bear the names of other objects, and the level loads with them.
  for (const char* shared : {"img_961", "img_1137", "img_1138"}) {
    int n = 0;
    for (const auto& l : L.draw_order)
      for (const auto& o : l->objects) n += o->record->name == shared;
    EXPECT_EQ(n, 2) << shared;
  }
  const auto& coins = L.find_layer("Coins")->objects;
  EXPECT_EQ(coins.front()->record->name, "img_138");
  EXPECT_EQ(coins.back()->record->name, "img_1191");
  EXPECT_EQ(coins.back()->record->x, 12312);
  EXPECT_EQ(coins.back()->record->y, 200);
  EXPECT_TRUE(std::all_of(coins.begin(), coins.end(), [](const ObjectRef& o) {
    return o->record->cls == "Coin" && !o->view->fields.has("coins");
  }));
  r.layout->remove();

  set_up();
  const LevelProps p = read_level_props(*game.session->myLevel);
  EXPECT_EQ(p.star1, 8000);
  EXPECT_EQ(p.star2, 24000);
  EXPECT_EQ(p.star3, 29000);
  EXPECT_EQ(p.background, "Sky BG");
  EXPECT_FALSE(p.default_level_speed);
  // The head waits above the view, in screen units, solid until the fight.
  auto boss = object("boss3");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->layer->name, "Boss");
  EXPECT_EQ(boss->view->x, 624);
  EXPECT_EQ(boss->view->y, -272);
  EXPECT_EQ(prop(boss, "always_active"), "1");
  EXPECT_EQ(prop(boss, "ai"), "");
  auto head = PhysicsWorld::body_of(*boss->view);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->type(), BodyType::Static);
  EXPECT_FALSE(head->is_sensor());
  // The Flag Trigger is a hazard-category sensor, so an invincible hero (whose
  // body then meets only sensors) passes it; the speed triggers meet it either way.
  const auto category_of = [&](const char* name) {
    auto o = object(name);
    EXPECT_TRUE(o) << name;
    auto f = o ? game.physics.fixtures(*o->view) : std::vector<FixtureShape>{};
    EXPECT_EQ(f.size(), 1u) << name;
    return f.empty() ? 0 : f[0].category;
  };
  EXPECT_EQ(category_of("Flag Trigger"), category_hazard);
  EXPECT_EQ(category_of("rect_118"), category_sensor);
  EXPECT_EQ(category_of("rect_120"), category_sensor);
  EXPECT_EQ(read_trigger(*object("rect_120")->view).boss_battle, 3);
  // Two supersize power-ups: one second in the box, five over the bar.
  const auto& ups = game.session->myLevel->find_layer("Powerups")->objects;
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(prop(ups[0], "grow_duration"), "1");
  EXPECT_EQ(prop(ups[1], "grow_duration"), "5");
  for (const auto& u : ups)
    EXPECT_EQ(u->record->custom.back(), (std::pair<std::string, std::string>{"sprite", "powerup_size"}));
}

// Each crossed pair turns from its placed 135 and 45 degrees, so its bars
// stay at right angles as the camera moves.
TEST_F(Level24, CrossedBarsStartFromTheirPlacedAnglesAndStayCrossed) {
  set_up();
  game.globals.Never_die = true;
  engine.touch("began", 480, 320);
  engine.touch("ended", 480, 320);
  engine.run_frames(330);  // the first two pairs are on the screen
  const double seen_to = game.session->myLevel->cameraPos.x + 960;
  int pairs = 0;
  const auto& npcs = game.session->myLevel->find_layer("NPCs")->objects;
  for (std::size_t i = 0; i + 1 < npcs.size(); ++i) {
    const auto &a = npcs[i], &b = npcs[i + 1];
    if (prop(a, "ai") != "rotate" || a->record->rotation != 135 || a->record->x > seen_to) continue;
    ++pairs;
    SCOPED_TRACE(a->record->name);
    EXPECT_EQ(b->record->rotation, 45);
    EXPECT_EQ(a->view->x, b->view->x);
    EXPECT_EQ(a->view->y, b->view->y);
    EXPECT_NEAR(a->view->rotation - b->view->rotation, 90, 1e-9);
    EXPECT_NE(a->view->rotation, 135);  // it has turned
  }
  EXPECT_EQ(pairs, 2);
}

// The whole level flown by a player who never dies: the boss trigger starts
// the serpent, each supersized touch knocks it back a phase (four marks, then
// three, two, one, none), the flag group waits on the screen through the
// fight, the victory call comes once at the fourth, and the flag that then
// scrolls in ends the level in the win.
TEST_F(Level24, TheRealSerpentFightInTheRealLevelEndsInTheWin) {
  PlayCounts counts(game);
  PlayOptions o;
  o.layout = "Level24";
  o.autopilot = true;
  o.never_die = true;
  std::vector<int> hp_steps, phases;
  bool flag_held = false, flag_moving_after = false, segments_seen = false;
  std::uint64_t victory_frame = 0;
  auto after = [&](std::uint64_t frame) {
    if (frame == 0) return true;
    if (const DisplayRef boss = game.session->Boss_npc) {
      const int hp = static_cast<int>(game.session->Boss_enemy_hp);
      if (hp_steps.empty() || hp_steps.back() != hp) hp_steps.push_back(hp);
      const int phase = static_cast<int>(boss->fields.number("phase"));
      if (phase && (phases.empty() || phases.back() != phase)) phases.push_back(phase);
      segments_seen = segments_seen || boss3_segments(boss).size() == 8;
      Layer* flag = game.session->myLevel->find_layer("Flag");
      if (hp > 0 && flag && flag->speed.x == 0) flag_held = true;
      if (counts.victories && !victory_frame) victory_frame = frame;
      if (victory_frame && flag && flag->speed.x == 1) flag_moving_after = true;
    }
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_TRUE(segments_seen);
  EXPECT_EQ(hp_steps, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(counts.victories, 1);
  EXPECT_TRUE(flag_held) << "the flag group waits during the fight";
  EXPECT_TRUE(flag_moving_after) << "and scrolls in after it";
  EXPECT_GT(out["frames"].get<std::uint64_t>(), victory_frame);
}

// After the fight the hero is made invincible before the slow-down trigger
// and kept so until it is past the Flag Trigger: the slow-down acts all the
// same, the flag does not. The supersize that beat the serpent may still run
// then, and its end (the shrink, then its own second of invincibility) puts
// the body back in its normal form; so the shield is put back after the
// game's tweens and timers and before the world's step, every frame.
TEST_F(Level24, AnInvincibleHeroSlowsDownButPassesTheFlagWithoutWinning) {
  PlayOptions o;
  o.layout = "Level24";
  o.autopilot = true;
  o.never_die = true;
  o.frames = 6000;
  auto shield = std::make_shared<bool>(false);
  auto invincible_form = [this] {
    for (const auto& f : game.physics.fixtures(*game.session->Avatar))
      if (f.category & category_hero) return f.mask == mask::hero_invincible;
    return false;
  };
  engine.step_hooks.insert(engine.step_hooks.begin(), [this, shield, invincible_form](double) {
    if (!*shield || !game.session->Avatar || game.session->Avatar->is_removed() || invincible_form()) return;
    const Point v = game.physics.linear_velocity(*game.session->Avatar);
    avatar_create_physics(*game.session, game.session->Avatar, "invincible", 1);  // no timer: it stays so
    game.physics.set_linear_velocity(game.session->Avatar, v.x, v.y);
  });
  bool beaten = false, passed = false;
  std::vector<std::uint64_t> bare;  // frames flown in the normal form after the shield
  auto after = [&](std::uint64_t frame) {
    if (frame == 0 || !game.session->Avatar) return true;
    beaten = beaten || (game.session->Boss_npc && game.session->Boss_enemy_hp <= 0);
    if (!beaten) return true;
    const DisplayRef hero = game.session->Avatar;
    const double x = hero->x, r = 48;
    const Aabb slow = box_of(object("rect_118")->view), flag = box_of(object("Flag Trigger")->view);
    if (*shield && !invincible_form()) bare.push_back(frame);
    if (!*shield && x + r > slow.x0 - 300) *shield = true;  // from the coming frame on
    if (*shield && !passed && x - r > flag.x1 + 10) {
      passed = true;
      EXPECT_EQ(game.avatar_state(), HeroState::Normal);
      EXPECT_NEAR(game.session->myLevel->fields.number("level_speed"), 300, 1e-6);
      return false;
    }
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  *shield = false;
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_TRUE(passed) << out.dump();
  EXPECT_TRUE(bare.empty()) << "normal form from frame " << (bare.empty() ? 0 : bare.front());
  EXPECT_NE(out["result"], "win");
}

TEST(Level24b, OnePictureOnFiveScreensAndNothingElse) {
  Engine engine(source_options());
  engine.system.quiet = true;
  auto r = load_layout(engine, "Level24b");
  ASSERT_TRUE(r) << r.error;
  const Layout& L = *r.layout;
  EXPECT_EQ(L.file->canvasWidth, 4800);
  EXPECT_EQ(L.file->parallaxInfinite, false);
  EXPECT_TRUE(L.file->properties.empty());
  EXPECT_FALSE(L.find_layer(layer_name::Player));
  ASSERT_EQ(L.draw_order.size(), 1u);
  const Layer& layer = *L.draw_order[0];
  EXPECT_EQ(layer.name, "Layer 1");
  EXPECT_FALSE(layer.repeated);
  ASSERT_EQ(layer.objects.size(), 1u);
  const auto& boat = layer.objects[0];
  EXPECT_FALSE(boat->view->body);  // neither the asset nor the object gives a body
  EXPECT_EQ(boat->record->x - boat->record->width / 2, 960);
  EXPECT_EQ(boat->record->x + boat->record->width / 2, 1920);
  EXPECT_EQ(boat->record->y + boat->record->height / 2, 640);
  r.layout->remove();
}

}  // namespace
}  // namespace wb
