// The game as a benchmark plays it: headless on the repository's data, its
// log kept quiet, no save read or written.
#pragma once

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

inline EngineOptions bench_engine_options() {
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  return eo;
}

inline GameOptions bench_game_options() {
  GameOptions go;
  go.load_save = false;
  return go;
}

struct BenchGame {
  Engine engine{bench_engine_options()};
  Game game{quiet(engine), bench_game_options()};

 private:
  static Engine& quiet(Engine& e) {
    e.system.quiet = true;
    return e;
  }
};

}  // namespace wb
