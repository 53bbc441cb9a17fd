#include "screens/main_menu_rules.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wb::menu_rules {

using nlohmann::json;

namespace {

const json* level_rec(const Catalogue& cat, const json& sd, int level) {
  auto lv = sd.find("levels");
  const std::string name = level_name(cat, level);
  if (name.empty() || lv == sd.end() || !lv->is_object()) return nullptr;
  auto it = lv->find(name);
  return it != lv->end() && it->is_object() ? &*it : nullptr;
}

// `level` is in the catalogue.
json& level_slot(const Catalogue& cat, json& sd, int level) {
  if (!sd["levels"].is_object()) sd["levels"] = json::object();
  json& rec = sd["levels"][level_name(cat, level)];
  if (!rec.is_object()) rec = json::object();
  return rec;
}

const json* hero_rec(const json& sd, int hero) {
  auto hd = sd.find("hero_data");
  if (hd == sd.end() || !hd->is_object()) return nullptr;
  auto it = hd->find(std::to_string(hero));
  return it != hd->end() && it->is_object() ? &*it : nullptr;
}

json& hero_slot(json& sd, int hero) {
  if (!sd["hero_data"].is_object()) sd["hero_data"] = json::object();
  json& rec = sd["hero_data"][std::to_string(hero)];
  if (!rec.is_object()) rec = json::object();
  return rec;
}

bool flag_of(const json* rec, const char* key) {
  if (!rec) return false;
  auto it = rec->find(key);
  return it != rec->end() && it->is_boolean() && it->get<bool>();
}

double number_of(const json* rec, const char* key, double fallback = 0) {
  if (!rec) return fallback;
  auto it = rec->find(key);
  return it != rec->end() && it->is_number() ? it->get<double>() : fallback;
}

bool spend(json& sd, double cost) {
  if (coin_balance(sd) < cost) return false;
  json& coins = sd["coins"];
  coins["spent"] = number_of(&coins, "spent") + cost;
  return true;
}

}  // namespace

std::string level_name(const Catalogue& cat, int level) { return cat.layout_of(level); }

int world_of(const Catalogue& cat, int level) { return cat.world_of(level); }

int first_level(const Catalogue& cat, int world) { return cat.first_level(world); }

bool level_completed(const Catalogue& cat, const json& sd, int level) {
  return flag_of(level_rec(cat, sd, level), "completed");
}

bool level_unlocked(const Catalogue& cat, const json& sd, int level) {
  if (!cat.find(level)) return false;
  if (level == cat.first()) return true;
  return flag_of(level_rec(cat, sd, level), "unlocked") || level_completed(cat, sd, level) ||
         level_completed(cat, sd, level - 1);
}

bool world_unlocked(const Catalogue& cat, const json& sd, int world) {
  return cat.levels_in_world(world) > 0 && level_unlocked(cat, sd, first_level(cat, world));
}

int level_stars(const Catalogue& cat, const json& sd, int level) {
  return checked_int(number_of(level_rec(cat, sd, level), "stars"), 0, 3, 0);
}

double level_best_score(const Catalogue& cat, const json& sd, int level) {
  const double best = number_of(level_rec(cat, sd, level), "best_score");
  return std::isfinite(best) && best > 0 ? std::floor(best) : 0;
}

int world_stars(const Catalogue& cat, const json& sd, int world) {
  int n = 0;
  for (const auto& e : cat.entries())
    if (e.world == world) n += level_stars(cat, sd, e.level);
  return n;
}

std::string world_stars_text(const Catalogue& cat, const json& sd, int world) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d / %d", world_stars(cat, sd, world), 3 * cat.levels_in_world(world));
  return buf;
}

int world_coin_pct(const Catalogue& cat, const json& sd, int world) {
  double got = 0, total = 0;
  for (const auto& e : cat.entries()) {
    if (e.world != world) continue;
    const json* r = level_rec(cat, sd, e.level);
    const double t = number_of(r, "coins_total");
    if (t <= 0) continue;
    total += t;
    got += std::min(t, number_of(r, "best_coins"));
  }
  return total > 0 ? int(std::floor(100 * got / total)) : 0;
}

int stars_for(double score, const StarThresholds& t) {
  int stars = 0;
  for (int i = 0; i < 3; ++i) {
    if (!t.star[i] || score < *t.star[i]) break;
    stars = i + 1;
  }
  return stars;
}

int record_win(const Catalogue& cat, json& sd, int level, double coins, int coins_total) {
  if (!cat.find(level)) return 0;
  json& rec = level_slot(cat, sd, level);
  rec["completed"] = true;
  if (coins > number_of(&rec, "best_coins")) rec["best_coins"] = coins;
  if (coins_total > 0) rec["coins_total"] = coins_total;
  if (!cat.find(level + 1)) return 0;
  level_slot(cat, sd, level + 1)["unlocked"] = true;
  return level + 1;
}

// ---- heroes ----

bool hero_unlocked(const json& sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  return h && (h->unlocked || flag_of(hero_rec(sd, hero), "purchased"));
}

int hero_level(const json& sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  const int base = h ? h->level : 1;
  return checked_int(number_of(hero_rec(sd, hero), "level", base), 1, kMaxHeroLevel, base);
}

