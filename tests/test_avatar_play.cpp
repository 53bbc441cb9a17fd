// The hero played for real: the synthetic level "Hero Test" through the game
// flow, with real frames, taps and physics.
#include <algorithm>
#include <cmath>

#include "engine/emitter.h"
#include "tests/test_avatar_fixture.h"
#include "tests/print_enums.h"

namespace wb::test {
namespace {

// ---- falling, dying, handing over ----

TEST_F(HeroPlay, WithoutTapsTheHeroFallsHitsTheFloorAndTheRunEnds300msLater) {
  start();
  frames(3);
  EXPECT_EQ(state(), HeroState::Ready);
  tap();  // the first tap only starts the run
  EXPECT_EQ(state(), HeroState::Normal);
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Dead; }, 90));
  // It died on the floor (top edge at 640), not in the air.
  EXPECT_GT(hero()->y, 640 - 36 - 20);
  const double died = hero()->fields.number("death_time");
  EXPECT_EQ(game.result(), LevelResult::None);
  ASSERT_TRUE(run_until([&] { return game.result() != LevelResult::None; }, 30));
  EXPECT_EQ(game.result(), LevelResult::Die);
  EXPECT_GE(game.globals.Frametime_total_ms - died, 300);
  EXPECT_LT(game.globals.Frametime_total_ms - died, 300 + 2 * 1000.0 / 30);
  // The level slowed to a stop.
  frames(20);
  EXPECT_NEAR(game.session->myLevel->fields.number("level_speed"), 0, 1e-9);
}

TEST_F(HeroPlay, WithAFollowerTheFollowerTakesOverBeforeTheRunEnds) {
  start();
  tap();
  DisplayRef cage = nullptr;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  ASSERT_TRUE(cage);
  put_at_hero(cage, 30, 0);
  ASSERT_TRUE(run_until([&] { return game.session->Followers.size() == 1; }, 10));
  DisplayRef first = hero();
  // No more taps: the first hero dies, the rescued one flies on.
  ASSERT_TRUE(run_until([&] { return hero() != first; }, 120));
  EXPECT_EQ(hero(), cage);
  EXPECT_EQ(state(), HeroState::Normal);
  EXPECT_TRUE(game.session->Followers.empty());
  EXPECT_TRUE(cage->fields.flag("invincible"));
  EXPECT_EQ(game.result(), LevelResult::None);
  // It glides from its place in the line to the hero's place on screen.
  EXPECT_TRUE(cage->fields.has("avatar_fade_pct"));
  // Kept up in the air for the glide's second.
  for (int i = 0; i < 31; ++i) {
    if (hero()->y > 400 && velocity().y > 0) tap();
    frames(1);
  }
  ASSERT_EQ(state(), HeroState::Normal);
  EXPECT_FALSE(cage->fields.has("avatar_fade_pct"));
  const double W = engine.stage.content_width;
  EXPECT_NEAR(cage->local_to_content(0, 0).x, W * game.globals.Avatar_globals->restrict_x_pct, 0.01);
  // It falls too, and the floor is the end of it.
  ASSERT_TRUE(run_until([&] { return game.result() == LevelResult::Die; }, 200));
}

TEST_F(HeroPlay, TapsKeepTheHeroAirborneThroughTheGates) {
  start();
  tap();
  for (int i = 0; i < 300; ++i) {
    fly(1);
    ASSERT_EQ(state(), HeroState::Normal) << "frame " << i << " at x " << hero()->x << " y " << hero()->y;
  }
  // Past all three gates (the last at x 2900).
  EXPECT_GT(hero()->x, 2950);
  EXPECT_GT(game.session->Coins_collected, 0);
}

// ---- coins ----

