// A pong ball's pace. A ball is set going at (initial_dx, initial_dy) and
// from then on the physics moves it: bounce 1, friction 0 and no gravity keep
// its speed off walls and paddles, and a rebound from the hero or another
// ball, both movable, gives it the speed the physics works out. Two things
// of the step are mended, and only those, along the axis they happen on:
// a paddle pressing a ball into the floor leaves it caught between two
// contacts that each want it moving the other way, and the solver stops it
// there (it would then slide along the floor with no bounce left); and a
// contact met slower than the step's bounce threshold does not bounce, so a
// slow ball would just stop at a wall, or go on together with what it met.
// In both the ball leaves as a bounce would have sent it: off what stands
// still, at its own pace turned back; off what moves, as an even rebound.
#pragma once

#include <span>

#include "engine/display.h"
#include "engine/physics.h"

namespace wb {

struct BallPace {
  Point velocity;  // units a second: what the ball went into the last step at
};

// The pace of a ball set going at `launch`.
BallPace ball_pace(Point launch);

// The velocity a ball of pace `p` goes on with after a step left it moving
// at `v`, pressed against `touches`; `p` follows.
Point ball_keep_pace(BallPace& p, Point v, std::span<const BodyTouch> touches);

}  // namespace wb
