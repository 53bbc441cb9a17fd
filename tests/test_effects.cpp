// The effects of play: emitter parameters by name, feathers, hero bubbles,
// the rainbow, the speed dust, decoration bubbles and the coin shower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/effects.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// Headless mode lets the tests run without a window, and the data folder decides which files the
// engine reads, so a test can point it at a folder of its own.
EngineOptions options_for(const std::string& dir) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = dir;
  return o;
}

// A game on the shipped data (images, sprites, the nine emitter files).
class EffectsTest : public ::testing::Test {
 protected:
  // The engine is declared before the game, so it is built first and destroyed last; the game is
  // built on it. A derived fixture that passes no folder gets the source tree's data.
  explicit EffectsTest(const std::string& dir = WB_SOURCE_DIR) : engine(options_for(dir)), game(engine) {
    engine.system.quiet = true;
    // Tests put their heroes and effects under this one group, so counting its children shows what
    // an effect has left behind.
    group = engine.stage.new_group(engine.stage.root());
    // The running effects of a level, as its set-up makes them.
    game.session->parts.effects = game.systems.effects->effects_game_init();
  }
  // Frames of 1/30 s until `ms` have passed.
  void run_ms(double ms) { engine.run_frames(int(std::ceil(ms * 30 / 1000.0))); }
  // The hero is an empty group inside the shared group. Effects that are given just a hero add
  // their objects beside it, which is why the tests look for them among the shared group's
  // children.
  DisplayRef hero_at(double x, double y) {
    auto h = engine.stage.new_group(group);
    h->x = x;
    h->y = y;
    return h;
  }
  // Direct children alone are counted, and a hero made by the helper above is one of them.
  std::size_t live_children() const { return group->children().size(); }

  Engine engine;
  Game game;
  DisplayRef group;
};

// ---- emitter parameters ----

TEST_F(EffectsTest, LoadsTheNineEffectsWithColourKeysAndForcedAbsolutePosition) {
  load_emitters(engine, game.art);
  ASSERT_EQ(game.art.Emitter_params.size(), 9u);
  for (const auto& name : emitter_effect_names()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(game.art.Emitter_params.count(name));
    const auto& j = game.art.Emitter_params.at(name);
    for (const char* key : {"startColorRed", "startColorGreen", "startColorBlue", "finishColorRed",
                            "finishColorGreen", "finishColorBlue"}) {
      ASSERT_TRUE(j.contains(key)) << key;
      // Colour channels are fractions from 0 to 1, not bytes from 0 to 255.
      const double v = j[key].get<double>();
      EXPECT_TRUE(v >= 0 && v <= 1) << key << " = " << v;
    }
    // A file without the key counts as false, so the test fails if an effect that must be absolute
    // was left without the flag after loading.
    EXPECT_EQ(j.value("absolutePosition", false), emitter_forces_absolute(name));
    const auto p = EmitterParams::from_json(j);
    EXPECT_GT(p.maxParticles, 0);
    EXPECT_GT(p.lifespan, 0);
  }
  // An empty log shows that each of the nine files was read without a complaint.
  EXPECT_TRUE(engine.system.log_lines().empty());
}

