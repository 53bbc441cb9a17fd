#include "app/armour.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace wb {

namespace {

// The grow_duration of the power-up the hero has just taken: the awarded
// one nearest to it (taken this frame, it is on its way into the hero).
double taken_grow_duration(const Course& course) {
  std::optional<double> found;
  double best = 1e18;
  const Point at = course.hero().pos;
  for (const CourseBody& b : course.bodies()) {
    if (object_class(*b.obj) != ObjectClass::Powerup || !b.facts.awarded) continue;
    const auto d = b.facts.grow_duration;
    const double far = std::hypot(b.pos.x - at.x, b.pos.y - at.y);
    if (d && far < best) {
      best = far;
      found = d;
    }
  }
  // A supersize from the stock before the level lasts as the "size" kind does.
  return found.value_or(8);
}

}  // namespace

double supersize_ms(const Tweak& t, double grow_duration) {
  return t.supersize.grow_speed + std::max(0.0, grow_duration * 1000) + t.supersize.shrink_speed;
}

void Armour::update(Game& g, const Course& course) {
  const DisplayRef& hero = course.hero().obj;
  const double now = g.globals.Frametime_total_ms;
  if (!hero) {
    *this = Armour{};
    return;
  }
  if (hero_.lock() != hero) {
    // A new hero (a take-over) starts as it is.
    hero_ = hero;
    big_ = blink_ = false;
    armour_end_ = big_end_ = now;
  }
  const bool big = hero->fields.flag("supersized"), blink = hero->fields.flag("invincible");
  if (big && !big_) {
    big_end_ = now + supersize_ms(g.tweak, taken_grow_duration(course));
    armour_end_ = big_end_ + kInvincibleMs;
  } else if (!big && big_) {
    big_end_ = now;
    armour_end_ = now + kInvincibleMs;
  }
  if (blink && !blink_ && !big) armour_end_ = std::max(armour_end_, now + kInvincibleMs);
  big_ = big;
  blink_ = blink;
  big_ms_ = big ? std::max(0.0, big_end_ - now) : 0;
  armour_ms_ = big || blink ? std::max(big_ms_, armour_end_ - now) : 0;
}

ContactHarm unarmoured_harm(const CourseBody& b) { return b.facts.harm; }

double unarmoured_reach(const Game& g, const FixtureShape& f) {
  double reach = 0;
  if (fixtures_meet(f.category, f.mask, category_hero, mask::hero)) reach = g.tweak.avatar.size / 2;
  if (fixtures_meet(f.category, f.mask, category_sensor, mask::pickup_ring)) reach = std::max(reach, g.tweak.avatar.size);
  return reach;
}

}  // namespace wb
