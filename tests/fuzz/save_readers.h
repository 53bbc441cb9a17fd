// Every reader and writer of the save record the game has apart from its
// screens, run over one record: the menus' level, world and hero rules, the
// free coins, the daily gift, the end of a level, the ads' counter, options,
// achievements and scenes. The save fuzzer runs them over each input, and
// the save tests over each of its regressions.
#pragma once

#include <string>

#include "flow/level_record.h"
#include "screens/daily_gift_rules.h"
#include "screens/main_menu_rules.h"
#include "services/device.h"
#include "services/interstitial_ads.h"
#include "services/level_catalogue.h"
#include "services/save_record.h"

namespace wb::save_readers {

// Everything that only looks; the sum keeps every read from being left out.
inline double read_all(const LevelCatalogue& cat, SaveView sd) {
  namespace mr = menu_rules;
  double sum = 0;
  for (int level = -1; level <= cat.count() + 1; ++level) {
    sum += mr::level_unlocked(cat, sd, level) + mr::level_completed(cat, sd, level) + mr::level_stars(cat, sd, level);
    sum += mr::level_best_score(cat, sd, level);
  }
  const auto coins_held = [](int level) { return 7 * level; };  // the layouts' counts do not come from the save
  for (int world = 0; world <= cat.worlds() + 1; ++world) {
    sum += mr::world_unlocked(cat, sd, world) + mr::world_stars(cat, sd, world) +
           mr::world_coin_pct(cat, sd, world, coins_held);
    sum += double(mr::world_stars_text(cat, sd, world).size());
  }
  for (int hero = -1; hero <= kHeroCount + 1; ++hero) {
    const HeroRecord h = mr::hero_with_custom(sd, hero);
    sum += h.level + h.color.r + double(h.noun.size()) + mr::hero_unlocked(sd, hero) + mr::rainbow_enabled(sd, hero);
  }
  sum += mr::chosen_hero(sd) + mr::coin_balance(sd) + mr::free_coins_taken(sd, 20000);
  for (const char* o : {"sound", "music", "lite_graphics"}) sum += sd.flag({"options", o}).value_or(false);
  sum += sd.is_set({"options", "sound"});
  sum += sd.flag({"achievements", "completed", "level1-1"}).has_value();
  sum += sd.flag({"scenes_seen", "Cutscene 1"}).value_or(false);
  sum += double(sd.texts({"gifts"}).size()) + daily_gift::due(sd, 20000);
  return sum;
}

// Everything that writes, with values from the top and the bottom of each range.
inline void write_all(const LevelCatalogue& cat, SaveRecord sd) {
  namespace mr = menu_rules;
  mr::take_free_coins(sd, 20000);
  mr::grant_coins(sd, 1e12);
  for (int hero : {2, 6, 17, 21}) {
    mr::buy_hero(sd, hero);
    mr::level_up(sd, hero);
    mr::unlock_rainbow(sd, hero);
    mr::set_rainbow(sd, hero, true);
    mr::set_hero_word(sd, hero, "noun", std::string(100, 'x'));
    mr::set_hero_color(sd, hero, 2, -1, 0.5);
    mr::choose_hero(sd, hero);
  }
  mr::restore_defaults(sd, 6);
  mr::record_win(cat, sd, 1, 1e15, 1 << 30);
  mr::record_win(cat, sd, cat.count(), 5, 10);
  record_level_end(sd, {"Level1", true, 1e15, 1e15, 3});
  record_level_end(sd, {std::string(80, 'L'), true, 5, 5, 1});
  const daily_gift::Visit v = daily_gift::visit(sd, 20000);
  daily_gift::collect(sd, "bundle", int(v.gifts.size()) + 1, 20000, {"size", "shield", "magnet", "control"});
  daily_gift::collect(sd, "coin", 5, 20001, {});
  InterstitialAds ads(sd, DeviceFlags{}, "unit", 5);
  for (int i = 0; i < 3; ++i) ads.maybe_play_ad({});
  sd.add({"stats", "head_bumps"}, 1e15);
  sd.set_flag({"achievements", "completed", "level1-1"}, true);
  sd.set_flag({"scenes_seen", "Cutscene 1"}, true);
}

}  // namespace wb::save_readers
