// Levels 28 and 29 as the game builds and plays them. Level 28, the
// upside-down level: gravity pulls up once the level is set up, the hurting
// floor lies along the top with the grass hanging from it, every hero shows
// upside down with its name, the hero waits high, falls up without taps and
// is kicked down by each one (and off the floor when supersized), and at the
// flag gravity and heroes come right side up again.
// Level 29: a second course on the layer "Reverse" overtakes the hero from
// behind, its pastries spinning from the set-up although far off the camera;
// the hero flies at mid-screen, and two triggers speed the level up and down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "app/play.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"
#include "tests/drawn_pixels.h"

namespace wb {
namespace {

class SetUp2829 : public ::testing::Test {
 protected:
  SetUp2829() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~SetUp2829() override {
    if (game.session->myLevel) game.leave_level();
  }
  void set_up(const char* level = "Level28") {
    LevelRequest req;
    req.layout = level;
    req.level_index = level_index_of(level);
    req.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(req, &error)) << error;
  }
  Engine engine;
  Game game;
};

TEST_F(SetUp2829, Level28TheLayoutAloneKeepsGravityDownTheSetUpLevelTurnsItUp) {
  PhysicsWorld world(engine);
  LoadOptions opts;
  opts.physics = &world;
  auto r = load_layout(engine, "Level28", opts);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.layout->properties.string("gravity_reverse"), "1");
  EXPECT_NEAR(world.gravity().y, 9.8, 1e-6);  // as every layout sets it

  set_up();
  EXPECT_NEAR(game.physics.gravity().x, 0, 1e-12);
  EXPECT_NEAR(game.physics.gravity().y, -9.8, 1e-6);
}

TEST_F(SetUp2829, Level28TheFloorHangsOverheadAndEveryHeroIsUpsideDown) {
  set_up();
  int floors = 0, ceilings = 0, strips = 0;
  for (const auto& o : game.session->myLevel->find_layer(layer_name::Boundries)->objects) {
    const auto& v = *o->view;
    if (v.cls == class_name::floor) {
      ++floors;
      EXPECT_LE(v.y + v.content_height() / 2, 0) << v.name;  // wholly above the screen's top edge
    } else if (v.cls == class_name::ceiling) {
      ++ceilings;
      EXPECT_GE(v.y - v.content_height() / 2, 640) << v.name;
    } else {
      ++strips;
      EXPECT_LT(v.yScale, 0) << v.name;  // the grass hangs from the top
      EXPECT_LT(v.y, 0) << v.name;
    }
  }
  EXPECT_EQ(floors, 2);
  EXPECT_EQ(ceilings, 2);
  EXPECT_EQ(strips, 2);

  ASSERT_TRUE(game.session->Avatar);
  EXPECT_LT(game.session->Avatar->yScale, 0);
  int cages = 0;
  for (const auto& k : game.session->Avatar_group->children()) {
    if (k == game.session->Avatar || k->cls != class_name::Hero) continue;
    ++cages;
    EXPECT_LT(k->yScale, 0) << k->name;
    EXPECT_FALSE(k->fields.has("hero_id")) << k->name;
  }
  EXPECT_EQ(cages, 3);
}

// Real frames: the hero waits about 30% of the height down, a tap while it rises
// kicks it down at exactly the flap speed (and one more frame of gravity),
// and left alone it falls up into the floor and dies there.
TEST(Level28Play, TheHeroWaitsHighIsKickedDownByATapAndFallsUpIntoTheFloor) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level28";
  constexpr std::uint64_t kStart = 40, kKick = 52;
  o.taps = {kStart, kKick};
  const double H = engine.stage.content_height;
  double ready_lo = 1e9, ready_hi = -1e9, vy_before = 0, vy_after = 0, lowest_y = 1e9;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t f) {
        if (!game.session->Avatar) return true;
        const DisplayObject& hero = *game.session->Avatar;
        if (f >= 2 && f < kStart) {
          ready_lo = std::min<double>(ready_lo, hero.y);
          ready_hi = std::max<double>(ready_hi, hero.y);
        }
        const double vy = game.physics.linear_velocity(hero).y;
        if (f == kKick - 1) vy_before = vy;
        if (f == kKick) vy_after = vy;
        if (f > kKick) lowest_y = std::min<double>(lowest_y, hero.y);
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  // A bob of 2% about 30% of the height; the physics step after each placing
  // carries the body on by a unit or so.
  EXPECT_GE(ready_lo, 0.28 * H - 2);
  EXPECT_LE(ready_hi, 0.32 * H + 2);
  EXPECT_NEAR((ready_lo + ready_hi) / 2, 0.30 * H, 2);
  EXPECT_LT(vy_before, 0);  // rising toward the top
  const double J = game.tweak.avatar.jump_speed;
  const double g_frame = std::abs(game.physics.gravity().y) * kUnitsPerMetre * game.tweak.avatar.gravity_scale /
                         engine.clock.fps();
  EXPECT_NEAR(vy_after, J - g_frame, 0.05 * J);
  EXPECT_EQ(out["result"], "die") << out.dump();
  EXPECT_LT(lowest_y, game.tweak.avatar.size);  // it died against the top, not the bottom
}

