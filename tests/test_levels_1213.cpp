// Levels 12 and 13 as the game builds them: the dragon's level with its own
// layer set, its boss waiting out of view, its flag group that the fight
// holds still, and gates bound to the binder of their own row however their
// creation order runs; the dark cave with its shade on top, and its tilted
// gates bound across (not by straight distance) and turned by their binders.
// Play tests fight the real dragon in the real level to the win, and fly the
// cave with its light on the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "app/autopilot.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "gameplay/boss_dragon.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/play_counts.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

// A level set up by the game flow, hero placed, NPCs registered and bound,
// before its first frame.
class Level1213 : public ::testing::Test {
 protected:
  Level1213() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void set_up(const std::string& name) {
    LevelRequest r;
    r.layout = name;
    r.level_index = level_index_of(name);
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }
  ObjectRef object(const std::string& name) const { return game.session->myLevel->find_object(name); }
  std::vector<ObjectRef> layer(const char* name) const {
    Layer* l = game.session->myLevel->find_layer(name);
    return l ? l->objects : std::vector<ObjectRef>{};
  }
  static std::string prop(const ObjectRef& o, const char* key) { return o->view->fields.string(key); }
  // The layout as its file builds it, before the game flow dresses it.
  std::shared_ptr<Layout> as_built(const std::string& name) {
    auto r = load_layout(engine, name);
    EXPECT_TRUE(r) << r.error;
    return r.layout;
  }

  Engine engine;
  Game game;
};

struct LayerWant {
  const char* name;
  double sx, sy;
  bool repeated;
  std::size_t count;
};

void expect_layers(const Layout& L, const std::vector<LayerWant>& want) {
  ASSERT_EQ(L.draw_order.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    const Layer& got = *L.draw_order[i];
    EXPECT_EQ(got.name, want[i].name);
    EXPECT_EQ(got.speed.x, want[i].sx);
    EXPECT_EQ(got.speed.y, want[i].sy);
    EXPECT_EQ(got.repeated, want[i].repeated);
    EXPECT_EQ(got.objects.size(), want[i].count);
  }
}

// ---- Level12 ---------------------------------------------------------------------

TEST_F(Level1213, DragonLevelHasItsOwnLayersAndTheBossWaitsOutOfView) {
  auto built = as_built("Level12");
  ASSERT_TRUE(built);
  expect_layers(*built, {{"Triggers", 1, 0, false, 1}, {"Flag", 1, 1, false, 5}, {"distant_boss", 0.5, 1, false, 1},
                    {"NPCs", 1, 1, false, 96}, {"Boss", 0, 0, false, 5}, {"Player", 1, 1, false, 4},
                    {"Save", 1, 1, false, 2}, {"Coins", 1, 1, false, 74}, {"Boundries", 2, 1, true, 6}});
  built->remove();
  set_up("Level12");
  const Layout& L = *game.session->myLevel;
  for (const char* absent : {"Powerups", "Walls", "Trail", "fg"}) EXPECT_FALSE(L.find_layer(absent)) << absent;
  // The star scores compare as numbers ("7000" sorts after "26200" as text).
  const LevelProps p = read_level_props(L);
  ASSERT_TRUE(p.star1 && p.star2 && p.star3);
  EXPECT_LT(*p.star1, *p.star2);
  EXPECT_LT(*p.star2, *p.star3);
  EXPECT_EQ(p.background, "Sky BG");

  // The dragon and its riders lie wholly left of (and above) the view, with
  // no body until the fight gives the dragon one.
  for (const char* n : {"boss1", "boss_rider1", "boss_rider2", "boss_rider3", "boss_rider4"}) {
    SCOPED_TRACE(n);
    auto o = object(n);
    ASSERT_TRUE(o);
    EXPECT_LT(o->record->x + o->record->width / 2, 0);
    EXPECT_FALSE(o->record->physics.isEnabled);
    EXPECT_FALSE(game.physics.has_body(*o->view));
    EXPECT_EQ(prop(o, "always_active"), "1");
  }
  EXPECT_EQ(prop(object("boss1"), "stomp"), "above");
  // The trigger starts the fight and the fast scroll; the slow-down waits in the Flag layer.
  auto start = object("boss start");
  ASSERT_TRUE(start);
  const TriggerProps t = read_trigger(*start->view);
  EXPECT_EQ(t.boss_battle, 1);
  EXPECT_EQ(t.level_speed, 1000);
  EXPECT_EQ(t.level_speed_time, 400);
  auto slow = object("rect_12");
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->layer->name, "Flag");
  EXPECT_EQ(read_trigger(*slow->view).level_speed, 300);
  // The boss save point holds the run just before the trigger.
  auto boss_save = object("circle_22");
  ASSERT_TRUE(boss_save);
  EXPECT_EQ(prop(boss_save, "boss_save_point"), "1");
  EXPECT_TRUE(boss_save->view->fields.flag("save_point"));
  EXPECT_EQ((start->record->x - start->record->width / 2) - (boss_save->record->x + boss_save->record->width / 2), 368);
  // The far dragon meets nothing and hovers about its own height.
  auto far = object("circle_1");
  ASSERT_TRUE(far);
  ASSERT_EQ(far->record->physics.shapes.size(), 1u);
  EXPECT_EQ(far->record->physics.shapes[0].categoryBits, 0);
  EXPECT_EQ(far->record->physics.shapes[0].maskBits, 0);
  EXPECT_EQ(far->view->fields.number("start_y"), 272);
}

