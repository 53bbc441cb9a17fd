// How long the playing hero is out of harm's way. Supersized, it goes
// through every obstacle and enemy (knocking them off) and bounces off the
// floor; the blink that follows, like the blink after a hit or a take-over,
// lets it through everything but the bounds. The game keeps no end time for
// either, so they are watched from frame to frame: when they began and what
// began them.
#pragma once

#include <memory>

#include "app/course.h"

namespace wb {

class Game;
struct Tweak;

// The milliseconds a supersize power-up of grow_duration seconds keeps the
// hero big: its growth, its hold and its shrink.
double supersize_ms(const Tweak& t, double grow_duration);

class Armour {
 public:
  // Called once before each frame the autopilot plans.
  void update(Game& g, const Course& course);
  // From now: how long hazards cannot hurt the hero, and how long it stays big.
  double armour_ms() const { return armour_ms_; }
  double big_ms() const { return big_ms_; }

 private:
  std::weak_ptr<DisplayObject> hero_;
  bool big_ = false, blink_ = false;
  double armour_end_ = 0, big_end_ = 0;  // game clock, ms
  double armour_ms_ = 0, big_ms_ = 0;
};

// What touching the body would do to the hero out of its armour, and the
// widest fixture of a hero in its plain body that would meet one of the
// fixture's filters (0: none would).
ContactHarm unarmoured_harm(const CourseBody& b);
double unarmoured_reach(const Game& g, const FixtureShape& f);

}  // namespace wb
