/*
 * Answers the menu's questions from the save record and the level catalogue, keeping no state of
 * its own between calls. Readers take a SaveView and fall back to a default where a key is absent;
 * writers take a SaveRecord. The three purchases run the same course: refuse what is unavailable
 * or already owned, spend the price, and only then write what was bought. Level keys go through
 * the catalogue's layout name, hero keys through the hero's number as text.
 */
#include "screens/main_menu_rules.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wb::menu_rules {

namespace {

// The save key of a hero: "1" ... "20".
std::string hero_key(int hero) { return std::to_string(hero); }

// An empty name means the level is outside the catalogue; testing it first keeps an empty key out
// of the save path. An absent flag reads as false.
bool level_flag(const Catalogue& cat, SaveView sd, int level, const char* key) {
  const std::string name = level_name(cat, level);
  return !name.empty() && sd.flag({"levels", name, key}).value_or(false);
}

double level_number(const Catalogue& cat, SaveView sd, int level, const char* key) {
  const std::string name = level_name(cat, level);
  return name.empty() ? 0 : sd.number({"levels", name, key}).value_or(0);
}

bool hero_flag(SaveView sd, int hero, const char* key) {
  return sd.flag({"hero_data", hero_key(hero), key}).value_or(false);
}

// Raises "spent" instead of lowering "earned", so both counters only grow by what is added to them
// and the balance is their difference. A price equal to the balance passes: 500 coins pay for 500
// and leave 0. A refusal writes nothing.
bool spend(SaveRecord sd, double cost) {
  if (coin_balance(sd) < cost) return false;
  sd.add({"coins", "spent"}, cost);
  return true;
}

}  // namespace

std::string level_name(const Catalogue& cat, int level) { return cat.layout_of(level); }

int world_of(const Catalogue& cat, int level) { return cat.world_of(level); }

int first_level(const Catalogue& cat, int world) { return cat.first_level(world); }

bool level_completed(const Catalogue& cat, SaveView sd, int level) { return level_flag(cat, sd, level, "completed"); }

// The completed flag of the level before is enough on its own, so level 4 is open once level 3 is
// won even if its "unlocked" flag was not written. A level already won also stays open.
bool level_unlocked(const Catalogue& cat, SaveView sd, int level) {
  if (!cat.find(level)) return false;
  if (level == cat.first()) return true;
  return level_flag(cat, sd, level, "unlocked") || level_completed(cat, sd, level) ||
         level_completed(cat, sd, level - 1);
}

// The count is tested first, so a world without levels is closed before its first level is asked
// for.
bool world_unlocked(const Catalogue& cat, SaveView sd, int world) {
  return cat.levels_in_world(world) > 0 && level_unlocked(cat, sd, first_level(cat, world));
}

int level_stars(const Catalogue& cat, SaveView sd, int level) {
  return checked_int(level_number(cat, sd, level, "stars"), 0, 3, 0);
}

double level_best_score(const Catalogue& cat, SaveView sd, int level) {
  return std::floor(level_number(cat, sd, level, "best_score"));
}

int world_stars(const Catalogue& cat, SaveView sd, int world) {
  int n = 0;
  for (const auto& e : cat.entries())
    if (e.world == world) n += level_stars(cat, sd, e.level);
  return n;
}

std::string world_stars_text(const Catalogue& cat, SaveView sd, int world) {
  // Holds any two 32-bit ints: at most 11 characters each, three for the separator and the
  // terminator, 26 in all.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d / %d", world_stars(cat, sd, world), 3 * cat.levels_in_world(world));
  return buf;
}

// Levels that hold no coins count on neither side. With levels holding 50 and 30 coins and best
// runs of 60 and 15, the first is capped at 50, so 65 of 80 gives 81.25, shown as 81. Without a
// `coins_held` function the total stays 0 and so does the result.
int world_coin_pct(const Catalogue& cat, SaveView sd, int world, const std::function<int(int level)>& coins_held) {
  double got = 0, total = 0;
  for (const auto& e : cat.entries()) {
    if (e.world != world) continue;
    const double held = coins_held ? coins_held(e.level) : 0;
    if (held <= 0) continue;
    total += held;
    // A save may claim more than the level holds.
    got += std::min(held, level_number(cat, sd, e.level, "best_coins"));
  }
  return total > 0 ? checked_int(std::floor(100 * got / total), 0, 100, 0) : 0;
}