TEST_F(Level1213, DragonLevelBindsEachGatePieceAndFireballToItsOwnRow) {
  set_up("Level12");
  // Objects bound to a binder created before or after them, and to binders
  // of both kinds (hovering gate binders, turning fire-bar pivots).
  const std::map<std::string, std::string> rows = {
      {"img_1144", "rect_138"},     {"img_1154", "rect_138"},     {"img_1152", "rect_1124"},
      {"circle_130", "circle_134"}, {"circle_1199", "circle_1203"}, {"circle_1403", "circle_1196"},
      {"circle_1413", "circle_1215"}, {"circle_1411", "circle_1224"}, {"img_1247", "rect_1243"}};
  for (const auto& [piece, binder] : rows) {
    SCOPED_TRACE(piece);
    auto o = object(piece);
    ASSERT_TRUE(o);
    auto target = o->view->fields.object("bind_target");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name, binder);
  }
  int bound = 0;
  for (const auto& o : layer("NPCs")) bound += prop(o, "ai") == "bind";
  EXPECT_EQ(bound, 32);
  // A fire bar's tower has no behaviour; the arm turns beside it.
  auto tower = object("img_1141"), pivot = object("circle_134"), tip = object("circle_133");
  ASSERT_TRUE(tower && pivot && tip);
  EXPECT_EQ(prop(tower, "ai"), "");
  game.globals.Never_die = true;
  engine.touch("began", 480, 320);
  engine.touch("ended", 480, 320);
  engine.run_frames(60);
  EXPECT_EQ(tower->view->rotation, 0);
  EXPECT_EQ(tower->view->x, 2408);
  EXPECT_NE(std::fmod(pivot->view->rotation, 360.0), 270);
  // The tip keeps its 256 from the pivot as the arm turns.
  EXPECT_NEAR(std::hypot(tip->view->x - pivot->view->x, tip->view->y - pivot->view->y), 256, 1e-6);
  // Gate towers show tilted by their binder's rotation.
  auto a1 = object("rect_138"), standing = object("img_1144");
  EXPECT_NEAR(standing->view->rotation, a1->view->rotation, 1e-9);
}