TEST_F(HeroPlay, ACoinScoresItsPointsOnceAndTheRingReachesBeyondTheBody) {
  start();
  tap();
  frames(2);
  const double pts = game.tweak.score.coin_points;
  struct Case {
    const char* coin;
    double dx;
    bool taken;
  } cases[] = {{"coin 0", 0, true}, {"coin 1", 75, true}, {"coin 2", 150, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coin);
    DisplayRef coin = object(c.coin);
    ASSERT_TRUE(coin);
    const double score = game.session->Score, coins = game.session->Coins_collected;
    put_at_hero(coin, c.dx, 0);
    hero()->y = std::min<double>(hero()->y, 400.0);
    game.physics.set_linear_velocity(hero(), 0, 0);
    frames(1);
    EXPECT_EQ(coin->fields.flag("point_awarded"), c.taken);
    EXPECT_DOUBLE_EQ(game.session->Coins_collected, coins + (c.taken ? 1 : 0));
    EXPECT_DOUBLE_EQ(game.session->Score, score + (c.taken ? pts : 0));
    if (c.taken) {
      frames(8);  // the coin flies into the hero and goes
      EXPECT_TRUE(coin->fields.flag("collected"));
      EXPECT_EQ(coin->alpha, 0);
      EXPECT_DOUBLE_EQ(game.session->Coins_collected, coins + 1);  // both fixtures met it: counted once
    }
  }
}

TEST_F(HeroPlay, AChestBurstsItsCoinsWhereItShowsOnScreen) {
  start();
  tap();
  fly(60);
  DisplayRef chest = object("chest");
  ASSERT_TRUE(chest);
  const std::vector<DisplayRef> before = engine.stage.root()->children();
  const double score = game.session->Score, coins = game.session->Coins_collected;
  put_at_hero(chest);
  const Point seen = chest->parent()->local_to_content(chest->x, chest->y);
  frames(1);
  EXPECT_DOUBLE_EQ(game.session->Coins_collected, coins + 5);
  EXPECT_DOUBLE_EQ(game.session->Score, score + 5 * game.tweak.score.coin_points);
  int burst = 0;
  for (const auto& kid : engine.stage.root()->children()) {
    if (std::find(before.begin(), before.end(), kid) != before.end()) continue;
    ++burst;
    // Each burst coin starts at the chest on screen and flies at most 150 out.
    EXPECT_LE(std::hypot(kid->x - seen.x, kid->y - seen.y), 151);
  }
  EXPECT_EQ(burst, 5);
}

// ---- caged heroes ----

TEST_F(HeroPlay, AFreedCagedHeroJoinsTheLineAndItsCageFallsApart) {
  start();
  tap();
  DisplayRef cage;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  ASSERT_TRUE(cage);
  auto* bars = avatar_cage(*cage);
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->size(), 9u);
  const std::vector<DisplayRef> debris = *bars;
  put_at_hero(cage, 20, 0);
  ASSERT_TRUE(run_until([&] { return !game.session->Followers.empty(); }, 5));
  EXPECT_EQ(game.session->Followers.front(), cage);
  EXPECT_TRUE(cage->fields.flag("is_follower"));
  EXPECT_FALSE(cage->fields.flag("pending_follower"));
  EXPECT_EQ(avatar_cage(*cage), nullptr);
  EXPECT_EQ(game.save.savedata["stats"]["cages_broken"].get<double>(), 1);
  for (const auto& bar : debris) {
    EXPECT_EQ(bar->parent(), game.session->Avatar_group);
    EXPECT_TRUE(game.physics.has_body(*bar));
  }
  // Touching it again frees nothing more.
  put_at_hero(cage, 20, 0);
  frames(3);
  EXPECT_EQ(game.session->Followers.size(), 1u);
  // The line follows the hero, one gap behind.
  fly(60);
  EXPECT_NEAR(cage->x, hero()->x - game.tweak.avatar.follower_first_gap, 2);
}

// ---- hazards, shield, supersize ----

TEST_F(HeroPlay, APipeKills) {
  start();
  tap();
  frames(2);
  DisplayRef pipe = loose("gate1 top");
  put_at_hero(pipe, 0, -200);  // its lower end reaches into the hero
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Dead; }, 5));
  EXPECT_TRUE(game.session->myLevel->fields.flag("received_damage"));
  ASSERT_TRUE(run_until([&] { return game.result() == LevelResult::Die; }, 20));
}