TEST_F(EffectsTest, HeroColourGoesIntoACopyAndTheSharedTableStaysAsLoaded) {
  // This is a deep copy, not a reference into the table. A reference would change along with the
  // table and the comparison further down could never fail. No load call comes first, because
  // asking for parameters fills the table by itself.
  const nlohmann::json before = *emitter_params(engine, game.art, "fairy");
  const Color hero{0.25, 0.5, 0.75, 1};
  // The start colour comes before the finish colour in the arguments. Leaving the finish empty
  // must keep the file's own finish colour.
  const auto j = emitter_params_colored(engine, game.art, "fairy", hero, std::nullopt);
  EXPECT_DOUBLE_EQ(j["startColorRed"].get<double>(), 0.25);
  EXPECT_DOUBLE_EQ(j["startColorGreen"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(j["startColorBlue"].get<double>(), 0.75);
  EXPECT_EQ(j["finishColorRed"], before["finishColorRed"]);
  EXPECT_EQ(game.art.Emitter_params.at("fairy"), before);

  // Here the start is left empty and the hero's colour is given as the finish, so the blue channel
  // of the finish becomes 0.75.
  auto em = spawn_emitter(engine, game.art, "fairy", group, 10, 20, std::nullopt, hero);
  ASSERT_TRUE(em);
  EXPECT_EQ(em->params().finishColor.b, 0.75);
  EXPECT_TRUE(em->params().absolutePosition);

  // Only the record's "custom" colour is the hero's.
  EXPECT_FALSE(custom_color("", HeroColor{0.1, 0.2, 0.3}).has_value());
  // The hero's colour has three channels; the conversion adds an alpha of 1.
  EXPECT_EQ(custom_color("custom", HeroColor{0.1, 0.2, 0.3}), (Color{0.1, 0.2, 0.3, 1}));
}

TEST(EffectsFiles, ForcedAbsoluteOverridesTheFileAndBadFilesAreLoggedNotFatal) {
  const fs::path dir = fs::path(testing::TempDir()) / "wb_effects_files";
  // Leftovers of an interrupted run would make the copying below fail, since copying onto an
  // existing file is an error by default.
  fs::remove_all(dir);
  fs::create_directories(dir / "vfx");
  for (const auto& name : emitter_effect_names())
    fs::copy_file(fs::path(WB_SOURCE_DIR) / "vfx" / ("vfx_" + name + ".rg"), dir / "vfx" / ("vfx_" + name + ".rg"));
  {
    // Opening the stream empties the copied file first. The stream is a temporary, so it is closed
    // at the end of the statement and the text is on disk before anything loads it.
    std::ofstream(dir / "vfx" / "vfx_snake_trail.rg") << R"({"maxParticles": 5, "absolutePosition": false})";
    std::ofstream(dir / "vfx" / "vfx_phoenix.rg") << "{ not json";
    fs::remove(dir / "vfx" / "vfx_explosion.rg");
  }
  Engine engine(options_for(dir.string()));
  engine.system.quiet = true;
  GameArt art(engine);  // what lasts for the program needs no game
  load_emitters(engine, art);
  // Nine files less the malformed one and the deleted one leave seven. The rewritten trail file is
  // valid JSON and still counts.
  EXPECT_EQ(art.Emitter_params.size(), 7u);
  EXPECT_TRUE(art.Emitter_params.at("snake_trail").at("absolutePosition").get<bool>());
  EXPECT_FALSE(art.Emitter_params.count("phoenix"));
  // An effect that could not be loaded yields null instead of an exception, and spawning it yields
  // null too, so callers must check the result.
  EXPECT_EQ(emitter_params(engine, art, "explosion"), nullptr);
  EXPECT_EQ(spawn_emitter(engine, art, "explosion", nullptr, 0, 0), nullptr);
  const auto& log = engine.system.log_lines();
  auto mentions = [&](const std::string& what) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(what) != l.npos; });
  };
  EXPECT_TRUE(mentions("vfx_phoenix.rg"));
  EXPECT_TRUE(mentions("vfx_explosion.rg"));
  // Loading happens once: a second call reads nothing again.
  const std::size_t lines = log.size();
  load_emitters(engine, art);
  // Reading again would log the two bad files again, so an unchanged number of lines proves that
  // the second call did not touch them.
  EXPECT_EQ(engine.system.log_lines().size(), lines);
  fs::remove_all(dir);
}

TEST_F(EffectsTest, OneShotEmittersEndAndFreeThemselvesWhileEndlessOnesKeepGoing) {
  for (const char* name : {"explosion", "pixeljump", "level_star", "firework"}) {
    SCOPED_TRACE(name);
    auto em = spawn_emitter(engine, game.art, name, group, 400, 300);
    ASSERT_TRUE(em);
    // Three frames are 100 ms, enough for each of these effects to have particles in the air.
    engine.run_frames(3);
    EXPECT_GT(em->particle_count(), 0u);
    const auto& p = em->params();
    // The last particle can be born when the duration ends and can live for the lifespan plus its
    // variation. After that sum, in seconds, 100 ms are added as slack.
    run_ms((p.duration + p.lifespan + p.lifespanVar) * 1000 + 100);
    // The test's own pointer keeps the object readable after it has left the stage.
    EXPECT_TRUE(em->is_removed());
    EXPECT_EQ(live_children(), 0u);
  }
  auto flame = spawn_emitter(engine, game.art, "phoenix", group, 400, 300, std::nullopt, std::nullopt, true);
  run_ms(3000);
  EXPECT_FALSE(flame->is_removed());
  EXPECT_TRUE(flame->is_emitting());
}

