// What one played level owns: its layouts, the hero line, the score, the
// boss fight's globals. The game holds the session of the level being played
// (Game::session).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "layout/runtime.h"

namespace wb {

// What one played level owns, under the names the level contract gives it.
// Level set-up makes a new one and leaving the level drops it whole (its
// objects' fields cleared so no cycle among them outlives it): a new level or
// a Retry never sees a field of the last run, and no field needs a reset of
// its own.
struct PlaySession {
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
  // The "tap to flap" prompt while the hero waits for the first tap.
  DisplayRef start_prompt;
  DisplayRef darkness_shade;  // a dark level's shade with its light about the hero (flow/darkness.h)
};

}  // namespace wb
