// The game as a benchmark plays it: headless on the repository's data, its
// log kept quiet, no save read or written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "services/level_catalogue.h"

namespace wb {

inline EngineOptions bench_engine_options() {
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  return eo;
}

// The layouts of the shipped catalogue's levels, in play order (none where
// it cannot be read), for benchmarks that take each level in turn.
inline std::vector<std::string> catalogue_layouts() {
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/catalogue.jsonl");
  std::stringstream text;
  text << in.rdbuf();
  const auto cat = LevelCatalogue::parse(text.str(), "levels/catalogue.jsonl");
  std::vector<std::string> out;
  if (cat)
    for (const LevelEntry& e : cat->entries()) out.push_back(e.layout);
  return out;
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
