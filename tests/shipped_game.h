// Game settings for tests that play the shipped levels: the player's save is
// neither read nor written.
#pragma once

#include <string>

#include "app/play.h"
#include "flow/game.h"

namespace wb {

inline GameOptions no_save() {
  GameOptions g;
  g.load_save = false;
  return g;
}

// `layout` flown by the autopilot, kept alive to its flag.
inline PlayOptions autopilot_kept_alive(const std::string& layout) {
  PlayOptions o;
  o.layout = layout;
  o.autopilot = true;
  o.never_die = true;
  return o;
}

}  // namespace wb
