// The HUD update: score and coin texts, the progress marker, the boss fight
// timer and its fades, the boss's marks and the hero's hearts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/effects.h"
#include "gameplay/hud.h"
#include "tests/draw_order.h"
#include "tests/drawn_pixels.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

// Headless engine over the test data, used by HudTest and HudInPlay. HudOverTheLevel draws real
// frames and takes source_options() instead.
EngineOptions test_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_TEST_DATA;
  return o;
}

// The HUD layout over a level whose camera the test places.
class HudTest : public ::testing::Test {
 protected:
  // The order matters: hudLevel has to be set before hud_game_init, because init looks its objects
  // up in that layout. A test that swaps hudLevel must run hud_game_init again, or the HUD stays
  // bound to the old objects.
  HudTest() : engine(test_options()), game(engine) {
    engine.system.quiet = true;
    auto hud = load_layout(engine, "HUD");
    EXPECT_TRUE(hud) << hud.error;
    game.session->hudLevel = hud.layout;
    auto level = load_layout(engine, "Plain Screen");
    EXPECT_TRUE(level) << level.error;
    game.session->myLevel = level.layout;
    // Progress is camera x over this width, so with 10000 a camera at 2500 is a quarter of the way
    // along.
    game.session->Level_width = 10000;
    // The boss timer takes its step from this global, not from the argument of frame(): the tests
    // call frame(0) and still see the time grow by 1000/30 ms.
    game.globals.Frametime = 1 / 30.0;
    game.session->parts.hud = hud_game_init(*game.session);
  }
  DisplayRef obj(const std::string& name) const { return game.session->hudLevel->find_layer_object("Hud", name)->view; }
  // Collects the numbers 1 to 4 whose object is visible, so a gap or a wrong order shows up in the
  // comparison and not just a wrong count.
  std::vector<int> shown(const std::string& prefix) const {
    std::vector<int> out;
    for (int i = 1; i <= 4; ++i)
      if (obj(prefix + std::to_string(i))->isVisible) out.push_back(i);
    return out;
  }
  // Frames of 1/30 s until `ms` have passed.
  void run_ms(double ms) { engine.run_frames(int(std::ceil(ms * 30 / 1000.0))); }
  // A bare group with an hp field is enough of a hero for the hearts, so no hero has to be set up.
  DisplayRef hero_with_hp(double hp) {
    auto h = engine.stage.new_group();
    h->fields.set("hp", hp);
    return h;
  }

  // Declared before game because game is constructed from it; members are destroyed in reverse
  // order, so the engine outlives the game.
  Engine engine;
  Game game;
};

TEST_F(HudTest, InitBindsAllThirteenHidesMarksAndStartsTheFightBookkeepingAfresh) {
  ASSERT_TRUE(level_hud(*game.session));
  const Hud& hud = *level_hud(*game.session);
  // Five single objects here and two sets of four below make the thirteen of the test's name.
  for (const auto& o : {hud.score, hud.coins, hud.map, hud.map_player, hud.text_boss_time}) EXPECT_TRUE(o);
  for (int i = 0; i < 4; ++i) {
    // The arrays count from 0 and the layout's names from 1: enemy[0] is "enemy1".
    EXPECT_EQ(hud.enemy[i], obj("enemy" + std::to_string(i + 1)));
    EXPECT_EQ(hud.health[i], obj("health" + std::to_string(i + 1)));
  }
  EXPECT_TRUE(shown("enemy").empty());
  EXPECT_TRUE(shown("health").empty());
  EXPECT_TRUE(engine.system.log_lines().empty());

  game.session->Boss_enemy_hp = 3;
  game.session->Boss_time = 5000;
  game.session->Score = 420;
  game.session->Coins_collected = 9;
  // A frame with a boss present uses up boss_switch_pending. Without it the flag would still be
  // set from the first init, and the check after the second init would prove nothing.
  game.systems.hud->frame(0);
  game.session->parts.hud = hud_game_init(*game.session);
  EXPECT_EQ(game.session->Boss_enemy_hp, 0);
  EXPECT_EQ(game.session->Boss_time, 0);
  EXPECT_TRUE(level_hud(*game.session)->boss_switch_pending);
  EXPECT_EQ(game.session->Score, 420);  // the flow decides when these start again
  EXPECT_EQ(game.session->Coins_collected, 9);
}

