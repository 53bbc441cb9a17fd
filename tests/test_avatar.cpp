// The hero's rules one at a time: flaps, the verb, creation, power-ups and
// the ring, turning, the followers' pace, resets between levels, laser shots.
#include <cmath>

#include "gameplay/heroes.h"
#include "tests/test_avatar_fixture.h"
#include "tests/print_enums.h"

namespace wb::test {
namespace {

// ---- flaps ----

struct FlapCase {
  const char* name;
  double vy_before;
  int flaps;
  bool big;
  bool reversed;
  double expect_in_j;  // resulting vy in units of jump_speed
};

class HeroFlap : public HeroPlay, public ::testing::WithParamInterface<FlapCase> {};

TEST_P(HeroFlap, GivesTheVerticalSpeedTheRulesSay) {
  const FlapCase& c = GetParam();
  start();
  tap();  // the run starts; this tap gives no speed
  frames(1);
  if (c.reversed) game.session->myLevel->fields.set("gravity_reverse", true);
  if (c.big) hero()->fields.set("supersized", true);
  const double J = game.tweak.avatar.jump_speed;
  game.physics.set_linear_velocity(hero(), 0, c.vy_before * J);
  for (int i = 0; i < c.flaps; ++i) {
    Event e;
    e.phase = "began";
    e.x = 480;
    e.y = 320;
    avatar_on_touch(*game.session, e);
  }
  EXPECT_NEAR(velocity().y, c.expect_in_j * J, 0.01 * J);
  EXPECT_NEAR(velocity().x, 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeroFlap,
    ::testing::Values(FlapCase{"falling_gives_exactly_J", 1.5, 1, false, false, -1},
                      FlapCase{"at_rest_gives_J", 0, 1, false, false, -1},
                      FlapCase{"two_quick_flaps_give_2J", 0, 2, false, false, -2},
                      FlapCase{"rising_adds_J", -0.5, 1, false, false, -1.5},
                      FlapCase{"supersized_doubles", 0.5, 1, true, false, -2},
                      FlapCase{"reversed_gravity_turns_the_sign", -1, 1, false, true, 1},
                      FlapCase{"reversed_two_flaps", 0, 2, false, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroPlay, TheFirstTapOnlyStartsTheRunAndAppliesThePendingPowerUps) {
  start(1, {"shield", "control", "bogus"});
  frames(4);
  const double vy = velocity().y;
  tap();
  EXPECT_EQ(counts.starts, 1);
  EXPECT_EQ(state(), HeroState::Normal);
  EXPECT_NEAR(velocity().y, vy, 1e-6);  // no speed from the first tap
  EXPECT_TRUE(ctl().shield_on);
  EXPECT_TRUE(ctl().control_on);
  EXPECT_FALSE(hero()->fields.flag("supersized"));
  EXPECT_FALSE(ctl().magnet_circle);
}

TEST_F(HeroPlay, UnderSteeringControlATapGivesNoFlapAndKeysStartATargetAtTheHero) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.control_duration = -1});
  game.physics.set_linear_velocity(hero(), 0, 50);
  engine.touch("began", 480, 100);
  // Steering toward the finger, not a flap.
  frames(1);
  EXPECT_LT(velocity().y, 0);
  EXPECT_GT(velocity().y, -game.tweak.avatar.jump_speed * 2);
  engine.touch("ended", 480, 100);
  EXPECT_FALSE(ctl().touch_target);
  // Holding the down key with no finger: a target starts at the hero and sinks ever faster.
  engine.key("down", true);
  frames(1);
  ASSERT_TRUE(ctl().touch_target);
  double prev = ctl().target_nudge;
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_GT(ctl().target_nudge, prev);
    prev = ctl().target_nudge;
  }
  EXPECT_LE(ctl().touch_target->y, engine.stage.content_height);
  engine.key("down", false);
}

TEST_F(HeroPlay, ATouchOutsidePlayChangesNothing) {
  start();
  game.globals.Game_page = Page::Menu;
  Event e;
  e.phase = "began";
  EXPECT_FALSE(avatar_on_touch(*game.session, e).has_value());
  EXPECT_EQ(state(), HeroState::Ready);
  game.globals.Game_page = Page::Game;
  e.x = e.y = NAN;  // no coordinates: the target is the hero
  EXPECT_EQ(avatar_on_touch(*game.session, e), true);
  ASSERT_TRUE(ctl().touch_target);
  EXPECT_DOUBLE_EQ(ctl().touch_target->y, hero()->y);
}

// ---- words and creation ----

TEST_F(HeroPlay, TheVerbIsOneOfTheRecordsWords) {
  start();
  HeroRecord rec = *hero_record(1);
  struct Case {
    const char* verb;
    std::vector<std::string> words;
  } cases[] = {{"zzz", {"zzz"}}, {",,,", {}}, {"Hey!,Listen!", {"Hey!", "Listen!"}}, {"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    rec.verb = c.verb;
    auto group = engine.stage.new_group(game.session->Avatar_group);
    avatar_create_from_data(*game.session, rec, group, false, false);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) seen.insert(avatar_get_verb(*game.session, group));
    if (c.words.empty()) {
      EXPECT_EQ(seen, std::set<std::string>{""});
    } else {
      EXPECT_EQ(seen, std::set<std::string>(c.words.begin(), c.words.end()));
    }
  }
  auto bare = engine.stage.new_group(game.session->Avatar_group);
  EXPECT_EQ(avatar_get_verb(*game.session, bare), "");
}

TEST_F(HeroPlay, CreationPlacesNameCageAndSizeAsTheRecordSays) {
  start();
  const HeroRecord& rec = *hero_record(3);
  for (double y : {50.0, 320.0}) {
    SCOPED_TRACE(y);
    auto group = engine.stage.new_group(game.session->Avatar_group);
    group->y = y;
    auto placeholder = engine.stage.new_circle(group, 0, 0, 48);
    group->fields.set("circle", placeholder);
    avatar_create_from_data(*game.session, rec, group, true, true);
    EXPECT_TRUE(placeholder->is_removed());
    auto text = group->fields.object("name_text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, rec.adjective + " " + rec.noun);
    EXPECT_DOUBLE_EQ(text->y, y < 100 ? 90 : -90);
    auto* cage = avatar_cage(*group);
    ASSERT_TRUE(cage);
    ASSERT_EQ(cage->size(), 9u);
    EXPECT_DOUBLE_EQ((*cage)[0]->y, -45);
    EXPECT_DOUBLE_EQ((*cage)[2]->x, -35);
    EXPECT_DOUBLE_EQ((*cage)[8]->x, 35);
    // The top rail is drawn over everything else of the group.
    EXPECT_EQ(group->children().back(), text);
    EXPECT_EQ(group->children()[group->children().size() - 2], (*cage)[0]);
    auto sprite = avatar_sprite(*group);
    ASSERT_TRUE(sprite);
    EXPECT_NEAR(sprite->xScale * sprite->width, game.tweak.avatar.size, 1e-9);
    EXPECT_EQ(group->fields.number("hp"), rec.level);
  }
}

TEST_F(HeroPlay, InTheReversedLevelHeroesAreUpsideDownAndASupersizeKeepsThemSo) {
  start();
  game.session->myLevel->fields.set("gravity_reverse", true);
  auto group = engine.stage.new_group(game.session->Avatar_group);
  avatar_create_from_data(*game.session, *hero_record(2), group, false, false);
  EXPECT_LT(group->yScale, 0);
  avatar_set_active(*game.session, group);
  tap();
  avatar_apply_powerup(*game.session, group, PowerupRecord{.grow_duration = 0.5});
  for (int i = 0; i < 60; ++i) {
    frames(1);
    ASSERT_LT(group->yScale, 0) << "frame " << i;
  }
  EXPECT_FALSE(group->fields.flag("supersized"));
  EXPECT_NEAR(group->yScale, -1, 1e-9);
}

// ---- power-ups ----

TEST_F(HeroPlay, ShieldAndSupersizeShareOneRingThatStaysUntilTheLaterEnds) {
  start();
  tap();
  game.globals.Never_die = true;  // no hit uses the shield up
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.grow_duration = 1, .shield_duration = 3});
  auto ring = hero()->fields.object("lightning_vfx");
  ASSERT_TRUE(ring);
  int rings = 0;
  for (const auto& k : hero()->children())
    if (k == ring) ++rings;
  EXPECT_EQ(rings, 1);
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.shield_duration = 3});
  EXPECT_EQ(hero()->fields.object("lightning_vfx"), ring);  // none made while one exists
  // The supersize ends (500 + 1000 + 500 ms) first: the ring stays for the shield.
  frames(66);
  EXPECT_FALSE(hero()->fields.flag("supersized"));
  EXPECT_EQ(hero()->fields.object("lightning_vfx"), ring);
  EXPECT_TRUE(hero()->fields.flag("invincible"));  // every supersize ends invincible
  EXPECT_TRUE(ctl().shield_on);
  frames(30);  // the shield's 3 s are up
  EXPECT_FALSE(ctl().shield_on);
  EXPECT_FALSE(hero()->fields.object("lightning_vfx"));
  EXPECT_TRUE(ring->is_removed());
}

