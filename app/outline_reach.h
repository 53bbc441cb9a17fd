// The heights along one upright line that may come within a distance of a
// polygon's outline, or lie inside it: a range the search reads before it
// measures a point's distance to the outline, which costs far more. Each
// edge lies within its box and within the strip of that width either side of
// its line, so the range holds every height within reach (it may hold more).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/display.h"

namespace wb {

struct HeightRange {
  double lo, hi;  // lo > hi: none
  bool holds(double y) const { return !(y < lo) && !(y > hi); }
};

// Heights y with (x, y) within `far` of the outline through `points` (closed,
// the last point joined to the first), or inside it, widened by more than any
// rounding of the distance itself. Inside, as outline_distance tells it, lies
// between the outline's crossings of the line, which are on it; but a
// polygon whose edges are all parallel counts every point on their line as
// inside, so for one of those every height is given.
inline HeightRange outline_reach(std::span<const Point> points, double x, double far) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::size_t n = points.size();
  double lo = kInf, hi = -kInf;
  bool parallel = true;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = points[i], b = points[i + 1 < n ? i + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const Point f = points[1 < n ? 1 : 0];
    if (ex * (f.y - points[0].y) != ey * (f.x - points[0].x)) parallel = false;
    if (x < std::min(a.x, b.x) - far || x > std::max(a.x, b.x) + far) continue;
    double elo = std::min(a.y, b.y) - far, ehi = std::max(a.y, b.y) + far;
    // Not steep: the strip about its line crosses the upright line far
    // by its length over its run.
    if (std::abs(ex) >= 1e-3 * std::abs(ey) && ex != 0) {
      const double centre = a.y + (x - a.x) * ey / ex, half = far * std::hypot(ex, ey) / std::abs(ex);
      elo = std::max(elo, centre - half);
      ehi = std::min(ehi, centre + half);
    }
    lo = std::min(lo, elo);
    hi = std::max(hi, ehi);
  }
  if (n >= 3 && parallel) return {-kInf, kInf};
  if (!(lo <= hi)) return {kInf, -kInf};
  const double slack = 1e-3 + 1e-9 * (std::abs(lo) + std::abs(hi) + std::abs(x) + far);
  return {lo - slack, hi + slack};
}

}  // namespace wb
