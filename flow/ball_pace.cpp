#include "flow/ball_pace.h"

#include <cmath>

namespace wb {

namespace {

// Left within this of what it touches along the normal, the ball was not
// bounced off it: a bounce leaves at the threshold at least.
constexpr double kTogether = 0.5 * kBounceThreshold;

double along(Point p, int axis) { return axis == 0 ? p.x : p.y; }

// One axis: `before` going into the step, `after` out of it.
double keep(double before, double after, std::span<const BodyTouch> touches, int axis) {
  bool movable = false;
  for (const BodyTouch& t : touches) {
    const double n = along(t.normal, axis);
    if (std::fabs(n) < std::fabs(along(t.normal, 1 - axis))) continue;  // a touch along the other axis
    const double u = along(t.velocity, axis);
    const bool closing = (before - u) * n > 0;
    if (!closing || std::fabs(after - u) >= kTogether) continue;
    // Off what stands still the ball keeps its speed to the bit; that
    // outweighs a movable it is pressed against on the other side.
    if (t.type != BodyType::Dynamic) return 2 * u - before;
    movable = true;
  }
  // Stopped against a movable, the step shared their speeds along the axis as
  // a dead contact does: the even rebound takes as much again.
  return movable ? 2 * after - before : after;
}

}  // namespace

BallPace ball_pace(Point launch) { return BallPace{launch}; }

Point ball_keep_pace(BallPace& p, Point v, std::span<const BodyTouch> touches) {
  p.velocity = {keep(p.velocity.x, v.x, touches, 0), keep(p.velocity.y, v.y, touches, 1)};
  return p.velocity;
}

}  // namespace wb