TEST_F(HeroPlay, ASecondSupersizeRestartsTheShrink) {
  start();
  tap();
  game.globals.Never_die = true;
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.grow_duration = 1});
  frames(30);  // 1000 ms: the first would shrink from 1500 ms and end at 2000 ms
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.grow_duration = 1});
  frames(36);  // 2200 ms after the first
  EXPECT_TRUE(hero()->fields.flag("supersized"));
  frames(30);  // 3200 ms: the second has ended (1000 + 500 + 1000 + 500 = 3000)
  EXPECT_FALSE(hero()->fields.flag("supersized"));
  EXPECT_TRUE(hero()->fields.flag("invincible"));
}

TEST_F(HeroPlay, DurationsOfMinusOneEndAtOnceButForShieldAndSteering) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.laser_duration = -1, .shield_duration = -1,
                                                   .control_duration = -1, .magnet_duration = -1});
  frames(2);
  EXPECT_FALSE(ctl().laser_on);
  EXPECT_FALSE(ctl().magnet_circle);
  EXPECT_TRUE(ctl().shield_on);
  EXPECT_TRUE(ctl().control_on);
  // A layout's power-up object gives its durations as strings.
  PropStore f;
  f.set("grow_duration", std::string("10"));
  f.set("laser_duration", std::string("5"));
  const PowerupRecord p = PowerupRecord::from_fields(f);
  EXPECT_EQ(p.grow_duration, 10);
  EXPECT_EQ(p.laser_duration, 5);
  EXPECT_FALSE(p.shield_duration);
}

