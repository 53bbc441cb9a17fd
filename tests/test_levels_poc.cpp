// The proof-of-concept course, Level1POC, as the game builds and plays it:
// its score text of its own on a screen-fixed layer "Hud", which the running
// score is written into (the HUD layout's score standing aside); gate 10's
// hover offset set twice, the later value standing; fireball bars turned by
// the scroll alone, their arms held at their distances; names borne twice
// making two objects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "flow/play.h"
#include "gameplay/hud.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "services/helpers.h"
#include "tests/shipped_data.h"

namespace wb {
namespace {


GameOptions no_save() {
  GameOptions g;
  g.load_save = false;
  return g;
}

class Poc : public ::testing::Test {
 protected:
  Poc() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~Poc() override {
    if (game.myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    if (game.myLevel) game.leave_level();
    LevelRequest req;
    req.layout = name;
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.myLevel;
  }
  DisplayRef npc(const char* name) {
    auto o = game.myLevel->find_layer_object(layer_name::NPCs, name);
    EXPECT_TRUE(o) << name;
    return o ? o->view : nullptr;
  }
  void run_at(double cx, const std::vector<DisplayRef>& views) {
    game.myLevel->cameraPos.x = cx;
    for (const auto& v : views) npc_process_ai(game, v);
  }

  Engine engine;
  Game game;
};

TEST_F(Poc, TheLayoutHasElevenLayersWithAScreenFixedScoreTextAndNamesBorneTwiceMakeTwoObjects) {
  Layout& L = set_up("Level1POC");
  EXPECT_EQ(L.name, "Level1POC");
  EXPECT_EQ(L.file->properties, (layout::Assignments{
                                    {"star1", "500"}, {"star2", "800"}, {"star3", "1500"}, {"background", "Underwater BG"}}));
  ASSERT_TRUE(game.bgLevel);
  EXPECT_EQ(game.bgLevel->name, "Underwater BG");
  const Layer* hud = L.find_layer("Hud");
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->speed.x, 0);
  EXPECT_EQ(hud->speed.y, 0);
  ASSERT_EQ(hud->objects.size(), 1u);
  EXPECT_EQ(hud->objects[0]->view->kind, Kind::Text);
  EXPECT_EQ(hud->objects[0]->view->name, "score");
  // The coin img_813 and the star img_813 are two objects of two layers.
  auto coin = L.find_layer_object(layer_name::Coins, "img_813");
  auto star = L.find_layer_object(layer_name::Powerups, "img_813");
  ASSERT_TRUE(coin && star);
  EXPECT_NE(coin->view, star->view);
  EXPECT_EQ(coin->view->cls, class_name::Coin);
  EXPECT_EQ(star->view->x, 13872);
  EXPECT_EQ(L.find_layer(layer_name::Coins)->objects.size(), 145u);
}

TEST_F(Poc, GateTenBobsFromItsLaterHoverOffsetAndTheBarsTurnWithTheScroll) {
  set_up("Level1POC");
  // rect_411 was given offset "5" and then "0": at clock 0 it stands at its placed y.
  auto gate10 = npc("rect_411");
  auto gate11 = npc("rect_379");
  game.Frametime_total_ms = 0;
  run_at(0, {gate10, gate11});
  EXPECT_NEAR(gate10->y, 352, 1e-9);
  EXPECT_NEAR(gate11->y, 336 + 128 * std::sin(5.0), 1e-6);

  // At camera x 540 the single arms hang straight down and bar 3 lies level,
  // its lower arm to the left; every fireball keeps its distance.
  auto bar1 = npc("circle_1025"), tip1 = npc("circle_734");
  auto bar3 = npc("circle_1036"), low3 = npc("circle_758"), high3 = npc("circle_767");
  run_at(540, {bar1, tip1, bar3, low3, high3});
  EXPECT_NEAR(std::fmod(bar1->rotation + 360, 360), 0, 1e-9);
  EXPECT_NEAR(tip1->x, 9192, 1e-6);
  EXPECT_NEAR(tip1->y, 328 + 256, 1e-6);
  EXPECT_NEAR(bar3->rotation, 90, 1e-9);
  EXPECT_NEAR(low3->x, 10696 - 256, 1e-6);
  EXPECT_NEAR(low3->y, 392, 1e-6);
  EXPECT_NEAR(high3->x, 10696 + 64, 1e-6);  // the upper arm's nearest, opposite
  // A full turn every 2160 units of camera travel.
  run_at(540 + 2160, {bar1, tip1});
  EXPECT_NEAR(tip1->x, 9192, 1e-6);
  EXPECT_NEAR(tip1->y, 584, 1e-6);
  run_at(123, {bar1, tip1});
  EXPECT_NEAR(std::hypot(tip1->x - bar1->x, tip1->y - bar1->y), 256, 1e-6);
  EXPECT_NEAR(bar1->rotation, 123 / 300.0 * -50 + 90, 1e-9);
}

// Real frames to the flag: the level's own score text counts with the score
// and ends on it, while the HUD layout's score, in the same corner, stays hidden.
TEST(PocPlay, TheLevelsOwnScoreTextCountsFromStartToFlag) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level1POC";
  o.autopilot = true;
  o.never_die = true;
  std::set<std::string> shown;
  bool hud_score_seen = false;
  DisplayRef own;
  std::string error;
  const auto out = play_level(
      game, o,
      [&](std::uint64_t f) {
        if (f == 0) return true;
        auto obj = game.myLevel->find_layer_object("Hud", "score");
        if (!obj) return false;
        own = obj->view;
        shown.insert(own->text);
        const Hud& hud = hud_of(game);
        if (hud.score && hud.score->isVisible) hud_score_seen = true;
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->text, number_comma_format(std::floor(game.Score)));
  EXPECT_GT(game.Score, 5000);
  EXPECT_GT(shown.size(), 20u);  // it went up coin by coin, not once at the end
  EXPECT_FALSE(hud_score_seen);
  // Fixed to the screen: where it was laid out, whatever the camera did.
  EXPECT_EQ(own->x, 126);
  EXPECT_EQ(own->y, 45);
}

}  // namespace
}  // namespace wb
