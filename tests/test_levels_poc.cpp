// The proof-of-concept course, Level1POC, as the game builds and plays it:
// its score text of its own on a screen-fixed layer "Hud", which the running
// score is written into (the HUD layout's score standing aside); gate 10's
// hover offset set twice, the later value standing; fireball bars turned by
// the scroll alone, their arms held at their distances; names borne twice
// making two objects. LevelPOC, its re-skinned copy: its own coin sheet and
// asset table, chickens worth 200 a stomp (50 in the original), gate 10
// bobbing in step with gate 11.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/avatar.h"
#include "gameplay/hud.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "services/helpers.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/print_enums.h"

namespace wb {
namespace {


class Poc : public ::testing::Test {
 protected:
  Poc() : engine(source_options()), game(engine, no_save()) { engine.system.quiet = true; }
  ~Poc() override {
    if (game.session->myLevel) game.leave_level();
  }
  Layout& set_up(const char* name) {
    if (game.session->myLevel) game.leave_level();
    LevelRequest req;
    req.layout = name;
    req.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(req, &error)) << error;
    return *game.session->myLevel;
  }
  DisplayRef npc(const char* name) {
    auto o = game.session->myLevel->find_layer_object(layer_name::NPCs, name);
    EXPECT_TRUE(o) << name;
    return o ? o->view : nullptr;
  }
  void run_at(double cx, const std::vector<DisplayRef>& views) {
    game.session->myLevel->cameraPos.x = cx;
    for (const auto& v : views) npc_process_ai(*game.session, v);
  }

  Engine engine;
  Game game;
};

TEST_F(Poc, TheLayoutHasElevenLayersWithAScreenFixedScoreTextAndNamesBorneTwiceMakeTwoObjects) {
  Layout& L = set_up("Level1POC");
  EXPECT_EQ(L.name, "Level1POC");
  EXPECT_EQ(L.file->properties, (layout::Assignments{
                                    {"star1", "500"}, {"star2", "800"}, {"star3", "1500"}, {"background", "Underwater BG"}}));
  ASSERT_TRUE(game.session->bgLevel);
  EXPECT_EQ(game.session->bgLevel->name, "Underwater BG");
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
  game.globals.Frametime_total_ms = 0;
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

TEST_F(Poc, TheCopyHasItsOwnCoinSheetTheUnusedBushesAndGateTenInStepWithGateEleven) {
  Layout& L = set_up("LevelPOC");
  EXPECT_EQ(L.name, "LevelPOC");
  const auto& a = L.file->assets;
  ASSERT_EQ(a.spriteSheetData.size(), 3u);
  EXPECT_EQ(a.spriteSheetData[0].first, "coin_xml");
  const layout::SheetData* coin = a.sheet("coin_xml");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->rects.size(), 6u);
  EXPECT_EQ(coin->sheetContentWidth, 144);
  EXPECT_EQ(coin->rects[3].x, 136);
  EXPECT_EQ(coin->rects[3].width, 6);
  ASSERT_FALSE(a.records.empty());
  EXPECT_EQ(a.records[0].name, "bushes_png");  // named by no object, and the level builds with it
  EXPECT_EQ(L.find_layer(layer_name::Coins)->objects.size(), 145u);
  EXPECT_EQ(L.find_layer("Hud")->objects.at(0)->view->x, 122);

  auto gate10 = npc("rect_411"), gate11 = npc("rect_379");
  for (double t : {0.0, 700.0, 2500.0, 4100.0}) {
    game.globals.Frametime_total_ms = t;
    run_at(0, {gate10, gate11});
    EXPECT_NEAR(gate10->y - 352, gate11->y - 336, 1e-9) << t;
  }
  game.globals.Frametime_total_ms = 0;
  run_at(0, {gate10});
  EXPECT_NEAR(gate10->y, 352 + 128 * std::sin(5.0), 1e-6);  // about 123 above its placed height
}

// Two stomps without a flap between, in real frames: the copy's chickens
// score 200 and then 400, the original's dark enemies 50 and then 100.
TEST_F(Poc, TwoStompsInARowScoreTheEnemysPointsTimesTheCombo) {
  struct Case {
    const char* layout;
    const char* sprite;
    double points;
  } cases[] = {{"Level1POC", "enemy_dark", 50}, {"LevelPOC", "enemy_chicken", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    Layout& L = set_up(c.layout);
    ASSERT_TRUE(game.session->Avatar);
    engine.touch("began", 480, 320);
    engine.touch("ended", 480, 320);
    engine.run_frames(2);
    ASSERT_EQ(game.avatar_state(), HeroState::Normal);
    int k = 0;
    for (const char* name : {"circle_981", "circle_982"}) {
      ++k;
      auto obj = L.find_layer_object(layer_name::NPCs, name);
      ASSERT_TRUE(obj);
      EXPECT_EQ(obj->record->custom[0], (std::pair<std::string, std::string>{"sprite", c.sprite}));
      DisplayRef enemy = obj->view;
      // Bring the camera to it, so it counts as near the screen.
      game.session->myLevel->cameraPos.x = enemy->x - 480;
      engine.run_frames(1);
      enemy->fields.erase("ai");
      enemy->fields.erase("speed_x");
      const double score = game.session->Score;
      game.session->Avatar->y = 300;
      game.physics.set_linear_velocity(game.session->Avatar, 0, 200);
      const Point at = game.session->Avatar->parent()->local_to_content(game.session->Avatar->x, game.session->Avatar->y + enemy->content_height() / 2 + 20);
      const Point local = enemy->parent()->content_to_local(at.x, at.y);
      enemy->x = local.x;
      enemy->y = local.y;
      engine.run_frames(2);
      EXPECT_TRUE(enemy->fields.flag("dying")) << name;
      EXPECT_DOUBLE_EQ(game.session->Score, score + c.points * k) << name;
    }
    EXPECT_EQ(avatar_run(*game.session).stomp_combo, 3);
  }
}

// Real frames to the flag: the level's own score text counts with the score
// and ends on it, while the HUD layout's score, in the same corner, stays hidden.
class PocPlay : public ::testing::TestWithParam<const char*> {};

TEST_P(PocPlay, TheLevelsOwnScoreTextCountsFromStartToFlag) {
  EngineOptions eo = source_options();
  eo.seed = 1;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = GetParam();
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
        auto obj = game.session->myLevel->find_layer_object("Hud", "score");
        if (!obj) return false;
        own = obj->view;
        shown.insert(own->text);
        const Hud& hud = *level_hud(*game.session);
        if (hud.score && hud.score->isVisible) hud_score_seen = true;
        return true;
      },
      &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->text, number_comma_format(std::floor(game.session->Score)));
  EXPECT_GT(game.session->Score, 5000);
  EXPECT_GT(shown.size(), 20u);  // it went up coin by coin, not once at the end
  EXPECT_FALSE(hud_score_seen);
  // Fixed to the screen: where it was laid out, whatever the camera did.
  const auto* rec = game.session->myLevel->find_layer_object("Hud", "score")->record;
  EXPECT_EQ(own->x, rec->x);
  EXPECT_EQ(own->y, rec->y);
  EXPECT_LT(own->x, 130);
  EXPECT_LT(own->y, 50);
}

INSTANTIATE_TEST_SUITE_P(Both, PocPlay, ::testing::Values("Level1POC", "LevelPOC"));

}  // namespace
}  // namespace wb
