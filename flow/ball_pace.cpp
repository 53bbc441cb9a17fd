#include "flow/ball_pace.h"

#include <cmath>

namespace wb {

namespace {

double way_of(double v) { return std::signbit(v) ? -1.0 : 1.0; }

// One axis: onward while more than half the pace is left that way, else back.
double keep(double pace, double& way, double v) {
  if (pace == 0) return 0;
  if (!(v * way > 0.5 * pace)) way = -way;
  return way * pace;
}

}  // namespace

BallPace ball_pace(Point launch) {
  BallPace p;
  p.pace = {std::fabs(launch.x), std::fabs(launch.y)};
  p.way = {way_of(launch.x), way_of(launch.y)};
  return p;
}

Point ball_keep_pace(BallPace& p, Point v) { return {keep(p.pace.x, p.way.x, v.x), keep(p.pace.y, p.way.y, v.y)}; }

}  // namespace wb