// Real frames: supersized, the hero that falls up into the floor is kicked
// down off it (at least the lowest jump speed) instead of being hurt.
TEST(Level28Play, ASupersizedHeroBouncesDownOffTheFloorOverhead) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level28";
  o.taps = {10};
  o.powerups = {"size"};
  o.frames = 120;  // well inside the supersize's 8 seconds
  double kicked = 0, highest = 1e9;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t f) {
        if (!game.session->Avatar || f < 12) return true;
        highest = std::min<double>(highest, game.session->Avatar->y);
        if (game.session->Avatar->y < 160) kicked = std::max(kicked, game.physics.linear_velocity(*game.session->Avatar).y);
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["state"], "normal") << out.dump();
  EXPECT_FALSE(game.session->myLevel->fields.flag("received_damage"));
  EXPECT_LT(highest, 160);  // it did reach the top
  const double lowest_kick = game.tweak.avatar.jump_lowest_speed;
  const double g_frame = std::abs(game.physics.gravity().y) * kUnitsPerMetre * game.tweak.avatar.gravity_scale /
                         engine.clock.fps();
  EXPECT_GE(kicked, lowest_kick - 2 * g_frame);
}

// The most any pixel of `a` differs from the nearest match among the pixels
// of `b` at most a pixel away, with `b` read turned over about the row
// `axis_y` when `mirrored`; only over the box where `a` or `b` differs from
// `ground`, which both show elsewhere.
int worst_within_a_pixel(const std::vector<Uint8>& a, const std::vector<Uint8>& b, const std::vector<Uint8>& ground,
                         double axis_y, bool mirrored) {
  constexpr int W = 960, H = 640;
  auto px = [](const std::vector<Uint8>& v, int x, int y) { return &v[4 * std::size_t(y * W + x)]; };
  auto far = [](const Uint8* p, const Uint8* q) {
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
  };
  auto turned = [&](int y) { return mirrored ? int(std::lround(2 * axis_y - y - 1)) : y; };
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int by = turned(y);
      const bool b_drawn = by >= 0 && by < H && far(px(b, x, by), px(ground, x, by)) > 0;
      if (far(px(a, x, y), px(ground, x, y)) == 0 && !b_drawn) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  int worst = 0;
  for (int y = std::max(0, y0 - 1); y <= std::min(H - 1, y1 + 1); ++y)
    for (int x = std::max(0, x0 - 1); x <= std::min(W - 1, x1 + 1); ++x) {
      int best = 255;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int qx = x + dx, qy = turned(y) + dy;
          if (qx >= 0 && qy >= 0 && qx < W && qy < H) best = std::min(best, far(px(a, x, y), px(b, qx, qy)));
        }
      worst = std::max(worst, best);
    }
  return worst;
}

class Level28Names : public DrawnFramesTest {};

