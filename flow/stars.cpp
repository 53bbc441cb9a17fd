/*
 * Reads a level's three score thresholds from its layout and counts how many a score reaches.
 */
#include "flow/stars.h"

#include "layout/level_contract.h"

namespace wb {

int stars_for(double score, const StarThresholds& t) {
  int stars = 0;
  for (int i = 0; i < 3; ++i) {
    // With thresholds 100, none and 300, a score of 500 earns 1.
    if (!t.star[i] || score < *t.star[i]) break;
    stars = i + 1;
  }
  return stars;
}

StarThresholds star_thresholds(const Layout& level) {
  const LevelProps p = read_level_props(level);
  return StarThresholds{{p.star1, p.star2, p.star3}};
}

int stars_earned(const Layout* level, double score) { return level ? stars_for(score, star_thresholds(*level)) : 0; }

}  // namespace wb
