// A playable level for the hero's tests: the synthetic layout "Hero Test"
// (three pipe gates, coins and a chest, a cage, a speed trigger, a save
// point, a stompable chicken and the flag) played through the game flow with
// real frames, taps and physics, on the game's own sprites and pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "tests/play_counts.h"
#include "tests/scratch_dir.h"

namespace wb::test {

// A data folder with the test layouts and the game's own art.
inline std::string hero_play_data_dir() {
  namespace fs = std::filesystem;
  static const ScratchDir scratch("wb_hero_play");
  static const std::string dir = [] {
    const fs::path& d = scratch.path();
    fs::create_directory_symlink(fs::path(WB_TEST_DATA) / "levels", d / "levels");
    for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx"})
      if (fs::exists(fs::path(WB_SOURCE_DIR) / sub)) fs::create_directory_symlink(fs::path(WB_SOURCE_DIR) / sub, d / sub);
    return d.string();
  }();
  return dir;
}

inline EngineOptions hero_play_engine_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = hero_play_data_dir();
  return o;
}

inline GameOptions hero_play_game_options() {
  GameOptions g;
  g.hud_layout = "Flow HUD";
  g.load_save = false;
  return g;
}

class HeroPlay : public ::testing::Test {
 protected:
  // Achievements that only note what was unlocked.
  struct Unlocks final : AchievementsSystem {
    explicit Unlocks(std::vector<std::string>& keys) : keys(keys) {}
    std::vector<std::string>& keys;
    void unlock(const std::string& key) override { keys.push_back(key); }
  };

  HeroPlay() : engine(hero_play_engine_options()), game(engine, hero_play_game_options()) {
    engine.system.quiet = true;
    game.systems.achievements = std::make_shared<Unlocks>(unlocked);
    game.startup();
  }

  void start(int hero = 1, std::vector<std::string> powerups = {}, const std::string& layout = "Hero Test") {
    LevelRequest r;
    r.layout = layout;
    r.level_index = 1;
    r.hero_index = hero;
    r.powerups = std::move(powerups);
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
    ASSERT_TRUE(game.session->Avatar);
  }

  void frames(int n) { engine.run_frames(n); }
  void tap(double x = 480, double y = 320) {
    engine.touch("began", x, y);
    engine.touch("ended", x, y);
  }
  // Runs frames until pred holds (true) or max frames passed (false).
  bool run_until(const std::function<bool()>& pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return true;
      engine.run_frames(1);
    }
    return pred();
  }
  // Keeps the hero flapping around height y (Avatar_group frame) for n frames.
  void fly_at(double y, int n) {
    for (int i = 0; i < n; ++i) {
      if (game.session->Avatar && game.session->Avatar->y > y && game.physics.linear_velocity(*game.session->Avatar).y > -50) tap();
      engine.run_frames(1);
    }
  }

  // Flies through the level: aims a little below the middle of the next
  // gate ahead (or at `cruise`), flapping when the hero sinks past the aim.
  void fly(int n, double cruise = 320) {
    for (int i = 0; i < n; ++i) {
      if (game.session->Avatar && game.session->myLevel) {
        double aim = cruise, best = 1e18;
        for (const auto& b : game.session->myLevel->objects_with_class(class_name::binder)) {
          const double dx = b->view->x - game.session->Avatar->x;
          if (dx > -80 && dx < best) {
            best = dx;
            aim = b->view->y + 30;
          }
        }
        if (game.session->Avatar->y > aim && game.physics.linear_velocity(*game.session->Avatar).y > 0) tap();
      }
      engine.run_frames(1);
    }
  }
  // A level object that stays where it is put (its behaviour no longer binds it).
  DisplayRef loose(const std::string& name) {
    DisplayRef v = object(name);
    if (v) v->fields.erase("ai");
    return v;
  }
  DisplayRef hero() const { return game.session->Avatar; }
  HeroState state() const { return game.avatar_state(); }
  Point velocity() const { return game.physics.linear_velocity(*game.session->Avatar); }
  AvatarRun& ctl() { return avatar_run(*game.session); }
  DisplayRef object(const std::string& name) const {
    auto o = game.session->myLevel ? game.session->myLevel->find_object(name) : nullptr;
    return o ? o->view : nullptr;
  }
  // Moves an object of the level to where the hero is (in its own layer's frame).
  void put_at_hero(const DisplayRef& obj, double dx = 0, double dy = 0) {
    const Point c = game.session->Avatar->parent()->local_to_content(game.session->Avatar->x + dx, game.session->Avatar->y + dy);
    const Point at = obj->parent()->content_to_local(c.x, c.y);
    obj->x = at.x;
    obj->y = at.y;
  }
  bool unlocked_key(const std::string& key) const {
    return std::find(unlocked.begin(), unlocked.end(), key) != unlocked.end();
  }

  Engine engine;
  Game game;
  PlayCounts counts{game};
  std::vector<std::string> unlocked;
};

}  // namespace wb::test