TEST_F(HeroPlay, AShieldTakesOneHitAndTheNextHitKills) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.shield_duration = -1});
  ASSERT_TRUE(ctl().shield_on);
  ASSERT_TRUE(hero()->fields.object("lightning_vfx"));
  DisplayRef pipe = loose("gate1 top");
  put_at_hero(pipe, 0, -200);
  frames(2);
  EXPECT_EQ(state(), HeroState::Normal);
  EXPECT_FALSE(ctl().shield_on);
  EXPECT_EQ(hero()->fields.number("hp"), 1);
  EXPECT_TRUE(hero()->fields.flag("invincible"));
  EXPECT_FALSE(hero()->fields.object("lightning_vfx"));
  // Through the pipe while invincible, out of it, then hit again.
  pipe->y = -2000;
  fly(40);
  EXPECT_FALSE(hero()->fields.flag("invincible"));
  put_at_hero(pipe, 0, -200);
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Dead; }, 5));
}

TEST_F(HeroPlay, ASupersizedHeroBouncesOffTheFloorAndKnocksPipesOff) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.grow_duration = 8});
  EXPECT_TRUE(hero()->fields.flag("supersized"));
  // No taps: it falls onto the floor and bounces up again.
  double lowest_vy = 0;
  bool rose = false;
  for (int i = 0; i < 90 && !rose; ++i) {
    frames(1);
    ASSERT_EQ(state(), HeroState::Normal);
    if (hero()->y > 450 && velocity().y < lowest_vy) lowest_vy = velocity().y;
    if (lowest_vy < 0 && velocity().y < 0 && hero()->y < 450) rose = true;
  }
  EXPECT_TRUE(rose);
  EXPECT_LT(lowest_vy, -game.tweak.avatar.jump_lowest_speed + 0.01);
  // A pipe in the way flies off and scores.
  DisplayRef pipe = loose("gate1 top");
  const double score = game.session->Score;
  put_at_hero(pipe, 0, 0);
  frames(3);
  EXPECT_EQ(state(), HeroState::Normal);
  EXPECT_TRUE(pipe->fields.flag("wasDislodged"));
  EXPECT_DOUBLE_EQ(game.session->Score, score + game.tweak.supersize.dislodge_points);
  EXPECT_EQ(game.save.savedata["stats"]["supersize_obsticles_destroyed"].get<double>(), 1);
  EXPECT_EQ(PhysicsWorld::body_of(*pipe)->type(), BodyType::Dynamic);
}

// ---- stomps ----

TEST_F(HeroPlay, StompsFromAboveKillRaiseTheHeroAndCountACombo) {
  start();
  tap();
  frames(2);
  struct Target {
    const char* name;
    double points;
  } targets[] = {{"chicken", 500}, {"gate2 top", 100}, {"gate3 top", 100}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(targets[k].name);
    DisplayRef enemy = loose(targets[k].name);
    ASSERT_TRUE(enemy);
    enemy->fields.set("stomp", std::string("above"));
    enemy->fields.set("points", std::to_string(int(targets[k].points)));
    const double below = enemy->content_height() / 2 + 30;
    const double score = game.session->Score;
    hero()->y = 300;
    game.physics.set_linear_velocity(hero(), 0, 200);
    put_at_hero(enemy, 0, below);
    frames(1);
    EXPECT_TRUE(enemy->fields.flag("dying"));
    EXPECT_LT(velocity().y, -game.tweak.avatar.jump_lowest_speed + 0.01);
    frames(1);
    EXPECT_DOUBLE_EQ(game.session->Score, score + targets[k].points * (k + 1));
    EXPECT_LT(enemy->yScale, 0);
    EXPECT_EQ(state(), HeroState::Normal);
  }
  EXPECT_TRUE(unlocked_key("combo3"));
  EXPECT_EQ(ctl().stomp_combo, 4);
  EXPECT_EQ(game.save.savedata["stats"]["head_bumps"].get<double>(), 3);
  tap();  // a flap starts the count again
  EXPECT_EQ(ctl().stomp_combo, 1);
}

TEST_F(HeroPlay, AStompFromTheWrongSideIsDamage) {
  start();
  tap();
  frames(2);
  DisplayRef enemy = loose("chicken");
  hero()->y = 400;
  game.physics.set_linear_velocity(hero(), 0, 0);
  put_at_hero(enemy, 0, -70);  // above the hero
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Dead; }, 5));
  EXPECT_FALSE(enemy->fields.flag("dying"));
}

