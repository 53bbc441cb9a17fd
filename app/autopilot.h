// The autopilot: a test aid inside the runner that plays any level like a
// good player. Before each frame it reads the course (the physics world's
// real shapes, each body's motion, what touching it would do to the hero)
// and searches tap / no-tap sequences over the next 1.6 seconds, flying the
// hero with the game's own flap and gravity rules, ceilings throwing it
// back as its body's bounce does; it taps when the best
// sequence it found starts with a tap. Paths that touch anything deadly are
// dropped; of the rest it prefers those taking pick-ups, freeing cages and
// stomping what may be stomped, then those keeping clear of hazards. It reads
// the game's state only and never changes it, and it is deterministic.
#pragma once

#include <cstdint>

#include "app/armour.h"
#include "app/course.h"

namespace wb {

class Game;

class Autopilot {
 public:
  // Frames looked ahead (1.6 s at 30 frames a second).
  static constexpr int kHorizon = 48;
  // Whether to tap before the coming frame.
  bool wants_tap(Game& g);
  // Taps the runner made for other reasons (a --taps list) count too.
  void tapped() { since_tap_ = 0; }
  void frame_ran() { ++since_tap_; }

 private:
  Course course_;
  Armour armour_;
  int since_tap_ = 100;  // frames since the last tap
};

}  // namespace wb
