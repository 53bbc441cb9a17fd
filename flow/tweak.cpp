/*
 * Checks a tuning table for values that contradict each other, and turns a miss at the flag into
 * points. Both functions only read the table they are handed. The check adds a message for a
 * broken rule and carries on, so one call reports all the problems it can find. The points lookup
 * leans on the rising distances the check demands, since it takes the first entry that fits.
 */
#include "flow/tweak.h"

#include <cmath>

namespace wb {

std::vector<std::string> check_tweak(const Tweak& t) {
  std::vector<std::string> out;
  // The test is negated so that NaN, which fails every comparison, is reported too; `v <= 0` would
  // let it pass.
  auto positive = [&](const char* name, double v) {
    if (!(v > 0)) out.push_back(std::string(name) + " must be positive");
  };
  auto fraction = [&](const char* name, double v) {
    if (!(v >= 0 && v <= 1)) out.push_back(std::string(name) + " must lie in [0, 1]");
  };
  positive("avatar.size", t.avatar.size);
  positive("avatar.jump_speed", t.avatar.jump_speed);
  positive("avatar.jump_lowest_speed", t.avatar.jump_lowest_speed);
  fraction("avatar.restrict_x_pct", t.avatar.restrict_x_pct);
  fraction("avatar.victory_x_pct", t.avatar.victory_x_pct);
  if (t.avatar.victory_speed_y_min > t.avatar.victory_speed_y_max)
    out.push_back("avatar.victory_speed_y_min is above victory_speed_y_max");
  positive("supersize.grow_speed", t.supersize.grow_speed);
  positive("supersize.shrink_speed", t.supersize.shrink_speed);
  positive("supersize.size_scale", t.supersize.size_scale);
  if (t.npc.default_flap_variance < 0) out.push_back("npc.default_flap_variance must not be negative");
  if (t.npc.active_margin_pct < 0) out.push_back("npc.active_margin_pct must not be negative");
  if (!(t.npc.launch_margin_pct > -1 && t.npc.launch_margin_pct <= t.npc.active_margin_pct))
    out.push_back("npc.launch_margin_pct must lie above -1 and not beyond npc.active_margin_pct");
  positive("laserfire.refire_delay", t.laserfire.refire_delay);
  if (t.flag_bonus.empty()) out.push_back("flag_bonus is empty");
  // Equal neighbours are reported as well: the later one could never be chosen.
  for (std::size_t i = 1; i < t.flag_bonus.size(); ++i)
    if (!(t.flag_bonus[i].distance_pct > t.flag_bonus[i - 1].distance_pct))
      out.push_back("flag_bonus distances must rise");
  positive("victory.flag_fall_speed", t.victory.flag_fall_speed);
  positive("boss1.physics_body_radius", t.boss1.physics_body_radius);
  fraction("boss1.avatar_restrict_x_pct", t.boss1.avatar_restrict_x_pct);
  fraction("boss1.avatar_restrict_x_right_pct", t.boss1.avatar_restrict_x_right_pct);
  if (t.boss1.rider_fidget_time_min > t.boss1.rider_fidget_time_max)
    out.push_back("boss1.rider_fidget_time_min is above rider_fidget_time_max");
  fraction("boss2.avatar_restrict_x_pct", t.boss2.avatar_restrict_x_pct);
  fraction("boss3.avatar_restrict_x_pct", t.boss3.avatar_restrict_x_pct);
  if (t.dustfield.max_particles < 0) out.push_back("dustfield.max_particles must not be negative");
  positive("intro.cycle_backgrounds_time", t.intro.cycle_backgrounds_time);
  if (t.ads.events_between_interstatal_ads < 1) out.push_back("ads.events_between_interstatal_ads must be 1 or more");
  return out;
}

double flag_bonus_points(const Tweak& t, double dy, double content_height, int* index) {
  const double d = std::abs(dy);
  for (std::size_t i = 0; i < t.flag_bonus.size(); ++i) {
    // The test is strict: at a height of 640 the default first entry reaches 5 * 640 / 100 = 32
    // units, so a miss of 31 earns 5000 and one of exactly 32 gets 2500.
    if (t.flag_bonus[i].distance_pct * content_height / 100.0 > d) {
      if (index) *index = static_cast<int>(i);
      return t.flag_bonus[i].points;
    }
  }
  if (index) *index = -1;
  return 0;
}

}  // namespace wb
