// Engine settings for tests that play the shipped levels/ and images/.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/engine.h"
#include "services/level_catalogue.h"

namespace wb {

inline EngineOptions source_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;  // the shipped levels/ and images/
  return o;
}

// The shipped levels/catalogue.jsonl, read once for the rules that need it.
inline const LevelCatalogue& shipped_catalogue() {
  static const LevelCatalogue cat = [] {
    std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/catalogue.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto c = LevelCatalogue::parse(ss.str(), "levels/catalogue.jsonl", &why);
    if (!c) throw std::runtime_error(why);
    return *c;
  }();
  return cat;
}

}  // namespace wb
