#include "flow/level_record.h"

namespace wb {

void record_level_end(SaveRecord rec, const LevelEnd& end) {
  rec.add({"coins", "earned"}, end.coins);
  if (!end.won || end.level.empty()) return;
  const std::string& l = end.level;
  rec.set_flag({"levels", l, "completed"}, true);
  if (end.score > rec.number({"levels", l, "best_score"}).value_or(0)) rec.set_number({"levels", l, "best_score"}, end.score);
  // Every win keeps its coins, whoever watches it: the world page counts them.
  if (end.coins > rec.number({"levels", l, "best_coins"}).value_or(0)) rec.set_number({"levels", l, "best_coins"}, end.coins);
  if (end.stars > rec.number({"levels", l, "stars"}).value_or(0)) rec.set_number({"levels", l, "stars"}, end.stars);
}

}  // namespace wb
