// Beyond the planner's horizon: which heights lead on. The search flies every
// path frame by frame for a second and a half; a player also sees the rest of
// the screen, where a pillar rising to the ceiling or a wall with its opening
// low turns a height that is safe now into a dead end. This looks on, coarse
// and cheap: the deadly shapes that stand still or move by a known rule,
// sliced at the hero's place every tenth of a second for as long again, and
// the heights from which some climb or dive keeps clear of them all the way.
#pragma once

#include <vector>

#include "app/course.h"
#include "app/forecast.h"

namespace wb {

class Game;

struct LookaheadSpec {
  double t0 = 0;                // seconds from now: where the search's horizon ends
  double x0 = 0;                // the hero's x then
  double pace = 0;              // units/s the hero's x runs on
  const CameraRun* camera = nullptr;  // how far the camera runs
  const TweenedNow* tweened = nullptr;  // what the tweens move now (null: gathered here)
  double radius = 0;            // the hero's solid body
  double top = 0, bottom = 0;   // the screen's edges (world frame)
  double cap = -1e18;           // the lowest ceiling over the way
};

class WayAhead {
 public:
  // Whether a hero at height y when the horizon ends can fly on, as far as
  // the look reaches (true when nothing was looked at).
  bool leads_on(double y) const;
  // The heights looked at, for tests and traces.
  const std::vector<char>& open() const { return open_; }

 private:
  friend WayAhead look_ahead(const Game&, const Course&, const LookaheadSpec&);
  double top_ = 0, bin_ = 1;
  std::vector<char> open_;  // per height band: leads on
};

WayAhead look_ahead(const Game& g, const Course& course, const LookaheadSpec& spec);

}  // namespace wb