TEST_F(HeroPlay, TheMagnetTakesCoinsFarFromTheHero) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.magnet_duration = 25});
  ASSERT_TRUE(ctl().magnet_circle);
  fly(3);
  DisplayRef coin = object("coin 2");
  put_at_hero(coin, 250, -100);  // well outside the ring (72 + 20)
  fly(2);
  EXPECT_TRUE(coin->fields.flag("point_awarded"));
  EXPECT_GE(game.session->Coins_collected, 1);
}

// ---- turning, followers, resets ----

TEST_F(HeroPlay, TheTurnRateIsFixedHoweverLongTheGameHasRun) {
  start();
  tap();
  game.globals.Never_die = true;
  game.globals.Frametime_total_ms = 1e7;  // hours of play
  const double step = kHeroTurnRate / 30.0;
  // Flapping swings the heading by far more than a frame's turn; the nose
  // follows at the fixed rate, never faster.
  double prev = hero()->rotation;
  bool caught_up = false;
  for (int i = 0; i < 60; ++i) {
    fly(1);
    EXPECT_LE(std::abs(hero()->rotation - prev), step + 1e-9);
    const Point v = velocity();
    const double heading = std::atan2(v.y, v.x + game.session->myLevel->fields.number("level_speed")) * 180 / M_PI;
    if (std::abs(hero()->rotation - heading) < step) caught_up = true;
    prev = hero()->rotation;
  }
  EXPECT_TRUE(caught_up);
}

TEST_F(HeroPlay, FollowersKeepTheirPlaceOnScreenAtAnyLevelSpeed) {
  start();
  tap();
  DisplayRef cage;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->name == "rescue 1") cage = c;
  put_at_hero(cage, 20, 0);
  fly(3);
  ASSERT_EQ(game.session->Followers.size(), 1u);
  game.globals.Never_die = true;
  object("Flag Trigger")->x = 1e6;  // no finish in the way
  game.session->myLevel->fields.set("level_speed", 1400.0);
  fly(90);
  const double gap = hero()->local_to_content(0, 0).x - cage->local_to_content(0, 0).x;
  EXPECT_NEAR(gap, game.tweak.avatar.follower_first_gap, 1);
  // A supersized hero sends them racing off the left edge, and back after.
  hero()->fields.set("supersized", true);
  fly(60);
  EXPECT_LT(cage->local_to_content(0, 0).x, 0);
  hero()->fields.erase("supersized");
  fly(120);
  EXPECT_NEAR(hero()->local_to_content(0, 0).x - cage->local_to_content(0, 0).x, game.tweak.avatar.follower_first_gap, 1);
}

// The hero's frame keeps what it read of the hero between frames; what a
// script writes shows in the very next one, and clearing it ends it there.
TEST_F(HeroPlay, WhatAScriptWritesOnTheHeroShowsInTheNextFrame) {
  start();
  tap();
  frames(5);
  hero()->fields.set("avatar_fade_start_x", std::string("123"));
  hero()->fields.set("avatar_fade_pct", 0.0);
  frames(1);
  EXPECT_NEAR(hero()->x, 123, 1e-3);  // the body's step rounds it a little
  hero()->fields.set("avatar_fade_start_x", 321.0);
  frames(1);
  EXPECT_NEAR(hero()->x, 321, 1e-3);
  hero()->fields.erase("avatar_fade_pct");
  frames(1);
  // Held at its place on the screen again.
  const double W = engine.stage.content_width;
  EXPECT_NEAR(hero()->local_to_content(0, 0).x, W * game.globals.Avatar_globals->restrict_x_pct, 1e-3);
}