// ---- feathers ----

TEST_F(EffectsTest, FeatherBurstSizeTintAndAllGoneWithin1400ms) {
  // The listed parts are the ones that take the tint. With just the vane listed, the shaft must
  // keep its own colour.
  game.art.Sprite_info["effect_feather"] = SpriteInfo{{"vane"}, 1};
  const Color blue{0.1, 0.2, 0.9, 1};
  auto hero = hero_at(300, 200);
  // Number and position vary from burst to burst, so several rounds are checked against the limits
  // instead of exact values.
  for (int round = 0; round < 5; ++round) {
    effect_feather_play(engine, game.art, *hero, 4, 8, blue);
    std::vector<std::shared_ptr<Sprite>> feathers;
    for (const auto& c : group->children())
      if (auto s = std::dynamic_pointer_cast<Sprite>(c)) feathers.push_back(s);
    ASSERT_GE(feathers.size(), 4u);
    ASSERT_LE(feathers.size(), 8u);
    for (const auto& f : feathers) {
      EXPECT_EQ(f->entity(), "effect_feather");
      EXPECT_LE(std::abs(f->x - 300), 50);
      EXPECT_LE(std::abs(f->y - 200), 30);
      // Feathers start fully transparent and no frame has run yet.
      EXPECT_EQ(f->alpha, 0);
      EXPECT_EQ(f->part("vane")->tint, blue);
      EXPECT_NE(f->part("shaft")->tint, blue);
      EXPECT_TRUE(f->state() == "v1" || f->state() == "v2");
    }
    // The time is rounded up to whole frames: 1434 ms is 43.02 frames, so 44 are run, about 1467
    // ms. The extra 34 ms thus carry the clock past the limit.
    run_ms(1400 + 34);
    for (const auto& f : feathers) EXPECT_TRUE(f->is_removed());
    EXPECT_EQ(live_children(), 1u);  // the hero alone
  }
}

TEST_F(EffectsTest, FeathersWithoutSpriteInfoKeepTheirOwnColours) {
  game.art.Sprite_info.erase("effect_feather");
  auto hero = hero_at(300, 200);
  const Color blue{0.1, 0.2, 0.9, 1};
  // Equal minimum and maximum fix the count at three.
  effect_feather_play(engine, game.art, *hero, 3, 3, blue);
  int n = 0;
  for (const auto& c : group->children())
    if (auto s = std::dynamic_pointer_cast<Sprite>(c)) {
      ++n;
      EXPECT_NE(s->part("vane")->tint, blue);
    }
  EXPECT_EQ(n, 3);
}

// ---- hero bubbles ----

TEST_F(EffectsTest, HeroBubbleStartsAtTheTurnedOffsetAndRisesAway) {
  auto hero = hero_at(300, 400);
  // A quarter turn takes the offset (30, 0) to (0, 30), so the bubble starts at x 300 and y 400 +
  // 30 = 430.
  hero->rotation = 90;
  hero->fields.set("bubble_offset", std::any(Point{30, 0}));
  effect_bubble_spawn(*game.session, hero);
  auto& fx = running_effects(*game.session);
  ASSERT_EQ(fx.hero_bubbles.size(), 1u);
  const DisplayRef b = *fx.hero_bubbles.begin();
  EXPECT_NEAR(b->x, 300, 1e-9);
  EXPECT_NEAR(b->y, 430, 1e-9);  // 30 below the centre
  // Children are drawn from first to last, so the front of the list lies lowest.
  EXPECT_EQ(group->children().front(), b);  // behind the hero
  EXPECT_GE(b->xScale, 0.75);
  EXPECT_LT(b->xScale, 1.25);

  // The level scrolls it left.
  game.globals.Frametime = 0.1;
  effect_bubble_move_camera(*game.session, 200);
  // The camera moves it by speed times frame time: 300 - 200 * 0.1 = 280.
  EXPECT_NEAR(b->x, 280, 1e-9);

  // 80% of 640 at 70..130 units/s: gone between 3.9 and 7.3 s, 50 ms early.
  run_ms(3500);
  EXPECT_FALSE(b->is_removed());
  EXPECT_LT(b->y, 430 - 70 * 3.5 + 1);  // at least the slowest rise
  // This makes 7.5 s in all, more than the 512 / 70 = 7.31 s that the slowest bubble needs.
  run_ms(4000);
  EXPECT_TRUE(b->is_removed());
  EXPECT_FALSE(fx.hero_bubbles.count(b));
}

