// How a played level ended; the runner's final line and the save speak it.
#pragma once

namespace wb {

enum class LevelResult {
  None,  // the level still runs (or none was played)
  Win,   // the hero reached the flag, or the boss fell
  Die,   // the last hero died
};

// "", "win", "die".
const char* to_string(LevelResult r);

}  // namespace wb
