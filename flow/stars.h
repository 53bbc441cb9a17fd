// A won level's stars, counted one way for the result page and the save: one
// for each of the level's thresholds (its properties star1, star2, star3)
// that the score reaches, in order; a missing or unmet threshold ends the
// count, so the save never holds more stars than the page showed.
#pragma once

#include <optional>

namespace wb {

class Layout;

struct StarThresholds {
  std::optional<double> star[3];
};

int stars_for(double score, const StarThresholds& t);
// The thresholds a level's layout sets (a value that is no number sets none).
StarThresholds star_thresholds(const Layout& level);
// What `score` earns in `level`; 0 without a level.
int stars_earned(const Layout* level, double score);

}  // namespace wb