TEST_F(EffectsTest, BubbleChainKeepsGoingUntilClearedOrTheHeroIsRemoved) {
  auto& fx = running_effects(*game.session);
  auto hero = hero_at(300, 400);
  effect_bubble_play(*game.session, hero, BubbleEffect{0, -20});
  // Starting the chain makes no bubble at once; the first comes after a delay of at most 2.5 s.
  EXPECT_TRUE(fx.hero_bubbles.empty());
  run_ms(2500 + 34);
  EXPECT_GE(fx.hero_bubbles.size(), 1u);
  run_ms(5000);
  EXPECT_GE(fx.hero_bubbles.size(), 2u);

  // Clearing empties the set of tracked bubbles and ends the chain, but leaves the shown objects
  // on the stage. That is why the child count below is compared with the count at this point and
  // not with zero.
  effect_bubble_clear(*game.session);
  EXPECT_TRUE(fx.hero_bubbles.empty());
  const std::size_t shown = live_children();
  run_ms(6000);
  EXPECT_EQ(live_children(), shown);  // no new bubble, the airborne ones stay put

  // A bubble due for a hero removed meanwhile makes nothing and ends the chain.
  auto other = hero_at(100, 100);
  effect_bubble_play(*game.session, other, BubbleEffect{});
  other->remove();
  // An unchanged number of active tweens shows that the spawn call started none for the removed
  // hero. The bubble already pending from the play call must come to nothing as well.
  const std::size_t tweens = engine.tweens.active();
  effect_bubble_spawn(*game.session, other);
  EXPECT_EQ(engine.tweens.active(), tweens);
  run_ms(3000);
  EXPECT_TRUE(fx.hero_bubbles.empty());
}

// ---- rainbow ----

TEST_F(EffectsTest, RainbowStripsFadeInFollowTheTrailAndFadeOutOnClear) {
  auto hero = hero_at(300, 400);
  effect_rainbow_play(*game.session, *hero);
  auto& fx = running_effects(*game.session);
  ASSERT_EQ(fx.rainbow.size(), std::size_t(kRainbowStrips));
  run_ms(800 + 34);
  // Strips are numbered from 1 here. Opacity climbs by 0.1 a strip to full at strip 10, then falls
  // evenly to 0 at strip 50: strip 30 has (50 - 30) / 40 = 0.5.
  const std::vector<std::pair<int, double>> want{{1, 0.1}, {5, 0.5}, {9, 0.9}, {10, 1}, {30, 0.5}, {50, 0}};
  for (auto [i, a] : want) EXPECT_NEAR(fx.rainbow[i - 1]->alpha, a, 1e-9) << "strip " << i;
  for (const auto& s : fx.rainbow) EXPECT_EQ(s->parent(), group);

  // No playing hero: the ribbon stays where it is.
  effect_rainbow_move_camera(*game.session, 300);
  EXPECT_EQ(fx.rainbow[0]->x, 0);

  game.session->Avatar = hero;
  // Height is interpolated between recorded points. At x 300, 80 of the 100 units from 220 to 320
  // are covered, so y is 100 + 80 = 180.
  game.session->trail.add_point(220, 100);
  game.session->trail.add_point(320, 200);
  effect_rainbow_move_camera(*game.session, 300);
  EXPECT_EQ(fx.rainbow[0]->x, 300);
  EXPECT_NEAR(fx.rainbow[0]->y, 180, 1e-9);
  // Strips lie 2 units apart to the left of the given x: strip index 10 is at 300 - 20 = 280, and
  // index 49 at 300 - 98 = 202, left of the first recorded point.
  EXPECT_EQ(fx.rainbow[10]->x, 280);
  EXPECT_NEAR(fx.rainbow[10]->y, 160, 1e-9);
  EXPECT_EQ(fx.rainbow[49]->x, 202);
  EXPECT_EQ(fx.rainbow[49]->y, -100);  // before the recorded path: parked above the screen

  // Clearing empties the list at once while the strips are still fading, so a copy is needed to
  // check that they are removed later.
  const auto strips = fx.rainbow;
  effect_rainbow_clear(*game.session);
  EXPECT_TRUE(fx.rainbow.empty());
  run_ms(200 + 34);
  for (const auto& s : strips) EXPECT_TRUE(s->is_removed());
}