TEST_F(HeroPlay, ANewLevelStartsWithoutTheLastOnesLaserShieldSteeringOrCombo) {
  start();
  tap();
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.laser_duration = 100, .shield_duration = -1,
                                                   .control_duration = -1, .magnet_duration = 25});
  ctl().stomp_combo = 4;
  fly(20);
  EXPECT_TRUE(hero()->fields.has("fire_next_timer"));
  start();
  EXPECT_FALSE(ctl().laser_on);
  EXPECT_FALSE(ctl().shield_on);
  EXPECT_FALSE(ctl().control_on);
  EXPECT_FALSE(ctl().magnet_circle);
  EXPECT_FALSE(ctl().touch_target);
  EXPECT_EQ(ctl().stomp_combo, 1);
  EXPECT_TRUE(game.session->Followers.empty());
  tap();
  fly(30);
  EXPECT_FALSE(hero()->fields.has("fire_next_timer"));  // no laser fired in this level
}

// ---- laser shots ----

TEST_F(HeroPlay, LaserShotsFireOnTheirDelayAndAreRemovedOnce) {
  start();
  tap();
  game.globals.Never_die = true;
  avatar_apply_powerup(*game.session, hero(), PowerupRecord{.laser_duration = 10});
  std::vector<DisplayRef> shots;
  auto collect = [&] {
    for (const auto& k : game.session->Avatar_group->children())
      if (auto s = std::dynamic_pointer_cast<Sprite>(k); s && s->entity() == "laser_bullet" &&
                                                          std::find(shots.begin(), shots.end(), k) == shots.end())
        shots.push_back(k);
  };
  for (int i = 0; i < 30; ++i) {
    fly(1);
    collect();
  }
  // One delay before the first shot, then one shot per delay.
  const double per_second = 1000 / game.tweak.laserfire.refire_delay;
  EXPECT_NEAR(double(shots.size()), per_second - 1, 1.5);
  ASSERT_FALSE(shots.empty());
  // A pipe with three hit points right ahead of the next shot.
  DisplayRef pipe = loose("gate1 top");
  pipe->fields.set("hp", std::string("3"));
  pipe->fields.set("points", std::string("250"));
  pipe->fields.set("laser_explosion", std::string("1"));
  const double score = game.session->Score;
  for (int i = 0; i < 90; ++i) {
    put_at_hero(pipe, 260, 0);
    fly(1);
    collect();
  }
  EXPECT_TRUE(pipe->fields.flag("laser_hit"));
  EXPECT_TRUE(pipe->fields.flag("dying"));
  EXPECT_FALSE(game.physics.has_body(*pipe));
  EXPECT_GE(game.session->Score - score, 250);
  EXPECT_EQ(game.save.savedata["stats"]["laser_kills"].get<double>(), 1);
  // Every shot that hit went once, whether by its hit or its lifetime.
  frames(60);
  int hits = 0;
  for (const auto& s : shots) {
    EXPECT_LE(counts.deleted[s.get()], 1);
    hits += counts.deleted[s.get()];
  }
  EXPECT_GE(hits, 3);
}

// Shots keep their kind's speed on screen however fast the level scrolls; a
// boss fight at 1000 must not leave them drifting back toward the hero.
TEST_F(HeroPlay, LaserShotsFlyRightOnScreenAtAnyLevelSpeed) {
  const double speed = bullet_type("laser")->speed;
  for (double level_speed : {0.0, 300.0, 1000.0}) {
    SCOPED_TRACE(level_speed);
    start();
    tap();
    game.globals.Never_die = true;
    game.session->myLevel->fields.set("level_speed", level_speed);
    fly(2);
    DisplayRef shot = avatar_fire_laser(*game.session, hero());
    ASSERT_TRUE(shot);
    const double x0 = shot->local_to_content(0, 0).x, t0 = game.globals.Frametime_total_ms;
    fly(6);
    ASSERT_FALSE(shot->is_removed());
    const double moved = shot->local_to_content(0, 0).x - x0;
    const double expected = speed * (game.globals.Frametime_total_ms - t0) / 1000;
    EXPECT_NEAR(moved, expected, 0.15 * expected);
  }
}

}  // namespace
}  // namespace wb::test