TEST_F(HeroPlay, NeverDieKeepsTheHeroAliveThroughFloorAndPipes) {
  game.globals.Never_die = true;
  start();
  tap();
  DisplayRef pipe = loose("gate1 top");
  for (int i = 0; i < 90; ++i) {
    if (i == 60) put_at_hero(pipe, 0, -200);
    frames(1);
    ASSERT_EQ(state(), HeroState::Normal);
  }
  EXPECT_EQ(hero()->fields.number("hp"), 1);
  EXPECT_EQ(game.result(), LevelResult::None);
}

// ---- triggers and save points ----

TEST_F(HeroPlay, TheSpeedTriggerAndTheSavePointApplyWhenMet) {
  start();
  tap();
  fly(5);
  DisplayRef trigger = object("speed up");
  trigger->x = hero()->x;
  frames(1 + 500 / 33 + 2);
  EXPECT_NEAR(game.session->myLevel->fields.number("level_speed"), 360, 1e-6);
  DisplayRef save = object("save1");
  put_at_hero(save);
  frames(2);
  ASSERT_TRUE(game.session->save_point.last());
  EXPECT_EQ(game.session->save_point.last()->save_point, "save1");
}

TEST_F(HeroPlay, ABossStartsOncePerLevelEvenWhenItsTriggerIsMetAgain) {
  start();
  tap();
  fly(3);
  DisplayRef boss = loose("chicken");
  boss->name = "boss1";
  DisplayRef trigger = object("speed up");
  trigger->fields.set("boss_battle", std::string("1"));
  trigger->x = hero()->x;
  frames(2);
  EXPECT_EQ(boss->fields.string("ai"), "boss1_init");
  // The boss moves on to its own behaviour; a body rebuilt inside the
  // trigger meets it again, and the speed change applies again.
  boss->fields.set("ai", std::string("boss1_fight"));
  game.session->myLevel->fields.set("level_speed", 100.0);
  trigger->x = hero()->x;
  avatar_make_invincible(*game.session, hero());
  frames(20);
  EXPECT_EQ(boss->fields.string("ai"), "boss1_fight");
  EXPECT_NEAR(game.session->myLevel->fields.number("level_speed"), 360, 1e-6);
}

TEST_F(HeroPlay, ABossTriggerWithoutItsBossSaysSoAndPlayGoesOn) {
  start();
  tap();
  fly(3);
  DisplayRef trigger = object("speed up");
  trigger->fields.set("boss_battle", std::string("2"));
  trigger->x = hero()->x;
  fly(3);
  const auto& log = engine.system.log_lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("boss2") != std::string::npos;
  }));
  EXPECT_EQ(state(), HeroState::Normal);
}

// ---- the flag ----

TEST_F(HeroPlay, APerfectFlagScoresTheFirstBonusTheFollowersTheirsAndTheLevelIsWon) {
  start();
  tap();
  DisplayRef cage;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  put_at_hero(cage, 20, 0);
  fly(20);
  ASSERT_EQ(game.session->Followers.size(), 1u);
  // Bring the finish close: the flag at the hero's height, its trigger ahead.
  DisplayRef flag = object("Flag"), trigger = object("Flag Trigger");
  trigger->x = hero()->x + 200;
  flag->x = trigger->x - 184;
  flag->y = hero()->y;
  for (const char* c : {"coin 0", "coin 1", "coin 2"}) object(c)->fields.set("point_awarded", true);
  const double score = game.session->Score;
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Victory; }, 30));
  // The flag's height at the moment of the win decides.
  EXPECT_DOUBLE_EQ(game.session->Score - score, game.tweak.flag_bonus.front().points);
  EXPECT_EQ(game.save.savedata["stats"]["perfect_flags"].get<double>(), 1);
  EXPECT_FALSE(game.session->myLevel->fields.flag("received_damage"));

  const double won_at = game.globals.Frametime_total_ms;
  const double flag_h = flag->content_height();
  ASSERT_TRUE(run_until([&] { return game.result() != LevelResult::None; }, 400));
  EXPECT_EQ(game.result(), LevelResult::Win);
  // The flag rests on the trigger's bottom edge.
  EXPECT_NEAR(flag->y + flag_h / 2, 640, 1e-6);
  // One rescue bonus, then the result after the slide and the lap.
  EXPECT_DOUBLE_EQ(game.session->Score - score, game.tweak.flag_bonus.front().points + game.tweak.score.rescue_bonus);
  EXPECT_GE(game.globals.Frametime_total_ms - won_at, 700 + game.tweak.victory.win_screen_delay);
}