// ---- speed dust ----

class DustTest : public EffectsTest {
 protected:
  DustTest() {
    auto r = load_layout(engine, "Level Template");
    // A fatal assertion cannot be used in a constructor, since it returns from the function with a
    // value, so a failed load is reported here without stopping.
    EXPECT_TRUE(r) << r.error;
    game.session->myLevel = r.layout;
  }
  // The dust reads its speed from this field of the playing layout on each frame, so it has to be
  // set before the frame call.
  void speed(double v) { game.session->myLevel->fields.set("level_speed", v); }
};

TEST_F(DustTest, ParticleCountComesFromTheTuningTableAndARebuildReplacesTheGroup) {
  // The count is read when the field is created. A later change takes effect at the next rebuild,
  // as the second half of this test shows.
  game.tweak.dustfield.max_particles = 7;
  dustfield_create(*game.session);
  auto& fx = running_effects(*game.session);
  ASSERT_EQ(fx.dust.size(), 7u);
  EXPECT_EQ(fx.dust_group->children().size(), 7u);
  // Last among the root's children means drawn on top of the others.
  EXPECT_EQ(engine.stage.root()->children().back(), fx.dust_group);
  for (const auto& p : fx.dust) {
    EXPECT_EQ(p->alpha, 0);
    EXPECT_EQ(p->width, 2);
    EXPECT_GE(p->x, -960);
    EXPECT_LE(p->x, 960);
    EXPECT_GE(p->y, -640);
    EXPECT_LE(p->y, 640);
  }
  const DisplayRef first = fx.dust_group;
  game.tweak.dustfield.max_particles = 3;
  dustfield_create(*game.session);
  EXPECT_TRUE(first->is_removed());
  EXPECT_EQ(fx.dust.size(), 3u);
}

