// The tuning table: the shipped values hang together, the flag bonus picks
// the first band the hero is inside, and the feel at 30 fps is what the
// comments promise.
#include <gtest/gtest.h>

#include "flow/tweak.h"

namespace wb {
namespace {

TEST(Tweak, ShippedTableIsSound) {
  const Tweak t;
  EXPECT_EQ(check_tweak(t), std::vector<std::string>{});
}

TEST(Tweak, CheckNamesWhatIsWrong) {
  Tweak t;
  t.avatar.victory_speed_y_min = 10;
  t.avatar.victory_speed_y_max = -10;
  t.boss1.rider_fidget_time_min = 5000;
  t.flag_bonus = {{20, 100}, {10, 50}};
  t.laserfire.refire_delay = 0;
  const auto problems = check_tweak(t);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("victory_speed_y_min"), std::string::npos);
}

TEST(Tweak, FlagBonusTakesTheFirstBandThatHoldsTheHero) {
  const Tweak t;
  const double H = 640;
  struct Case {
    double dy;
    int index;
  };
  const std::vector<Case> cases = {
      {0, 0}, {31.9, 0}, {-31.9, 0}, {32, 1}, {95, 1}, {96, 2}, {191, 2}, {639, 3}, {640, -1}, {5000, -1},
  };
  for (const auto& c : cases) {
    int index = 99;
    const double points = flag_bonus_points(t, c.dy, H, &index);
    EXPECT_EQ(index, c.index) << c.dy;
    EXPECT_EQ(points, c.index < 0 ? 0 : t.flag_bonus[static_cast<std::size_t>(c.index)].points) << c.dy;
  }
}

TEST(Tweak, AFlapRisesAboutAnEighthOfTheScreen) {
  // Under the layouts' 9.8 m/s² (294 units/s²) a flap must clear a pipe lip
  // but not shoot across a gap: 50 to 100 units, peaking within half a second.
  const Tweak t;
  const double g = 294 * t.avatar.gravity_scale;
  const double rise = t.avatar.jump_speed * t.avatar.jump_speed / (2 * g);
  EXPECT_GT(rise, 50);
  EXPECT_LT(rise, 100);
  EXPECT_LT(t.avatar.jump_speed / g, 0.5);
  EXPECT_LE(t.avatar.jump_lowest_speed, t.avatar.jump_speed);
}

}  // namespace
}  // namespace wb
