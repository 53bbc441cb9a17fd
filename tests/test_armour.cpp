// How long the autopilot reckons the hero out of harm's way, against when the
// game lets harm reach it again: a supersize power-up taken on the course (its
// growth, hold and shrink, then the blink) and a blink alone.
#include <gtest/gtest.h>

#include <cmath>

#include "app/armour.h"
#include "app/course.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "test_avatar_fixture.h"

namespace wb {
namespace {

class ArmourWatch : public test::HeroPlay {
 protected:
  void SetUp() override {
    start();
    tap();
    frames(20);
  }
  // One frame flown about the middle, the tracker looking before it as the autopilot does.
  void step() {
    course.update(game);
    armour.update(game, course);
    fly_at(320, 1);
  }
  // Frames until the hero has lost `flag`, the tracker's reckoning checked each frame.
  int frames_until_gone(const char* flag) {
    int n = 0;
    while (hero()->fields.flag(flag) && n < 1000) {
      step();
      ++n;
    }
    return n;
  }
  static int frames_of(double ms) { return int(std::lround(ms / (1000.0 / 30.0))); }

  Course course;
  Armour armour;
};

TEST_F(ArmourWatch, ASupersizeTakenLastsItsGrowthHoldShrinkAndTheBlinkAfter) {
  // A supersize power-up of 2 s, like the serpent's, right where the hero flies.
  auto v = engine.stage.new_circle(hero()->parent(), hero()->x + 40, hero()->y, 30);
  set_object_class(*v, ObjectClass::Powerup);
  v->fields.set("grow_duration", 2.0);
  boss_detail::round_body(*game.session, v, BodyType::Static, 30, category_pickup, category_hero, true);
  step();
  EXPECT_EQ(armour.armour_ms(), 0) << "not yet taken";
  for (int i = 0; i < 30 && !hero()->fields.flag("supersized"); ++i) step();
  ASSERT_TRUE(hero()->fields.flag("supersized"));
  step();
  const double big = supersize_ms(game.tweak, 2);
  EXPECT_NEAR(armour.big_ms(), big, 40);
  EXPECT_NEAR(armour.armour_ms(), big + kInvincibleMs, 40);
  const int grown = frames_until_gone("supersized");
  EXPECT_NEAR(grown, frames_of(big), 2);
  step();
  EXPECT_EQ(armour.big_ms(), 0);
  EXPECT_NEAR(armour.armour_ms(), kInvincibleMs, 40) << "the blink follows";
  EXPECT_NEAR(frames_until_gone("invincible"), frames_of(kInvincibleMs), 2);
  step();
  EXPECT_EQ(armour.armour_ms(), 0);
}

TEST_F(ArmourWatch, ABlinkAloneLastsASecond) {
  avatar_make_invincible(*game.session, hero());
  step();
  EXPECT_EQ(armour.big_ms(), 0);
  EXPECT_NEAR(armour.armour_ms(), kInvincibleMs, 40);
  EXPECT_NEAR(frames_until_gone("invincible"), frames_of(kInvincibleMs), 2);
  step();
  EXPECT_EQ(armour.armour_ms(), 0);
}

}  // namespace
}  // namespace wb
