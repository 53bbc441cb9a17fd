// The engine and game settings the screen tests share: headless, the
// repository's own data, and no save file read or written.
#pragma once

#include "engine/engine.h"
#include "flow/game.h"

namespace wb::testing_options {

inline EngineOptions engine_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

inline GameOptions game_options() {
  GameOptions g;
  g.load_save = false;
  return g;
}

}  // namespace wb::testing_options
