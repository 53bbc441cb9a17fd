// The heights between two bounds that none of a set of closed ranges holds,
// as runs in order: the search passes a path standing in one of them by at
// a glance, for there it meets none of the frame's pieces and stays on the
// screen, which is what most paths do.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/outline_reach.h"

namespace wb {

// Heights strictly between lo and hi.
struct OpenRange {
  double lo, hi;
  bool holds(double y) const { return y > lo && y < hi; }
};

// The runs strictly between `above` and `below` held by none of the closed
// ranges [low[i], high[i]] (one with low > high holds nothing), into `runs`;
// `order` is room to sort in. A range that is no number is taken to hold
// every height, so then there are none.
inline void clear_heights(std::span<const double> low, std::span<const double> high, double above, double below,
                          std::vector<HeightRange>& order, std::vector<OpenRange>& runs) {
  runs.clear();
  order.clear();
  bool sound = true;
  for (std::size_t i = 0; i < low.size(); ++i) {
    sound = sound && !std::isnan(low[i]) && !std::isnan(high[i]);
    if (low[i] <= high[i]) order.push_back({low[i], high[i]});
  }
  if (!sound) return;
  std::sort(order.begin(), order.end(), [](const HeightRange& a, const HeightRange& b) { return a.lo < b.lo; });
  // Every range begun below `from` ends at or below it.
  double from = above;
  for (const HeightRange& m : order) {
    if (m.lo > from) runs.push_back({from, std::min(m.lo, below)});
    from = std::max(from, m.hi);
    if (from >= below) return;
  }
  if (from < below) runs.push_back({from, below});
}

}  // namespace wb
