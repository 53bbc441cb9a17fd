// The coins each level holds, for the world page's coin shares: read from
// the level's layout the first time it is asked for and kept, as the files
// do not change while the game runs.
#pragma once

#include <map>
#include <string>

namespace wb {

class System;

class LevelCoinCounts {
 public:
  explicit LevelCoinCounts(const System& system) : system_(system) {}

  // The coins of the layout in levels/; 0 when it cannot be read (a level
  // still being built), which the world's share then leaves out.
  int of(const std::string& layout);

 private:
  const System& system_;
  std::map<std::string, int> known_;
};

}  // namespace wb