// An unknown level writes nothing. The best haul is replaced only by a larger one, so a poorer
// replay keeps the old figure. After the last level the win is still stored, but there is nothing
// to open and the result is 0.
int record_win(const Catalogue& cat, SaveRecord sd, int level, double coins, int coins_total) {
  if (!cat.find(level)) return 0;
  const std::string name = level_name(cat, level);
  sd.set_flag({"levels", name, "completed"}, true);
  if (coins > level_number(cat, sd, level, "best_coins")) sd.set_number({"levels", name, "best_coins"}, coins);
  if (coins_total > 0) sd.set_number({"levels", name, "coins_total"}, coins_total);
  if (!cat.find(level + 1)) return 0;
  sd.set_flag({"levels", level_name(cat, level + 1), "unlocked"}, true);
  return level + 1;
}

// ---- heroes ----

bool hero_unlocked(SaveView sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  return h && (h->unlocked || hero_flag(sd, hero, "purchased"));
}

// The saved level goes before the one in the hero's record, which serves as the default; a number
// without a record starts from 1.
int hero_level(SaveView sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  const int base = h ? h->level : 1;
  return checked_int(sd.number({"hero_data", hero_key(hero), "level"}).value_or(base), 1, kMaxHeroLevel, base);
}

// Going from level 2 to 3 costs 1000. Levels outside the range also give 0, which level_up reads
// as nothing left to buy.
int level_up_cost(int level) { return level >= 1 && level < kMaxHeroLevel ? 500 * level : 0; }

bool rainbow_unlocked(SaveView sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  return h && (h->rainbow_effect_unlocked || hero_flag(sd, hero, "rainbow_effect_unlocked"));
}

// Asks the merged record, so the hero's default switch and the ownership of the trail both count.
bool rainbow_enabled(SaveView sd, int hero) { return hero_with_custom(sd, hero).rainbow_effect; }

double coin_balance(SaveView sd) {
  return sd.number({"coins", "earned"}).value_or(0) - sd.number({"coins", "spent"}).value_or(0);
}

Purchase buy_hero(SaveRecord sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  if (!h) return Purchase::NotAvailable;
  if (hero_unlocked(sd, hero)) return Purchase::AlreadyOwned;
  if (!spend(sd, h->cost)) return Purchase::TooFewCoins;
  sd.set_flag({"hero_data", hero_key(hero), "purchased"}, true);
  return Purchase::Done;
}

Purchase level_up(SaveRecord sd, int hero) {
  if (!hero_unlocked(sd, hero)) return Purchase::NotAvailable;
  // The price depends on the level before the step, so both are read before anything is spent.
  const int level = hero_level(sd, hero);
  const int cost = level_up_cost(level);
  if (cost == 0) return Purchase::AlreadyOwned;
  if (!spend(sd, cost)) return Purchase::TooFewCoins;
  sd.set_number({"hero_data", hero_key(hero), "level"}, level + 1);
  return Purchase::Done;
}

Purchase unlock_rainbow(SaveRecord sd, int hero) {
  if (!hero_unlocked(sd, hero)) return Purchase::NotAvailable;
  if (rainbow_unlocked(sd, hero)) return Purchase::AlreadyOwned;
  if (!spend(sd, kRainbowCost)) return Purchase::TooFewCoins;
  sd.set_flag({"hero_data", hero_key(hero), "rainbow_effect_unlocked"}, true);
  sd.set_flag({"hero_data", hero_key(hero), "rainbow_effect"}, true);  // bought to be seen
  return Purchase::Done;
}

// Switching on needs the trail to be owned; switching off is let through regardless.
void set_rainbow(SaveRecord sd, int hero, bool on) {
  if (on && !rainbow_unlocked(sd, hero)) return;
  sd.set_flag({"hero_data", hero_key(hero), "rainbow_effect"}, on);
}