TEST_F(HeroPlay, AFlagPassedFarAboveScoresALaterEntryOrNothing) {
  start();
  tap();
  fly(5);
  DisplayRef flag = object("Flag"), trigger = object("Flag Trigger");
  trigger->x = hero()->x + 150;
  flag->x = trigger->x - 184;
  flag->y = hero()->y - 0.10 * 640;  // 10% of the height away: the second entry
  const double score = game.session->Score;
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Victory; }, 30));
  EXPECT_DOUBLE_EQ(game.session->Score - score, game.tweak.flag_bonus[1].points);
  EXPECT_EQ(game.save.savedata["stats"]["perfect_flags"].get<double>(), 0);
}

TEST_F(HeroPlay, WithoutAFlagTheLevelStillEndsInAWin) {
  start();
  tap();
  fly(5);
  DisplayRef trigger = object("Flag Trigger");
  object("Flag")->name = "not the flag";
  trigger->x = hero()->x + 150;
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Victory; }, 30));
  const double won_at = game.globals.Frametime_total_ms;
  ASSERT_TRUE(run_until([&] { return game.result() != LevelResult::None; }, 200));
  EXPECT_EQ(game.result(), LevelResult::Win);
  EXPECT_NEAR(game.globals.Frametime_total_ms - won_at, game.tweak.victory.win_screen_delay, 70);
}

TEST_F(HeroPlay, TheVictoryLapAndFireworksShowOnScreen) {
  start();
  tap();
  DisplayRef cage;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  put_at_hero(cage, 20, 0);
  fly(10);
  DisplayRef trigger = object("Flag Trigger"), flag = object("Flag");
  trigger->x = hero()->x + 150;
  flag->x = trigger->x - 184;
  ASSERT_TRUE(run_until([&] { return state() == HeroState::Victory; }, 30));
  const double W = engine.stage.content_width, H = engine.stage.content_height;
  // Just after its first second it waits at (-30, 100) screen units: off
  // the screen's left edge, at the bottom.
  frames(32);
  Point c = cage->local_to_content(0, 0);
  EXPECT_NEAR(c.x, -0.30 * W, 1e-6);
  EXPECT_NEAR(c.y, H, 1e-6);
  // Later it crosses the screen, and fireworks burst within it.
  frames(90);
  c = cage->local_to_content(0, 0);
  EXPECT_GT(c.x, 0);
  EXPECT_LT(c.x, W);
  int bursts = 0;
  for (const auto& k : game.session->Avatar_group->children()) {
    if (!std::dynamic_pointer_cast<Emitter>(k)) continue;
    const Point p = k->local_to_content(0, 0);
    if (p.x >= 0.2 * W - 1 && p.x <= 0.8 * W + 1 && p.y >= 0.2 * H - 1 && p.y <= 0.6 * H + 1) ++bursts;
  }
  EXPECT_GT(bursts, 0);
}

// ---- leaving a level ----

TEST_F(HeroPlay, LeavingTheLevelMidDeathLeavesNothingRunning) {
  start();
  tap();
  DisplayRef pipe = loose("gate1 top");
  put_at_hero(pipe, 0, -200);
  frames(1);  // hit: avatar_die is 10 ms away
  DisplayRef first = hero();
  game.leave_level();
  frames(30);
  EXPECT_EQ(game.result(), LevelResult::None);
  EXPECT_FALSE(game.session->Avatar);
  // The next level starts clean.
  start();
  EXPECT_EQ(state(), HeroState::Ready);
  frames(30);
  EXPECT_EQ(game.result(), LevelResult::None);
}

}  // namespace
}  // namespace wb::test