int level_up_cost(int level) { return level >= 1 && level < kMaxHeroLevel ? 500 * level : 0; }

bool rainbow_unlocked(const json& sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  return h && (h->rainbow_effect_unlocked || flag_of(hero_rec(sd, hero), "rainbow_effect_unlocked"));
}

bool rainbow_enabled(const json& sd, int hero) { return hero_with_custom(sd, hero).rainbow_effect; }

double coin_balance(const json& sd) {
  auto it = sd.find("coins");
  if (it == sd.end() || !it->is_object()) return 0;
  return number_of(&*it, "earned") - number_of(&*it, "spent");
}

Purchase buy_hero(json& sd, int hero) {
  const HeroRecord* h = hero_record(hero);
  if (!h) return Purchase::NotAvailable;
  if (hero_unlocked(sd, hero)) return Purchase::AlreadyOwned;
  if (!spend(sd, h->cost)) return Purchase::TooFewCoins;
  hero_slot(sd, hero)["purchased"] = true;
  return Purchase::Done;
}

Purchase level_up(json& sd, int hero) {
  if (!hero_unlocked(sd, hero)) return Purchase::NotAvailable;
  const int level = hero_level(sd, hero);
  const int cost = level_up_cost(level);
  if (cost == 0) return Purchase::AlreadyOwned;
  if (!spend(sd, cost)) return Purchase::TooFewCoins;
  hero_slot(sd, hero)["level"] = level + 1;
  return Purchase::Done;
}

Purchase unlock_rainbow(json& sd, int hero) {
  if (!hero_unlocked(sd, hero)) return Purchase::NotAvailable;
  if (rainbow_unlocked(sd, hero)) return Purchase::AlreadyOwned;
  if (!spend(sd, kRainbowCost)) return Purchase::TooFewCoins;
  json& rec = hero_slot(sd, hero);
  rec["rainbow_effect_unlocked"] = true;
  rec["rainbow_effect"] = true;  // bought to be seen
  return Purchase::Done;
}

void set_rainbow(json& sd, int hero, bool on) {
  if (on && !rainbow_unlocked(sd, hero)) return;
  hero_slot(sd, hero)["rainbow_effect"] = on;
}

void grant_coins(json& sd, double coins) {
  json& c = sd["coins"];
  c["earned"] = number_of(&c, "earned") + coins;
}

HeroRecord hero_with_custom(const json& sd, int hero) {
  const HeroRecord* def = hero_record(hero);
  HeroRecord h = def ? *def : HeroRecord{};
  const json* rec = hero_rec(sd, hero);
  if (!rec) return h;
  auto word = [&](const char* key, std::string& out) {
    auto it = rec->find(key);
    if (it != rec->end() && it->is_string() && !it->get<std::string>().empty()) out = it->get<std::string>();
  };
  word("adjective", h.adjective);
  word("noun", h.noun);
  word("verb", h.verb);
  if (auto c = rec->find("color"); c != rec->end() && c->is_object())
    h.color = {number_of(&*c, "r", h.color.r), number_of(&*c, "g", h.color.g), number_of(&*c, "b", h.color.b)};
  h.purchased = flag_of(rec, "purchased");
  h.unlocked = h.unlocked || h.purchased;
  h.rainbow_effect_unlocked = rainbow_unlocked(sd, hero);
  if (auto r = rec->find("rainbow_effect"); r != rec->end() && r->is_boolean())
    h.rainbow_effect = r->get<bool>() && h.rainbow_effect_unlocked;
  h.level = hero_level(sd, hero);
  return h;
}

void set_hero_word(json& sd, int hero, const std::string& field, const std::string& value) {
  if (field != "adjective" && field != "noun" && field != "verb") return;
  if (!hero_record(hero)) return;
  hero_slot(sd, hero)[field] = value;
}

void set_hero_color(json& sd, int hero, double r, double g, double b) {
  if (!hero_record(hero)) return;
  hero_slot(sd, hero)["color"] = {{"r", r}, {"g", g}, {"b", b}};
}

void restore_defaults(json& sd, int hero) {
  if (!hero_record(hero)) return;
  json& rec = hero_slot(sd, hero);
  for (const char* k : {"adjective", "noun", "verb", "color", "rainbow_effect"}) rec.erase(k);
}

int chosen_hero(const json& sd) {
  int h = 0;
  if (auto m = sd.find("menu"); m != sd.end() && m->is_object()) h = checked_int(number_of(&*m, "hero"), 0, kHeroCount, 0);
  if (hero_unlocked(sd, h)) return h;
  // The first place of the grid, else any hero the player has.
  if (hero_unlocked(sd, 17)) return 17;
  for (int i = 1; i <= kHeroCount; ++i)
    if (hero_unlocked(sd, i)) return i;
  return 17;
}

void choose_hero(json& sd, int hero) {
  if (!hero_unlocked(sd, hero)) return;
  if (!sd["menu"].is_object()) sd["menu"] = json::object();
  sd["menu"]["hero"] = hero;
}

}  // namespace wb::menu_rules
