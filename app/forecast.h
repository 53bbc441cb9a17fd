// Where the bodies whose motion follows a rule the player can read will be:
// the course measures each body's motion over one frame, and a wave turning
// back (a hovering pipe at the end of its swing, a gate bobbing) or a tween
// easing in (a dragon pulling back before it dashes) leaves that measure at
// once. Waves move by the camera's travel or the clock alone, and a tween
// runs its curve to its end, so their places along the whole look-ahead are
// known.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/course.h"

namespace wb {

class Game;
class Ctrans;
class Tweenable;
class TweenManager;

// The camera's run from now, frame by frame, at the speed the game's timed
// entries give the level (a speed trigger eases it to its new pace).
class CameraRun {
 public:
  CameraRun(const Game& g, int frames);
  // Units run `t` seconds from now (past the frames looked at, at the last pace).
  double at(double t) const;
  // at() of each of the times, the last list asked kept: every body forecast
  // in a frame asks for the same times.
  std::span<const double> at_each(std::span<const double> times) const;
  double pace() const { return pace_; }  // units/s at the last frame looked at
  // A number no other run has: what is worked out for one frame's run is
  // kept for it alone.
  std::uint64_t serial() const { return serial_; }

 private:
  std::uint64_t serial_ = 0;
  double dt_ = 0, pace_ = 0;
  std::vector<double> run_;  // after each frame
  mutable std::vector<double> asked_, answers_;
};

// Which of a body's coordinates a forecast gives outright.
struct Forecast {
  bool x = false, y = false;
  explicit operator bool() const { return x || y; }
};

// The objects some tween moves this frame, gathered once: a forecast of
// every body then walks the tweens only for those they move.
class TweenedNow {
 public:
  explicit TweenedNow(const TweenManager& tweens);
  bool moves(const Tweenable& target) const;

 private:
  std::vector<const Tweenable*> targets_;  // sorted
};

// For a body moved by such a rule, fills shift[j] with how far it will stand,
// times[j] seconds on, from where it stands now along the coordinates it
// names, the camera running as `camera` says; the body is then to be taken
// as standing still along those. Nothing for any other body (shift untouched).
Forecast forecast_shift(const Game& g, const CourseBody& b, const CameraRun& camera, std::span<const double> times,
                        std::span<Point> shift);
// The same with the frame's tweened objects gathered beforehand.
Forecast forecast_shift(const Game& g, const TweenedNow& tweened, const CourseBody& b, const CameraRun& camera,
                        std::span<const double> times, std::span<Point> shift);

// Whether the NPC runtime moves the body at a steady speed of its own
// (speed_x, speed_y) and nothing else moves it: its measured motion holds.
bool moves_steadily(const CourseBody& b);

// What the game's own timed entries will have made of `target`'s property
// `name` `ahead_ms` from now; nullopt when none moves it.
std::optional<double> ctrans_value_ahead(const Ctrans& c, double now_ms, const Tweenable& target, const char* name,
                                         double ahead_ms);

}  // namespace wb