// The whole level played as a player who never dies: through the course to
// the trigger, the fight on real frames with real stomps, one rider off per
// hit in the order 4, 3, 2, 1, the victory call at the last, then the flag
// group scrolling in and the win.
TEST_F(Level1213, TheRealDragonFightInTheRealLevelEndsInTheWin) {
  PlayCounts counts(game);
  PlayOptions o;
  o.layout = "Level12";
  o.autopilot = true;
  o.never_die = true;
  std::vector<int> hp_steps;
  std::vector<int> fallen_order;
  bool flag_held = false, flag_moving_after = false;
  std::uint64_t victory_frame = 0;
  auto after = [&](std::uint64_t frame) {
    if (frame == 0) return true;
    const DisplayRef boss = game.session->Boss_npc;
    if (boss) {
      const int hp = static_cast<int>(game.session->Boss_enemy_hp);
      if (hp_steps.empty() || hp_steps.back() != hp) hp_steps.push_back(hp);
      for (int n = 1; n <= 4; ++n)
        if (boss1_rider_fallen(boss, n) && std::find(fallen_order.begin(), fallen_order.end(), n) == fallen_order.end())
          fallen_order.push_back(n);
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
  EXPECT_EQ(hp_steps, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(fallen_order, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(counts.victories, 1);
  EXPECT_TRUE(flag_held) << "the flag group waits during the fight";
  EXPECT_TRUE(flag_moving_after) << "and scrolls in after it";
  EXPECT_GT(out["frames"].get<std::uint64_t>(), victory_frame);
}

// ---- Level13 ---------------------------------------------------------------------

TEST_F(Level1213, CaveIsDarkWithItsShadeOverEveryLayerAndUnderTheHud) {
  auto built = as_built("Level13");
  ASSERT_TRUE(built);
  expect_layers(*built, {{"Triggers", 1, 0, false, 1}, {"NPCs", 1, 1, false, 102}, {"Player", 1, 1, false, 4},
                    {"Save", 1, 1, false, 1}, {"Coins", 1, 1, false, 87}, {"Powerups", 1, 1, false, 0},
                    {"Walls", 1, 1, false, 0}, {"Trail", 1, 0, false, 0}, {"fg", 1.5, 1.5, true, 0},
                    {"Boundries", 2, 1, true, 6}, {"darkness", 1, 1, false, 0}});
  built->remove();
  set_up("Level13");
  const Layout& L = *game.session->myLevel;
  for (const char* absent : {"Flag", "Boss", "distant_boss"}) EXPECT_FALSE(L.find_layer(absent)) << absent;
  ASSERT_FALSE(L.file->properties.empty());
  EXPECT_EQ(L.file->properties.back(), (std::pair<std::string, std::string>{"darkness", "true"}));
  EXPECT_TRUE(read_level_props(L).darkness);
  // The shade lies over the top layer, and the HUD over the level.
  ASSERT_TRUE(game.session->darkness_shade);
  const auto& kids = L.view->children();
  EXPECT_EQ(kids.back(), game.session->darkness_shade);
  const auto& root = engine.stage.root()->children();
  ASSERT_TRUE(game.session->hudLevel);
  EXPECT_LT(std::find(root.begin(), root.end(), L.view), std::find(root.begin(), root.end(), game.session->hudLevel->view));
  // Every pick-up counted: 84 coins and three chests of 20.
  double coins = 0;
  for (const auto& o : layer("Coins")) coins += o->view->fields.has("coins") ? std::stod(prop(o, "coins")) : 1;
  EXPECT_EQ(coins, 144);
}

TEST_F(Level1213, CavePipesBindAcrossToTheirOwnGateAndTiltWithIt) {
  set_up("Level13");
  std::vector<ObjectRef> binders, pipes;
  for (const auto& o : layer("NPCs")) {
    if (o->record->cls == "binder") binders.push_back(o);
    if (prop(o, "ai") == "bind") pipes.push_back(o);
  }
  ASSERT_EQ(binders.size(), 28u);
  ASSERT_EQ(pipes.size(), 56u);
  int nearer_other = 0;
  for (const auto& p : pipes) {
    SCOPED_TRACE(p->record->name);
    auto target = p->view->fields.object("bind_target");
    ASSERT_TRUE(target);
    // The binder at the pipe's own x ...
    EXPECT_EQ(target->x, p->record->x);
    // ... even where straight-line distance would pick a neighbour's.
    const double own = std::hypot(p->record->x - target->x, p->record->y - target->y);
    for (const auto& b : binders)
      if (b->view != target && std::hypot(p->record->x - b->record->x, p->record->y - b->record->y) < own) {
        ++nearer_other;
        break;
      }
  }
  EXPECT_EQ(nearer_other, 42);
  // Once the camera reaches a gate it stands turned about its binder by the
  // binder's rotation: a descending run's gate and an ascending run's.
  game.globals.Never_die = true;
  engine.touch("began", 480, 320);
  engine.touch("ended", 480, 320);
  for (const char* name : {"rect_1091", "rect_1232"}) {
    SCOPED_TRACE(name);
    auto b = object(name);
    ASSERT_TRUE(b);
    const double tilt = b->record->rotation, side = tilt > 0 ? 1 : -1;
    const int n = std::stoi(std::string(name).substr(5));
    auto upper = object("img_" + std::to_string(n + 1)), lower = object("img_" + std::to_string(n + 2));
    ASSERT_TRUE(upper && lower);
    for (int f = 0; f < 900 && upper->view->rotation == 0; ++f) engine.run_frames(1);
    EXPECT_NEAR(upper->view->rotation, tilt, 1e-9);
    EXPECT_NEAR(lower->view->rotation, tilt, 1e-9);
    EXPECT_NEAR(upper->view->x - b->view->x, side * 148.8, 0.05);
    EXPECT_NEAR(upper->view->y - b->view->y, -319.0, 0.05);
    EXPECT_NEAR(lower->view->x - b->view->x, -side * 155.5, 0.05);
    EXPECT_NEAR(lower->view->y - b->view->y, 333.5, 0.05);
  }
}

// The light follows whoever plays: the hero, then the follower that takes
// over when it dies. The autopilot flies (unhurt) until a caged hero has
// joined, then nobody taps: the hero falls and the follower takes over.
TEST_F(Level1213, CaveLightStaysOnThePlayingHero) {
  PlayOptions o;
  o.layout = "Level13";
  o.never_die = true;
  Autopilot pilot;
  o.drive = [&](std::uint64_t) {
    DriveReply r;
    game.globals.Never_die = game.session->Followers.empty();
    if (game.globals.Never_die && pilot.wants_tap(game)) r.kind = DriveReply::Kind::Tap;
    if (r.kind == DriveReply::Kind::Tap) pilot.tapped();
    pilot.frame_ran();
    return r;
  };
  int checked = 0, handovers = 0;
  DisplayRef last_hero;
  auto after = [&](std::uint64_t frame) {
    if (frame == 0 || !game.session->Avatar || !game.session->darkness_shade || game.avatar_state() != HeroState::Normal) return true;
    if (last_hero && last_hero != game.session->Avatar) ++handovers;
    last_hero = game.session->Avatar;
    const Point hero = game.session->Avatar->local_to_content(0, 0), light = game.session->darkness_shade->local_to_content(0, 0);
    EXPECT_NEAR(light.x, hero.x, 1e-6) << frame;
    EXPECT_NEAR(light.y, hero.y, 1e-6) << frame;
    ++checked;
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_GT(checked, 60);
  EXPECT_GE(handovers, 1) << out.dump();
}

}  // namespace
}  // namespace wb
