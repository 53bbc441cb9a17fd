/*
 * Turns the custom properties of objects and levels into typed values. Object readers look in the
 * object's own fields, while read_level_props asks the Layout, where a value set at run time hides
 * the one from the file. A missing number comes back as an empty optional or as the caller's
 * fallback, so callers can tell "not set" from 0 only through the optional form.
 */
#include "layout/level_contract.h"
#include "engine/checked_int.h"
#include "layout/layout_file.h"

#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "layout/runtime.h"

namespace wb {

bool prop_flag(const DisplayObject& o, std::string_view key) { return o.fields.flag(key); }

std::optional<double> prop_number(const DisplayObject& o, std::string_view key) { return o.fields.number_opt(key); }

double prop_number(const DisplayObject& o, std::string_view key, double fallback) {
  return o.fields.number_opt(key).value_or(fallback);
}

std::string prop_string(const DisplayObject& o, std::string_view key) { return o.fields.string(key); }

TriggerProps read_trigger(const DisplayObject& o) {
  TriggerProps t;
  t.level_win = prop_flag(o, "level_win");
  t.level_speed = prop_number(o, "level_speed");
  t.level_speed_time = prop_number(o, "level_speed_time");
  // The value is rounded to the nearest whole number, so 2.6 becomes 3, and must lie in 0 to 1000.
  // When checked_int yields nothing, boss_battle stays empty.
  if (auto b = prop_number(o, "boss_battle"))
    if (auto n = checked_int(std::round(*b), 0, layout::kMaxCount)) t.boss_battle = *n;
  return t;
}

CoinGeneratorProps read_coin_generator(const DisplayObject& o) {
  CoinGeneratorProps c;
  c.num_coins = checked_int(std::round(prop_number(o, "num_coins", 0)), 0, layout::kMaxCount, 0);
  c.radius = prop_number(o, "radius", 0);
  c.speed = prop_number(o, "speed", 0);
  return c;
}

LevelProps read_level_props(const Layout& level) {
  LevelProps p;
  p.star1 = level.number_opt("star1");
  p.star2 = level.number_opt("star2");
  p.star3 = level.number_opt("star3");
  p.background = level.string("background");
  p.darkness = level.flag("darkness");
  p.laser = level.flag("laser");
  p.atari = level.flag("atari");
  p.gravity_reverse = level.flag("gravity_reverse");
  p.restrict_x_pct = level.number_opt("restrict_x_pct");
  p.default_level_speed = level.number_opt("default_level_speed");
  p.reverse_level = level.string("reverse_level");
  return p;
}

}  // namespace wb