TEST_F(HudTest, ScoreWithCommasWithoutFractionAndPlainCoinCount) {
  struct Case {
    double score, coins;
    const char *score_text, *coin_text;
  };
  // Fractions are cut, not rounded: 999.99 gives "999", where rounding would give "1,000". Coins
  // get no comma even at 1234.
  const std::vector<Case> cases{{1234567.9, 7, "1,234,567", "7"},
                                {0, 0, "0", "0"},
                                {950, 12, "950", "12"},
                                {999.99, 100, "999", "100"},
                                {1000, 1234, "1,000", "1234"}};
  // Init leaves this text alone; the first frame replaces it, and a count of zero then reads "0",
  // not "00".
  EXPECT_EQ(obj("coins")->text, "00");
  for (const auto& c : cases) {
    game.session->Score = c.score;
    game.session->Coins_collected = c.coins;
    game.systems.hud->frame(0);
    EXPECT_EQ(obj("score")->text, c.score_text) << c.score;
    EXPECT_EQ(obj("coins")->text, c.coin_text) << c.coins;
  }
}

TEST_F(HudTest, MarkerRunsAlongTheBarAndSpinsWithProgress) {
  const auto bar = obj("map"), marker = obj("map_player");
  // The bar's x is its centre, so the ends lie half a width to either side.
  const double left = bar->x - bar->width / 2, right = bar->x + bar->width / 2;
  struct Case {
    double camera_x, want_x, want_rotation;
  };
  // The rotation is 3000 times the progress: camera 2500 of 10000 is 0.25, which gives 750 and a
  // marker a quarter of the width from the left end. 25000 is clamped to 1, so both position and
  // rotation stop at the right end.
  const std::vector<Case> cases{{5000, bar->x, 1500},
                                {0, left, 0},
                                {2500, left + bar->width / 4, 750},
                                {-300, left, 0},  // before the start: held at the left end
                                {25000, right, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.camera_x);
    game.session->myLevel->cameraPos.x = c.camera_x;
    game.systems.hud->frame(0);
    EXPECT_NEAR(marker->x, c.want_x, 1e-9);
    EXPECT_EQ(marker->y, bar->y);
    EXPECT_NEAR(marker->rotation, c.want_rotation, 1e-9);
    EXPECT_NEAR(hud_progress(*game.session), std::clamp(c.camera_x / 10000, 0.0, 1.0), 1e-12);
  }
}