// Real frames: the hero's name before the first tap and a caged hero's name
// show upside down with the rest of their groups. Drawn alone (all else
// hidden for the look), each is the same name turned the right way up (its
// own scale negated too) turned over about the name's middle, to a pixel.
TEST_F(Level28Names, TheHerosAndACagedHerosNamesAreDrawnUpsideDown) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level28";
  o.autopilot = true;
  std::vector<std::string> checked;
  auto expect_drawn_upside_down = [&](const DisplayRef& group, const std::string& what) {
    ASSERT_TRUE(group) << what;
    const DisplayRef name = group->fields.object("name_text");
    ASSERT_TRUE(name) << what;
    EXPECT_LT(name->content_transform().d, 0) << what << ": upside down on the screen";
    std::vector<DisplayObject*> hidden;
    for (DisplayObject* at = name.get(); at->parent(); at = at->parent().get())
      for (const auto& k : at->parent()->children())
        if (k.get() != at && k->isVisible) hidden.push_back(k.get());
    for (DisplayObject* k : hidden) k->isVisible = false;
    const auto shown = frame_pixels(engine, dir_ / "shown.png");
    name->yScale = -name->yScale;
    const auto righted = frame_pixels(engine, dir_ / "righted.png");
    name->yScale = -name->yScale;
    name->isVisible = false;
    const auto ground = frame_pixels(engine, dir_ / "ground.png");
    name->isVisible = true;
    for (DisplayObject* k : hidden) k->isVisible = true;
    ASSERT_EQ(shown.size(), std::size_t(960 * 640 * 4)) << what;
    ASSERT_EQ(righted.size(), shown.size()) << what;
    ASSERT_EQ(ground.size(), shown.size()) << what;
    EXPECT_GT(compare_pixels(shown, ground).differ, 1500u) << what << " is drawn";
    const double middle = name->local_to_content(0, 0).y;
    EXPECT_LE(worst_within_a_pixel(shown, righted, ground, middle, true), 8) << what;
    EXPECT_LE(worst_within_a_pixel(righted, shown, ground, middle, true), 8) << what;
    EXPECT_GT(worst_within_a_pixel(shown, righted, ground, middle, false), 64) << what << ": drawn the right way up";
    checked.push_back(what);
  };
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t f) {
        if (f == 0) {
          expect_drawn_upside_down(game.session->Avatar, "the hero's name");
          return true;
        }
        DisplayRef caged;
        for (const auto& k : game.session->Avatar_group->children())
          if (k->name == "circle_200") caged = k;
        if (!caged || !avatar_cage(*caged) || !caged->fields.object("name_text")) return true;
        // Wholly on the screen, its cage still shut.
        const DisplayObject& name = *caged->fields.object("name_text");
        const Point a = name.local_to_content(-name.content_width() / 2, -name.content_height() / 2);
        const Point b = name.local_to_content(name.content_width() / 2, name.content_height() / 2);
        if (std::min(a.x, b.x) < 4 || std::max(a.x, b.x) > 956) return true;
        expect_drawn_upside_down(caged, "a caged hero's name");
        return false;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(checked, (std::vector<std::string>{"the hero's name", "a caged hero's name"}));
}

// Played to the flag: the finish turns gravity and every hero the right way
// up, the hero and each follower turning steadily over 400 ms from the frame
// the flag is reached.
TEST(Level28Play, AtTheFlagGravityAndTheHeroesComeRightSideUp) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level28";
  o.autopilot = true;
  o.never_die = true;
  bool upside_down_in_play = true;
  constexpr std::size_t kWatched = 20;  // frames from the flag on
  std::vector<DisplayRef> turning;
  std::vector<std::vector<double>> scales;  // each one's yScale, a frame at a time
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t) {
        if (!game.session->Avatar) return true;
        if (game.avatar_state() == HeroState::Normal) upside_down_in_play &= game.session->Avatar->yScale < 0;
        if (game.avatar_state() != HeroState::Victory) return true;
        if (turning.empty()) {
          turning.push_back(game.session->Avatar);
          turning.insert(turning.end(), game.session->Followers.begin(), game.session->Followers.end());
          scales.resize(turning.size());
        }
        if (scales[0].size() < kWatched)
          for (std::size_t i = 0; i < turning.size(); ++i) scales[i].push_back(turning[i]->yScale);
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  ASSERT_EQ(out["result"], "win") << out.dump();
  EXPECT_TRUE(upside_down_in_play);
  EXPECT_NEAR(game.physics.gravity().y, 9.8, 1e-6);
  ASSERT_TRUE(game.session->Avatar);
  EXPECT_GT(game.session->Avatar->yScale, 0);
  ASSERT_EQ(turning.size(), 4u) << "the hero and three followers";
  const std::size_t turn = std::size_t(std::lround(0.4 * engine.clock.fps()));  // frames in 400 ms
  for (std::size_t i = 0; i < turning.size(); ++i) {
    SCOPED_TRACE(turning[i]->name);
    const std::vector<double>& y = scales[i];
    ASSERT_EQ(y.size(), kWatched);
    EXPECT_LT(y[0], 0);
    for (std::size_t f = 1; f <= turn; ++f)
      EXPECT_NEAR(y[f] - y[f - 1], -2 * y[0] / double(turn), 1e-6) << "an even turn, frame " << f;
    for (std::size_t f = turn; f < kWatched; ++f) EXPECT_NEAR(y[f], -y[0], 1e-9) << "upright, frame " << f;
  }
}

