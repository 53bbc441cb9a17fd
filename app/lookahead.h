// Beyond the planner's horizon: which heights lead on. The search flies every
// path frame by frame for a second and a half; a player also sees the rest of
// the screen, where a pillar rising to the ceiling or a wall with its opening
// low turns a height that is safe now into a dead end. This looks on, coarse
// and cheap: the deadly shapes that stand still or move by a known rule,
// sliced at the hero's place every tenth of a second for as long again, and
// the heights from which some climb or dive keeps clear of them all the way.
#pragma once

#include <array>
#include <vector>

#include "app/course.h"
#include "app/forecast.h"

namespace wb {

class Game;

// The look slices the way this many times, at these seconds from now when
// the search's horizon ends t0 seconds from now.
constexpr int kLookColumns = 16;
std::array<double, kLookColumns> look_ahead_times(double t0);

// A body's forecast at the look's times, taken by a caller that forecast it
// anyway (a forecast's times are looked at one by one, so its answer at
// these is the same whatever other times it was asked for beside them).
struct BodyForecast {
  bool asked = false;  // false: the look forecasts the body itself
  Forecast known;
  std::array<Point, kLookColumns> shift{};
};

struct LookaheadSpec {
  double t0 = 0;                // seconds from now: where the search's horizon ends
  double x0 = 0;                // the hero's x then
  double pace = 0;              // units/s the hero's x runs on
  const CameraRun* camera = nullptr;  // how far the camera runs
  const TweenedNow* tweened = nullptr;  // what the tweens move now (null: gathered here)
  double radius = 0;            // the hero's solid body
  double top = 0, bottom = 0;   // the screen's edges (world frame)
  double cap = -1e18;           // the lowest ceiling over the way
  // Forecasts already taken, by the bodies' places in the course's list (null: none).
  const std::vector<BodyForecast>* forecasts = nullptr;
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
