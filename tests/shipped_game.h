// Game settings for tests that play the shipped levels: the player's save is
// neither read nor written.
#pragma once

#include "flow/game.h"

namespace wb {

inline GameOptions no_save() {
  GameOptions g;
  g.load_save = false;
  return g;
}

}  // namespace wb