// ---- Level 29 ----------------------------------------------------------------

TEST_F(SetUp2829, Level29FliesAtMidScreenAndTheNextLevelAtTheDefaultAgain) {
  set_up("Level29");
  EXPECT_DOUBLE_EQ(game.globals.Avatar_globals->restrict_x_pct, 0.5);
  game.leave_level();
  set_up();
  EXPECT_DOUBLE_EQ(game.globals.Avatar_globals->restrict_x_pct, game.tweak.avatar.restrict_x_pct);
}

TEST_F(SetUp2829, Level29PastriesFromBehindSpinFromTheSetUpAndThePieTurnsOnTheClock) {
  set_up("Level29");
  Layer* behind = game.session->myLevel->find_layer("Reverse");
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->speed.x, -1);
  auto cookie = game.session->myLevel->find_object("img_189");  // the last pastry from behind, 16576 back
  auto pie = game.session->myLevel->find_object("img_1362");
  ASSERT_TRUE(cookie && pie);
  EXPECT_NEAR(game.physics.angular_velocity(*cookie->view), -100, 1e-6);
  EXPECT_TRUE(npc_is_active(game, *cookie->view));
  EXPECT_EQ(pie->view->fields.number("rotate_base"), 0);
  game.globals.Frametime_total_ms = 4500;
  npc_process_ai(*game.session, pie->view);
  EXPECT_NEAR(pie->view->rotation, 90, 1e-9);  // 20 a second on the game clock
  // A forward pastry spins too; a cane has no class and is no NPC.
  EXPECT_NEAR(game.physics.angular_velocity(*game.session->myLevel->find_layer(layer_name::NPCs)->objects[3]->view), -20, 1e-6);
  for (const auto& o : behind->objects) {
    if (o->record->assetName != "candy_cane_png") continue;
    EXPECT_EQ(o->record->cls, "") << o->record->name;
  }
}

// Played: the hero holds the middle of the screen, the level speeds up to
// 1400 and slows to 300, and the coins from behind are taken where they show.
TEST(Level29Play, TheCourseFromBehindIsCollectedAtMidScreenThroughBothSpeedChanges) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level29";
  o.autopilot = true;
  o.never_die = true;
  double off_middle = 0, fastest = 0, at_flag = -1;
  int behind_taken = 0, behind_coins = 0;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t) {
        if (!game.session->myLevel || !game.session->Avatar) return true;
        const double speed = game.session->myLevel->fields.number("level_speed", 0);
        fastest = std::max(fastest, speed);
        const HeroState state = game.avatar_state();
        if (state == HeroState::Normal) {
          const Layer* player = game.session->myLevel->find_layer(layer_name::Player);
          off_middle = std::max(off_middle, std::abs(game.session->Avatar->x - player->offset.x - 480));
        } else if (state == HeroState::Victory && at_flag < 0) {
          at_flag = speed;
          for (const auto& c : game.session->myLevel->find_layer("Reverse")->objects) {
            if (c->record->cls != class_name::Coin) continue;
            ++behind_coins;
            behind_taken += c->view->fields.flag("point_awarded");
          }
        }
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  ASSERT_EQ(out["result"], "win") << out.dump();
  EXPECT_LT(off_middle, 1);
  EXPECT_NEAR(fastest, 1400, 1e-6);
  EXPECT_NEAR(at_flag, 300, 1e-6);
  EXPECT_EQ(behind_coins, 77);
  EXPECT_GE(behind_taken, 70);
}

}  // namespace
}  // namespace wb
