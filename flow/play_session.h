// What one played level owns: its layouts, the hero line, the score, the
// boss fight's globals, its checkpoints, the hero's path, the NPC runtime's
// views, and the tweens,
// timers and listeners set going for it. The game holds the session of the
// level being played (Game::session); leaving the level destroys it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/call_scope.h"
#include "engine/display.h"
#include "flow/globals.h"
#include "flow/level_part.h"
#include "flow/level_result.h"
#include "flow/services.h"
#include "layout/runtime.h"

namespace wb {

class Ctrans;
class Engine;
class Game;
class LevelCatalogue;
class PhysicsWorld;
class PlayCalls;
class Save;
struct NpcRuntime;
struct Systems;
struct Tweak;

// A coin ring made from a "CoinGenerator".
struct CoinRing {
  double cx = 0, cy = 0;  // centre, in the generator's layer
  double radius = 0;
  double speed = 0;       // degrees per frame at 30 fps (30 x speed degrees a second)
  std::vector<DisplayRef> coins;
  std::vector<double> phase;  // each coin's angle when the level starts, degrees (0 = right)
};

// What one played level owns, under the names the level contract gives it.
// Level set-up makes a new one, so a new level or a Retry never sees a field
// of the last run and no field needs a reset of its own. Its destructor is
// leaving the level: the hero's group, the start prompt and the layouts go
// from the stage, every transition and every call set going through `calls`
// is cancelled.
struct PlaySession {
  explicit PlaySession(Game& game);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // The game's services a level's code uses, bound from the game that plays
  // it (which outlives every session it makes).
  Engine& engine;
  PhysicsWorld& physics;
  Ctrans& ctrans;
  const Tweak& tweak;
  Sounds& sounds;
  GameArt& art;
  FlowGlobals& globals;
  Systems& systems;
  Save& save;
  const LevelCatalogue& catalogue;
  PlayCalls& flow;  // the calls play makes into the game's flow

  std::shared_ptr<Layout> myLevel, bgLevel, hudLevel;
  // The companion layout a level's reverse_level names, scrolled with it.
  std::shared_ptr<Layout> reverseLevel;
  int Level_index = 0;
  double Level_width = 0;
  DisplayRef Level_finish;  // the flag trigger, when the level has one
  DisplayRef Avatar;                 // the playing hero group (its HeroState in its data)
  DisplayRef Avatar_group;           // holds the playing hero, followers and caged heroes
  std::vector<DisplayRef> Followers; // rescued heroes, first takes over at a death
  std::vector<std::string> Pending_powerups;
  std::vector<double> Follower_y;         // slot i (from 0) steers to this height
  std::vector<double> Follower_rotation;  // slot i's rotation, degrees
  double Score = 0;
  double Coins_collected = 0;
  bool Laser_active = false;
  double Boss_enemy_hp = 0;  // 0: no boss fight
  double Boss_time = 0;      // ms of the fight
  DisplayRef Boss_npc;       // the boss of the fight, set by its start step
  // The "tap to flap" prompt while the hero waits for the first tap, and
  // the one fading out after it.
  DisplayRef start_prompt, start_prompt_fading;
  DisplayRef darkness_shade;  // a dark level's shade with its light about the hero (flow/darkness.h)

  ScoreService score;
  SavePoints save_point;
  Trail trail;
  std::vector<CoinRing> coin_rings;
  // The NPC runtime's views, bullets and clock for the level (flow/npc.h).
  std::shared_ptr<NpcRuntime> npc;
  LevelResult result = LevelResult::None;  // how the level ended
  bool run_started = false;                // game_start has come
  // The level's own gravity as it is in force during play (m/s²).
  Point level_gravity{0, 9.80000019073486};
  double start_ms = 0;  // Frametime_total_ms when the level was built

  // The level's tweens, timers and listeners: whatever calls back into the
  // level starts here, and none of it runs once the level is left.
  CallScope calls;
  // What each system of play keeps for the level, made by its start.
  LevelParts parts;

  // Everything the run made that may hold another of its objects in a field
  // (a boss and its parts, a hero and its callbacks), taken before the
  // modules let theirs go; once the level is gone their fields and data are
  // cleared, so no cycle among them outlives it.
  std::vector<std::weak_ptr<DisplayObject>> objects_made() const;

 private:
  // The NPC runtime runs a boss's parts through the game's own NPC code.
  friend void npc_process_ai(PlaySession& s, const DisplayRef& view);
  Game& game_;
};

// The session of the level being played by `game` (an empty one between
// levels): how a system that lives for the program, called by the flow,
// reaches the level without the game's header.
PlaySession& current_session(Game& game);

}  // namespace wb