TEST_F(HudTest, BossMarksAndHeartsShowUpToFour) {
  struct Case {
    double value;
    std::vector<int> shown;
  };
  // The values go up and down on purpose. Going from 6 to 0 makes the same frame code hide marks
  // it showed before, and 6 checks that a count above four stops at the four objects there are.
  const std::vector<Case> cases{{2, {1, 2}}, {6, {1, 2, 3, 4}}, {0, {}}, {1, {1}}, {4, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    game.session->Boss_enemy_hp = c.value;
    // Boss and hero get the same value, so one expected list serves both rows.
    game.session->Avatar = hero_with_hp(c.value);
    game.systems.hud->frame(0);
    EXPECT_EQ(shown("enemy"), c.shown);
    EXPECT_EQ(shown("health"), c.shown);
  }
  game.session->Avatar = nullptr;  // no playing hero: no hearts
  game.systems.hud->frame(0);
  EXPECT_TRUE(shown("health").empty());
}

TEST_F(HudTest, BossTimerAdvancesOnlyDuringAFightInMinutesSecondsHundredths) {
  game.systems.hud->frame(0);
  EXPECT_EQ(game.session->Boss_time, 0);
  EXPECT_EQ(obj("text_boss_time")->text, "00:00:00");

  game.session->Boss_enemy_hp = 2;
  // One frame short of 83456 ms, so that the next frame lands on it. That is 1 min 23 s and 456
  // ms, and the hundredths are cut to 45.
  game.session->Boss_time = 83456 - 1000 / 30.0;
  game.systems.hud->frame(0);
  EXPECT_NEAR(game.session->Boss_time, 83456, 1e-6);
  EXPECT_EQ(obj("text_boss_time")->text, "01:23:45");
  // Half a second per frame takes the time to 83956 ms, shown as 95 hundredths.
  game.globals.Frametime = 0.5;
  game.systems.hud->frame(0);
  EXPECT_EQ(obj("text_boss_time")->text, "01:23:95");

  // After the fight the timer keeps the fight's last time.
  game.session->Boss_enemy_hp = 0;
  // Frametime is still 0.5 here, so a timer that went on running would be plainly off, at
  // 01:24:45.
  const double t = game.session->Boss_time;
  game.systems.hud->frame(0);
  EXPECT_EQ(game.session->Boss_time, t);
  EXPECT_EQ(obj("text_boss_time")->text, "01:23:95");
}

TEST_F(HudTest, FirstBossFrameSwapsTheBarForTheTimerOnce) {
  const auto bar = obj("map"), marker = obj("map_player"), timer = obj("text_boss_time");
  // The timer starts out transparent, not hidden through isVisible, so the fade only has to raise
  // its alpha.
  EXPECT_EQ(timer->alpha, 0);
  game.session->Boss_enemy_hp = 3;
  game.session->myLevel->cameraPos.x = 5000;
  game.systems.hud->frame(0);
  // The first boss frame clears the flag. That is what keeps later frames, and later fights in the
  // same level, from starting the fades again.
  EXPECT_FALSE(level_hud(*game.session)->boss_switch_pending);
  const double marker_x = marker->x;
  // One frame is 33.3 ms, which is 3 whole hundredths. The text is kept up to date even while the
  // timer is still transparent.
  EXPECT_EQ(timer->text, "00:00:03");  // written from the first boss frame on

  // run_ms rounds up to whole frames: 9 here, then 11, 15 and 9. The checks therefore fall at
  // about 300, 667, 1167 and 1467 ms after the switch.
  run_ms(300);
  EXPECT_GT(bar->alpha, 0.3);
  EXPECT_LT(bar->alpha, 0.7);
  run_ms(334);
  EXPECT_EQ(bar->alpha, 0);
  EXPECT_EQ(marker->alpha, 0);
  EXPECT_EQ(timer->alpha, 0);  // still in its 800 ms wait
  run_ms(500);
  EXPECT_GT(timer->alpha, 0);
  EXPECT_LT(timer->alpha, 1);
  run_ms(300);
  EXPECT_EQ(timer->alpha, 1);

  // The marker is not moved during the fight, and is moved (unseen) after it.
  game.session->myLevel->cameraPos.x = 7500;
  // The camera now stands at 0.75 of the level, so a marker that still followed it would leave
  // marker_x.
  game.systems.hud->frame(0);
  EXPECT_EQ(marker->x, marker_x);
  game.session->Boss_enemy_hp = 0;
  game.systems.hud->frame(0);
  EXPECT_NE(marker->x, marker_x);
  EXPECT_EQ(marker->alpha, 0);

  // A second fight in the level fades nothing again.
  const auto live = [&] {
    // Counts the entries not yet completed, not the size of the table, so a finished fade still
    // listed does not count as a running one.
    const auto& t = game.ctrans.transtable();
    return std::count_if(t.begin(), t.end(), [](const CtransRef& e) { return !e->completed; });
  };
  game.session->Boss_enemy_hp = 2;
  game.systems.hud->frame(0);
  EXPECT_EQ(live(), 0);
}

TEST_F(HudTest, FadesHaltWhileTheGameIsPaused) {
  game.session->Boss_enemy_hp = 1;
  game.systems.hud->frame(0);
  // 6 frames, about 200 ms, leave the bar partly faded, so a fade that ran on during the pause
  // would change its alpha.
  run_ms(200);
  const double a = obj("map")->alpha;
  game.pause();
  run_ms(2000);
  EXPECT_EQ(obj("map")->alpha, a);
  game.resume();
  // With the 6 frames before the pause this makes 21, about 700 ms of running time, enough for the
  // bar to fade out. The 2000 ms spent paused do not count.
  run_ms(500);
  EXPECT_EQ(obj("map")->alpha, 0);
}

TEST_F(HudTest, AHudMissingObjectsIsReportedAndTheRestStillUpdates) {
  auto partial = load_layout(engine, "Flow HUD");  // only the score
  ASSERT_TRUE(partial) << partial.error;
  game.session->hudLevel = partial.layout;
  game.session->parts.hud = hud_game_init(*game.session);
  const auto& log = engine.system.log_lines();
  ASSERT_FALSE(log.empty());
  // The last log line has to name a missing object, so a reader of the log can tell what the
  // layout lacks.
  EXPECT_NE(log.back().find("map_player"), std::string::npos) << log.back();
  game.session->Score = 2500;
  // A boss and a hero are set so that the frame also reaches the timer, the marks and the hearts,
  // none of which this layout has. The score must still be written.
  game.session->Boss_enemy_hp = 2;
  game.session->Avatar = hero_with_hp(3);
  game.systems.hud->frame(0);
  EXPECT_EQ(game.session->hudLevel->find_layer_object("Hud", "score")->view->text, "2,500");

  // No HUD at all, and a frame before any init: nothing to update, no crash.
  game.session->hudLevel = nullptr;
  game.session->parts.hud = hud_game_init(*game.session);
  game.systems.hud->frame(0);
  // A second Game on the same engine whose HUD part was not filled by any init; level_hud() gives
  // null for it, so callers have to check the result.
  Game fresh(engine);
  fresh.systems.hud->frame(0);
  EXPECT_EQ(level_hud(*fresh.session), nullptr);
}

TEST_F(HudTest, TheFlowCallsTheHudThroughItsSlot) {
  ASSERT_TRUE(game.systems.hud);
  game.session->Score = 31000;
  // The result of start() goes where the fixture put that of hud_game_init. Dropping it would
  // leave level_hud() without what start() set up.
  game.session->parts.hud = game.systems.hud->start();
  game.systems.hud->frame(game.globals.Frametime);
  EXPECT_EQ(obj("score")->text, "31,000");
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

// The flow's own frame step drives the HUD and the speed dust of a level.
TEST(HudInPlay, FramesOfPlayUpdateTheOverlay) {
  Engine engine(test_options());
  engine.system.quiet = true;
  GameOptions go;
  go.hud_layout = "HUD";
  Game game(engine, go);
  // The overlay alone is under test: the hero does not move.
  struct StillHero final : HeroSystemWrapper {
    using HeroSystemWrapper::HeroSystemWrapper;
    // Empty, so the hero's own frame step does nothing while the rest of the frame still runs.
    void avatar_do_frame(double) override {}
  };
  // The argument is evaluated before the assignment, so the wrapper receives the hero system that
  // was installed until now.
  game.systems.hero = std::make_shared<StillHero>(game.systems.hero);
  LevelRequest req;
  req.layout = "Flow Test";
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  ASSERT_TRUE(game.session->hudLevel);
  game.game_start();
  game.session->Score = 12345;
  game.session->Coins_collected = 3;
  engine.run_frames(3);
  const auto text = [&](const char* name) { return game.session->hudLevel->find_layer_object("Hud", name)->view->text; };
  EXPECT_EQ(text("score"), "12,345");
  EXPECT_EQ(text("coins"), "3");
  // Rotation grows with progress, so a value above 0 shows that the flow's frames reached the
  // marker without a direct call to frame().
  EXPECT_GT(level_hud(*game.session)->map_player->rotation, 0);  // the camera has moved on
  game.session->Boss_enemy_hp = 2;
  engine.run_frames(3);
  // Three frames of 1/30 s are 100 ms, hence 10 hundredths in the text. A HUD stepped twice per
  // frame would give 200.
  EXPECT_NEAR(game.session->Boss_time, 100, 1e-6);
  EXPECT_EQ(text("text_boss_time"), "00:00:10");
  // The level was set up with its dust, hidden at this level's 260 units/s.
  ASSERT_EQ(running_effects(*game.session).dust.size(), std::size_t(game.tweak.dustfield.max_particles));
  EXPECT_TRUE(running_effects(*game.session).dust_hidden);
}


// In a dark level the overlay lies over the shade and over what play puts
// over the level (the speed dust, coin bursts): a heart far from the light
// shows exactly as it would with no shade at all.
class HudOverTheLevel : public DrawnFramesTest {};

TEST_F(HudOverTheLevel, DrawnOverTheDarknessAndWhatPlayAddsOverTheLevel) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  LevelRequest req;
  req.layout = "Level13";
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  ASSERT_TRUE(game.session->hudLevel && game.session->darkness_shade);
  engine.run_frames(5);
  // Created without a parent; insert_under_hud() then gives it its place in the drawing order.
  auto burst = engine.stage.new_rect(nullptr, 480, 320, 10, 10);
  game.insert_under_hud(burst);

  const DisplayObject& root = *engine.stage.root();
  // Places count in drawing order, so a smaller one is drawn earlier and lies underneath.
  const auto hud = draw_place(root, game.session->hudLevel->view.get());
  ASSERT_TRUE(hud);
  for (const auto& [what, obj] : std::vector<std::pair<const char*, DisplayRef>>{
           {"the shade", game.session->darkness_shade}, {"the dust", running_effects(*game.session).dust_group}, {"a burst", burst}}) {
    const auto at = draw_place(root, obj.get());
    ASSERT_TRUE(at) << what;
    EXPECT_LT(*at, *hud) << what << " is drawn over the HUD";
  }

  const DisplayRef heart = level_hud(*game.session)->health[0];
  ASSERT_TRUE(heart && heart->isVisible);
  // The heart's own origin in content coordinates, used below directly as a column and row of the
  // 960 by 640 picture.
  const Point c = heart->local_to_content(0, 0);
  const auto dark = frame_pixels(engine, dir_ / "dark.png");
  // No frames are run between the two pictures, so the shade is the one thing the test changes.
  game.session->darkness_shade->isVisible = false;
  const auto lit = frame_pixels(engine, dir_ / "lit.png");
  ASSERT_EQ(dark.size(), std::size_t(960 * 640 * 4));
  ASSERT_EQ(lit.size(), dark.size());
  int same = 0, differ = 0;
  for (int y = int(c.y) - 6; y <= int(c.y) + 6; ++y)
    for (int x = int(c.x) - 6; x <= int(c.x) + 6; ++x) {
      // Four bytes per pixel, row by row: column 2 of row 1 starts at 4 * (960 + 2) = 3848. The
      // first three bytes are compared and the fourth is left out. The square of 13 by 13 gives
      // 169 comparisons.
      const std::size_t k = 4 * (std::size_t(y) * 960 + std::size_t(x));
      (std::equal(&dark[k], &dark[k] + 3, &lit[k]) ? same : differ)++;
    }
  EXPECT_EQ(differ, 0) << same << " pixels of the heart unchanged";
  // The shade does darken the level about it.
  const std::size_t k = 4 * (std::size_t(c.y + 60) * 960 + std::size_t(c.x));
  // Guards the check above: if the shade darkened nothing, the heart's pixels would match even
  // with the HUD underneath it.
  EXPECT_LT(dark[k] + dark[k + 1] + dark[k + 2], lit[k] + lit[k + 1] + lit[k + 2]);
}

}  // namespace
}  // namespace wb
