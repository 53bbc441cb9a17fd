// Constant game data: the twenty playable heroes, the adjectives offered for
// custom names, the projectile kinds, and the sprite colour maps and sizes.
// Built once, never changed at run time (the tables are immutable).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/bullets.h"
#include "flow/globals.h"  // SpriteInfo, SpriteInfoTable
#include "services/save_schema.h"  // kHeroCount

namespace wb {

struct HeroColor {
  double r = 1, g = 1, b = 1;
  bool operator==(const HeroColor&) const = default;
};

// The catalogue writes colours as bytes; a byte becomes byte/256, so 255 is
// 0.99609375 (never exactly 1).
constexpr HeroColor hero_color_from_bytes(int r, int g, int b) { return {r / 256.0, g / 256.0, b / 256.0}; }

// A flap or death effect: a burst of feathers or a particle emitter.
struct EffectRecord {
  std::string type;  // "feather" or "vfx"
  int min_effects = 0, max_effects = 0;  // feather: burst size, inclusive
  std::string name;                      // vfx: key of the emitter parameters
  // vfx: "custom" replaces that colour of the emitter with the hero's colour;
  // "" leaves the parameter file's colour.
  std::string particle_start_color, particle_finish_color;
};

// A particle emitter that rides with the hero.
struct ConstantEffectRecord {
  std::string type = "vfx";
  std::string name;
  double x = 0, y = 0;  // offset from the hero, scaled with it
  std::string particle_finish_color;
  int end_on_death = 1;
  bool active_only = false;
};

struct BubbleEffect {
  double x = 0, y = 0;  // offset the bubbles rise from
};

struct HeroRecord {
  std::string adjective, noun;
  std::string verb;  // words separated by commas, one floats up at each flap
  std::string avatar_image;
  HeroColor color;
  int cost = 0;
  bool unlocked = false, purchased = false;
  std::optional<EffectRecord> flap_effect, die_effect;
  std::vector<ConstantEffectRecord> constant_effects;  // empty: none
  std::optional<BubbleEffect> bubble_effect;
  bool rainbow_effect = false, rainbow_effect_unlocked = false;
  int level = 1;  // also the hit points at creation
  // "_a_ _n_" stands for the adjective and noun; sentences are two blanks apart.
  std::string story;
  std::string achievement;  // "" when the hero has none
};

// Heroes by number: Hero_defaults()[0] is hero 1.
const std::vector<HeroRecord>& Hero_defaults();
// kHeroCount: services/save_schema.h, which checks the save's hero numbers by it.
// The record of hero `number` (1 to 20); nullptr outside that range.
const HeroRecord* hero_record(int number);

// The words of a verb string: split at commas, empty pieces skipped,
// punctuation kept ("Hey!,Listen!" gives "Hey!" and "Listen!").
std::vector<std::string> hero_verbs(std::string_view verb);
// The story with "_a_" and "_n_" replaced by the given name.
std::string hero_story(const HeroRecord& h, std::string_view adjective, std::string_view noun);
inline std::string hero_story(const HeroRecord& h) { return hero_story(h, h.adjective, h.noun); }

struct AdjectiveRecord {
  std::string name, verb;  // lower case
};
// Twenty-six pairs in menu order; several share a verb.
const std::vector<AdjectiveRecord>& Adjectives();

// The projectile kinds (Bullet_types, bullet_type) are in flow/bullets.h.

// Colour map and size factor of every hero entity (all twenty) and of the
// enemy chicken and the feather, which share the heroes' tinting.
SpriteInfoTable make_sprite_info();

}  // namespace wb
