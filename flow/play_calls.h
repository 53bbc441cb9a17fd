// The calls play makes into the game's flow: the run has begun, been won or
// lost, a boss fight is over, an object leaves the stage, a new one goes
// under the HUD, a warning. The game implements them; a level's code reaches
// them through its session (`s.flow`) without knowing the game.
#pragma once

#include <string>
#include <string_view>

#include "engine/display.h"
#include "engine/log.h"

namespace wb {

class PlayCalls {
 public:
  virtual ~PlayCalls() = default;

  virtual void game_start() = 0;  // the first tap: the run has begun
  virtual void game_win() = 0;    // the victory sequence has ended
  virtual void game_die() = 0;    // the last hero has died
  virtual void game_on_boss_victory() = 0;
  virtual void removeRect(const DisplayRef& obj) = 0;      // a modal shade has faded out
  virtual void delayed_delete(const DisplayRef& obj) = 0;  // a laser shot and its body go
  // A chest's burst coin flies on to the hero by itself; nothing more to do.
  virtual void coin_complete(const DisplayRef&) {}
  // Puts a new object on the stage over the level and its darkness, just
  // under the HUD (at the top without one): what play adds over the world
  // (speed dust, coin bursts, a boss's rings) never covers the overlay.
  virtual void insert_under_hud(const DisplayRef& obj) = 0;
  virtual void log(const std::string& line) = 0;  // a warning of the game flow
  virtual void log(LogArea area, LogLevel level, const std::string& line) = 0;
  // A warning a level can give for each of its objects, by the thousand (a
  // kill's points that are no number): five of each kind a level, then one
  // line with how many more once the level is set up, and again at its end.
  virtual void warn(std::string_view kind, const std::string& line) = 0;
};

}  // namespace wb