void grant_coins(SaveRecord sd, double coins) { sd.add({"coins", "earned"}, coins); }

// An absent day compares unequal to any number, so a new save has not taken them yet.
bool free_coins_taken(SaveView sd, long today) { return sd.number({"free_coins_day"}) == double(today); }

// Does not look at the day itself: a caller asks free_coins_taken first, or a second call grants
// the coins again.
void take_free_coins(SaveRecord sd, long today) {
  grant_coins(sd, kFreeCoins);
  sd.set_number({"free_coins_day"}, double(today));
}

// Works on a copy, so the hero's own record keeps its defaults. An unknown hero starts from an
// empty HeroRecord.
HeroRecord hero_with_custom(SaveView sd, int hero) {
  const HeroRecord* def = hero_record(hero);
  HeroRecord h = def ? *def : HeroRecord{};
  const std::string k = hero_key(hero);
  auto word = [&](const char* key, std::string& out) {
    if (auto w = sd.text({"hero_data", k, key}); w && !w->empty()) out = *w;
  };
  word("adjective", h.adjective);
  word("noun", h.noun);
  word("verb", h.verb);
  // Each channel falls back alone: a save with only "r" keeps the hero's own green and blue.
  auto shade = [&](const char* key, double own) { return sd.number({"hero_data", k, "color", key}).value_or(own); };
  h.color = {shade("r", h.color.r), shade("g", h.color.g), shade("b", h.color.b)};
  h.purchased = hero_flag(sd, hero, "purchased");
  h.unlocked = h.unlocked || h.purchased;
  h.rainbow_effect_unlocked = rainbow_unlocked(sd, hero);
  // A saved switch counts only while the trail is owned; with none saved, the record's own value
  // stands.
  if (auto r = sd.flag({"hero_data", k, "rainbow_effect"})) h.rainbow_effect = *r && h.rainbow_effect_unlocked;
  h.level = hero_level(sd, hero);
  return h;
}

void set_hero_word(SaveRecord sd, int hero, const std::string& field, const std::string& value) {
  // The field becomes a key in the save path, so other names are turned away; "level" or
  // "purchased" would overwrite progress. An empty value is stored, but reads back as the hero's
  // own word.
  if (field != "adjective" && field != "noun" && field != "verb") return;
  if (!hero_record(hero)) return;
  sd.set_text({"hero_data", hero_key(hero), field}, value);
}

void set_hero_color(SaveRecord sd, int hero, double r, double g, double b) {
  if (!hero_record(hero)) return;
  const std::string k = hero_key(hero);
  sd.set_number({"hero_data", k, "color", "r"}, r);
  sd.set_number({"hero_data", k, "color", "g"}, g);
  sd.set_number({"hero_data", k, "color", "b"}, b);
}

void restore_defaults(SaveRecord sd, int hero) {
  if (!hero_record(hero)) return;
  // Erasing the keys, instead of writing the defaults, lets hero_with_custom fall back to the
  // hero's record.
  for (const char* k : {"adjective", "noun", "verb", "color", "rainbow_effect"}) sd.erase({"hero_data", hero_key(hero), k});
}

// A saved choice counts only while that hero is unlocked. After it comes 17, then the lowest
// unlocked number.
int chosen_hero(SaveView sd) {
  const int h = checked_int(sd.number({"menu", "hero"}).value_or(0), 0, kHeroCount, 0);
  if (hero_unlocked(sd, h)) return h;
  // The first place of the grid, else any hero the player has.
  if (hero_unlocked(sd, 17)) return 17;
  for (int i = 1; i <= kHeroCount; ++i)
    if (hero_unlocked(sd, i)) return i;
  return 17;
}

void choose_hero(SaveRecord sd, int hero) {
  // A locked hero is ignored and the earlier choice stays.
  if (!hero_unlocked(sd, hero)) return;
  sd.set_number({"menu", "hero"}, hero);
}

}  // namespace wb::menu_rules