TEST_F(DustTest, OpacityAndStretchFollowTheLevelSpeed) {
  dustfield_create(*game.session);
  auto& fx = running_effects(*game.session);
  struct Case {
    double v, alpha, stretch;
  };
  // Opacity is (v - 400) / 1000, capped at 0.4; stretch is 1 + 8 * (v - 400) / 300 and has no cap
  // in this range. At 550 that gives 0.15 and 1 + 4 = 5, at 1300 the capped 0.4 and 1 + 24 = 25.
  const std::vector<Case> cases{
      {400, 0, 1}, {700, 0.3, 9}, {800, 0.4, 1 + 8 * 4.0 / 3}, {1300, 0.4, 25}, {550, 0.15, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    speed(c.v);
    // A step of zero seconds updates the look without moving the particles.
    dustfield_doframe(*game.session, 0);
    EXPECT_FALSE(fx.dust_hidden);
    for (const auto& p : fx.dust) {
      EXPECT_NEAR(p->alpha, c.alpha, 1e-12);
      EXPECT_NEAR(p->xScale, c.stretch, 1e-12);
    }
  }
  // Below 400 the streaks go, and stay put.
  speed(399);
  std::vector<double> xs;
  for (const auto& p : fx.dust) xs.push_back(p->x);
  // Half a second at this speed would shift a moving streak by about 200 units, so an unchanged x
  // shows that hidden dust is not moved.
  dustfield_doframe(*game.session, 0.5);
  EXPECT_TRUE(fx.dust_hidden);
  for (std::size_t i = 0; i < fx.dust.size(); ++i) {
    EXPECT_EQ(fx.dust[i]->alpha, 0);
    EXPECT_EQ(fx.dust[i]->x, xs[i]);
  }
}

TEST_F(DustTest, ParticlesMoveLeftAndWrapToTheRightWithANewHeight) {
  dustfield_create(*game.session);
  auto& fx = running_effects(*game.session);
  speed(600);
  const DisplayRef p = fx.dust[0], q = fx.dust[1];
  // The new place is random, so the wrap is repeated. Each time 10 - 60 = -50 is shifted right by
  // 960 to 1440 units, giving an x from 910 to 1390.
  for (int i = 0; i < 20; ++i) {
    p->x = 10;
    dustfield_doframe(*game.session, 0.1);  // 60 units left: below 0
    EXPECT_GE(p->x, -50 + 960);
    EXPECT_LE(p->x, -50 + 1440);
    EXPECT_GE(p->y, -640);
    EXPECT_LE(p->y, 640);
  }
  // The loop has moved this particle as well, so its x is set afresh. It ends at 440, does not
  // cross 0, and so keeps its height.
  q->x = 500;
  const double qy = q->y;
  dustfield_doframe(*game.session, 0.1);
  EXPECT_NEAR(q->x, 440, 1e-9);
  EXPECT_EQ(q->y, qy);
}

TEST_F(EffectsTest, DustWithoutAPlayingLayoutDoesNothing) {
  dustfield_create(*game.session);
  auto& fx = running_effects(*game.session);
  const double x = fx.dust[0]->x;
  // The base fixture sets no playing layout, so there is no speed to read and the call must return
  // without moving anything.
  dustfield_doframe(*game.session, 1);
  EXPECT_EQ(fx.dust[0]->x, x);
}

// ---- decoration bubbles ----

TEST_F(EffectsTest, DecorationBubbleRisesOverAndOverUntilCleared) {
  auto obj = engine.stage.new_image(group, "bubble.png");
  obj->y = 500;
  bubbles_add(*game.session, obj);
  // The starting height is stored on the object itself, so that each new rise can begin there
  // again.
  EXPECT_EQ(obj->fields.number("start_y"), 500);
  run_ms(2000 + 34);
  EXPECT_LT(obj->y, 500);
  double lowest = obj->y;
  bool reset_seen = false;
  for (int i = 0; i < 400; ++i) {  // ~13 s: at least one more rise
    engine.run_frames(1);
    // Y grows downwards, so the smallest y is the highest point reached. A jump of more than 50
    // below it can only be the return to the start.
    if (obj->y > lowest + 50) reset_seen = true;
    lowest = std::min<double>(lowest, obj->y);
  }
  EXPECT_TRUE(reset_seen);
  // A rise covers at most 0.8 * 640 = 512 units, so y never goes below 500 - 512 = -12.
  EXPECT_GE(lowest, 500 - 0.8 * 640 - 1e-9);

  bubbles_clear(*game.session);
  const double y = obj->y;
  run_ms(5000);
  EXPECT_EQ(obj->y, y);
}

// ---- coin shower ----

TEST_F(EffectsTest, CoinShowerCountsDelaysAndCleanup) {
  struct Case {
    std::optional<int> count;
    std::size_t made;
  };
  // No count means 50, which is also the upper limit, so 80 gives 50. Zero and negative counts
  // make no coins.
  const std::vector<Case> cases{{std::nullopt, 50}, {10, 10}, {80, 50}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    // The value -100 stands for no count in the failure message and cannot be mistaken for the -3
    // case.
    SCOPED_TRACE(c.count.value_or(-100));
    auto box = engine.stage.new_group(group);
    coin_effect_play(engine, game.art, box, {100, 500}, {800, 40}, c.count);
    ASSERT_EQ(box->children().size(), c.made);
    // With no coins, the first and last element used below would not exist.
    if (c.made == 0) continue;
    // This copy keeps the coins reachable after they have left the box.
    const auto coins = box->children();
    for (const auto& coin : coins) {
      // Coins are scattered by up to 4% of the screen size, 38.4 units across and 25.6 down, with
      // half a unit of tolerance.
      EXPECT_LE(std::abs(coin->x - 100), 0.04 * 960 + 0.5);
      EXPECT_LE(std::abs(coin->y - 500), 0.04 * 640 + 0.5);
      EXPECT_EQ(coin->xScale, 0.8);
      EXPECT_EQ(coin->alpha, 0);
      EXPECT_GE(coin->frame(), 1);
    }
    engine.run_frames(1);  // 33 ms: the first coin (15 ms) is on its way
    EXPECT_GT(coins.front()->alpha, 0);
    if (c.made == 50) {
      run_ms(700);  // 733 ms: the last (750 ms) still waits
      EXPECT_EQ(coins.back()->alpha, 0);
      // 67 ms round up to three frames, so the clock stands at about 833 ms, past the last coin's
      // delay.
      run_ms(67);
      EXPECT_GT(coins.back()->alpha, 0);
    }
    run_ms(750 + 2000 + 34);
    EXPECT_TRUE(box->children().empty());
  }
}

// ---- the effects slot ----

TEST_F(EffectsTest, TheFlowCallsTheDustBubbleAndRainbowModules) {
  ASSERT_TRUE(game.systems.effects);
  game.systems.effects->start();
  EXPECT_EQ(running_effects(*game.session).dust.size(), std::size_t(game.tweak.dustfield.max_particles));
  // The first emitter asked for reads all nine files, once.
  EXPECT_TRUE(game.art.Emitter_params.empty());
  ASSERT_TRUE(spawn_emitter(engine, game.art, "fairy", group, 0, 0));
  EXPECT_EQ(game.art.Emitter_params.size(), 9u);
}

// A picture of the effects for a person to look at: set WB_EFFECTS_SHOT to a
// PNG path to have it written.
TEST_F(EffectsTest, Screenshot) {
  const char* path = std::getenv("WB_EFFECTS_SHOT");
  // The variable is normally unset, so an ordinary run skips this test instead of writing a file.
  if (!path) GTEST_SKIP() << "set WB_EFFECTS_SHOT=<file.png> to write a picture";
  engine.stage.background = {0.35, 0.6, 0.85, 1};
  game.art.Sprite_info["effect_feather"] = SpriteInfo{{"vane"}, 1};
  auto hero = hero_at(200, 320);
  auto body = engine.stage.new_circle(hero, 0, 0, 30);
  body->fill.color = {0.95, 0.8, 0.2, 1};
  game.session->Avatar = hero;
  // The path runs from x 50 to 197.5 in steps of 2.5, ending just left of the hero at 200, so the
  // ribbon has a wavy trail to follow.
  for (int i = 0; i < 60; ++i) game.session->trail.add_point(200 - 150 + i * 2.5, 320 + 40 * std::sin(i / 8.0));
  effect_rainbow_play(*game.session, *hero);
  effect_bubble_play(*game.session, hero, BubbleEffect{-20, 10});
  spawn_emitter(engine, game.art, "phoenix", group, 520, 120);
  spawn_emitter(engine, game.art, "fairy", group, 680, 120);
  spawn_emitter(engine, game.art, "snake_fire", group, 840, 120);
  spawn_emitter(engine, game.art, "snake_head", group, 520, 300);
  spawn_emitter(engine, game.art, "snake_trail", group, 680, 300);
  auto box = engine.stage.new_group(group);
  coin_effect_play(engine, game.art, box, {400, 560}, {900, 420}, 20);
  auto r = load_layout(engine, "Level Template");
  ASSERT_TRUE(r);
  game.session->myLevel = r.layout;
  // The layout is needed for its speed field, not for its looks, so its view is hidden to keep the
  // picture clear.
  r.layout->view->isVisible = false;
  // At 800 the dust has its full opacity of 0.4 and a stretch of about 11.7, so it shows well in
  // the picture.
  game.session->myLevel->fields.set("level_speed", 800.0);
  dustfield_create(*game.session);
  for (int f = 0; f < 45; ++f) {
    engine.run_frames(1);
    game.globals.Frametime = 1 / 30.0;
    effect_rainbow_move_camera(*game.session, hero->x);
    dustfield_doframe(*game.session, game.globals.Frametime);
    // Eight more frames follow this one, so the bursts are about 267 ms old when the picture is
    // taken.
    if (f == 36) {  // bursts caught in full flight
      effect_feather_play(engine, game.art, *hero, 6, 8, Color{0.9, 0.3, 0.3, 1});
      spawn_emitter(engine, game.art, "explosion", group, 840, 300);
      spawn_emitter(engine, game.art, "firework", group, 520, 470);
      spawn_emitter(engine, game.art, "level_star", group, 680, 470);
      spawn_emitter(engine, game.art, "pixeljump", group, 200, 360, std::nullopt, std::nullopt, true);
    }
  }
  EXPECT_TRUE(engine.screenshot(path));
}

}  // namespace
}  // namespace wb
