// A pong ball's pace. A ball is set going at (initial_dx, initial_dy) and,
// bouncing off walls and paddles that meet it square, should only ever turn
// back along an axis, never speed up or slow down. The physics step cannot
// promise that: a paddle that presses a ball into the floor leaves it caught
// between two contacts that each want it moving the other way, and the
// solver settles on neither (the ball then slides along the floor with no
// bounce left), a shove gives it the paddle's speed, and a ball slower than
// the step's bounce threshold just stops at a wall. So after each step the
// ball goes on at its own pace along both axes, in the way the step left it
// going: onward while it still goes on at more than half its pace, back
// otherwise (stopped or turned by what it met).
#pragma once

#include "engine/display.h"

namespace wb {

struct BallPace {
  Point pace;          // units a second along x and y, never negative
  Point way{1, 1};     // +1 or -1 along each axis: where it goes now
};

// The pace of a ball set going at `launch`.
BallPace ball_pace(Point launch);

// The velocity a ball of pace `p` goes on with after a step left it moving at
// `v`; `p.way` follows.
Point ball_keep_pace(BallPace& p, Point v);

}  // namespace wb
