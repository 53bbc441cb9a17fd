// What the end of a played level writes into the save record: the coins it
// took, and for a win the level's completion, best score, best coins and
// stars.
#pragma once

#include <string>

#include "services/save_record.h"

namespace wb {

struct LevelEnd {
  std::string level;  // its key in the record, "" for a module kept out of it
  bool won = false;
  double score = 0;
  double coins = 0;
  int stars = 0;  // what the score earned
};

void record_level_end(SaveRecord rec, const LevelEnd& end);

}  // namespace wb
