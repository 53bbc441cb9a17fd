// The progress rules behind the main menu: which levels form each world and
// when they open, what a won level earns, and what the player owns of each
// hero (bought, levelled up, renamed, recoloured, rainbow trail). Everything
// lives in the save record, so it survives a restart:
//
//   levels["LevelN"]   {completed, best_score, stars, best_coins, coins_total, unlocked}
//   hero_data["N"]     {purchased, level, rainbow_effect_unlocked, rainbow_effect,
//                       adjective, noun, verb, color {r, g, b}}
//   menu               {hero: the chosen hero}
//
// Worlds and their levels are the level catalogue's (levels/catalogue.jsonl);
// a world after its last is announced as coming soon and never opens. The
// first level is always open; winning a level opens the next one (also across
// a world's end, which opens the next world). A world is open while its first
// level is.
#pragma once

#include <functional>
#include <string>

#include "gameplay/heroes.h"
#include "services/save_record.h"
#include "services/level_catalogue.h"

namespace wb {

class Save;

namespace menu_rules {

constexpr int kRainbowCost = 300;
constexpr int kMaxHeroLevel = wb::kMaxHeroLevel;  // the HUD shows four hearts at most
constexpr int kFreeCoins = 250;   // what the free-coins button grants

using Catalogue = LevelCatalogue;

std::string level_name(const Catalogue& cat, int level);  // 7 -> "Level7", "" outside the catalogue
int world_of(const Catalogue& cat, int level);            // 0 outside the catalogue
int first_level(const Catalogue& cat, int world);

bool level_unlocked(const Catalogue& cat, SaveView sd, int level);
bool level_completed(const Catalogue& cat, SaveView sd, int level);
bool world_unlocked(const Catalogue& cat, SaveView sd, int world);
int level_stars(const Catalogue& cat, SaveView sd, int level);
// The level's best score, 0 when it has none (or a broken one).
double level_best_score(const Catalogue& cat, SaveView sd, int level);
int world_stars(const Catalogue& cat, SaveView sd, int world);
// "07 / 30": the stars won in the world over the most it can give.
std::string world_stars_text(const Catalogue& cat, SaveView sd, int world);
// The share of all the coins the world's levels hold (`coins_held` of a
// level number) that the player has picked up, each level's best run
// counting, in whole percent rounded down: 100 only with every coin taken;
// 0 for a world whose levels hold none.
int world_coin_pct(const Catalogue& cat, SaveView sd, int world, const std::function<int(int level)>& coins_held);

// What a won level adds to the save record beyond what the flow's own result
// records (coins, completion, best score and stars): the best coin haul, the
// level's coin count, and the next level opened. Returns the next level's
// number, 0 when the last level was won.
int record_win(const Catalogue& cat, SaveRecord sd, int level, double coins, int coins_total);

// ---- heroes ----
enum class Purchase { Done, AlreadyOwned, TooFewCoins, NotAvailable };

bool hero_unlocked(SaveView sd, int hero);
int hero_level(SaveView sd, int hero);
// The price of the next level up from `level`; 0 when at the top.
int level_up_cost(int level);
bool rainbow_unlocked(SaveView sd, int hero);
bool rainbow_enabled(SaveView sd, int hero);
double coin_balance(SaveView sd);

// Buying spends coins from the balance and saves nothing itself.
Purchase buy_hero(SaveRecord sd, int hero);
Purchase level_up(SaveRecord sd, int hero);
Purchase unlock_rainbow(SaveRecord sd, int hero);
void set_rainbow(SaveRecord sd, int hero, bool on);
void grant_coins(SaveRecord sd, double coins);
// The free coins are taken once a calendar day (`today`: days since 1970).
bool free_coins_taken(SaveView sd, long today);
void take_free_coins(SaveRecord sd, long today);

// The hero's record with the player's changes laid over the defaults.
HeroRecord hero_with_custom(SaveView sd, int hero);
// One customised word: "adjective", "noun" or "verb".
void set_hero_word(SaveRecord sd, int hero, const std::string& field, const std::string& value);
void set_hero_color(SaveRecord sd, int hero, double r, double g, double b);
// Back to the hero's own words, colour and trail switch (what was bought stays).
void restore_defaults(SaveRecord sd, int hero);

int chosen_hero(SaveView sd);  // a hero that is unlocked
void choose_hero(SaveRecord sd, int hero);

}  // namespace menu_rules
}  // namespace wb
