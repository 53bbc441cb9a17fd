// The vocabulary that every playable level shares with the code that plays
// it: collision categories, the layer set, the classes, and readers for the
// custom properties that layouts write as strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

class DisplayObject;
class Layout;

// Category bits every body of a level carries. Two fixtures meet only when
// each one's category lies in the other's mask.
enum CollisionCategory : std::uint16_t {
  category_none = 0,
  category_hero = 1,    // the hero's solid fixture, its shots, the start object
  category_hazard = 2,  // obstacles, enemies, bosses, some triggers
  category_pickup = 4,  // coins, chests, power-ups, caged heroes, save points
  category_sensor = 8,  // pick-up ring, magnet, ceilings, floors, most triggers
};

namespace mask {
constexpr std::uint16_t hero = category_hazard | category_pickup | category_sensor;  // 14
constexpr std::uint16_t hero_invincible = category_sensor;                           // 8
constexpr std::uint16_t start_object = category_hazard | category_pickup;            // 6
constexpr std::uint16_t pickup_ring = category_pickup;                               // 4
constexpr std::uint16_t coin = category_hero | category_sensor;                      // 9
constexpr std::uint16_t ball = category_hero | category_hazard | category_sensor;    // 11
}  // namespace mask

constexpr bool fixtures_meet(std::uint16_t cat_a, std::uint16_t mask_a, std::uint16_t cat_b, std::uint16_t mask_b) {
  return (cat_a & mask_b) != 0 && (cat_b & mask_a) != 0;
}

namespace layer_name {
inline constexpr const char* Triggers = "Triggers";
inline constexpr const char* NPCs = "NPCs";
inline constexpr const char* Player = "Player";
inline constexpr const char* Save = "Save";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* Powerups = "Powerups";
inline constexpr const char* Walls = "Walls";
inline constexpr const char* Trail = "Trail";
inline constexpr const char* fg = "fg";
inline constexpr const char* Boundries = "Boundries";  // spelled as the levels spell it
inline constexpr const char* darkness = "darkness";
inline constexpr const char* Flag = "Flag";
inline constexpr const char* Boss = "Boss";
inline constexpr const char* distant_boss = "distant_boss";
}  // namespace layer_name

struct LayerSpec {
  const char* name;
  double speed_x, speed_y;
  bool repeated;
};

// The standard layers of a playable level, back first.
inline constexpr std::array<LayerSpec, 10> kPlayableLayers{{
    {layer_name::Triggers, 1, 0, false},
    {layer_name::NPCs, 1, 1, false},
    {layer_name::Player, 1, 1, false},
    {layer_name::Save, 1, 1, false},
    {layer_name::Coins, 1, 1, false},
    {layer_name::Powerups, 1, 1, false},
    {layer_name::Walls, 1, 1, false},
    {layer_name::Trail, 1, 0, false},
    {layer_name::fg, 1.5, 1.5, true},
    {layer_name::Boundries, 2, 1, true},
}};

namespace class_name {
inline constexpr const char* Hero = "Hero";
inline constexpr const char* Coin = "Coin";
inline constexpr const char* CoinGenerator = "CoinGenerator";
inline constexpr const char* NPC = "NPC";
inline constexpr const char* binder = "binder";
inline constexpr const char* Trigger = "Trigger";
inline constexpr const char* ceiling = "ceiling";
inline constexpr const char* floor = "floor";
inline constexpr const char* powerup = "powerup";
inline constexpr const char* ball = "ball";
inline constexpr const char* star_castle = "star castle";
inline constexpr const char* button = "button";
}  // namespace class_name

// ---- custom property readers ----
// Layouts write every value as a string; scripts may later store numbers in
// the same fields. Flags ("1", "true") count by presence.
bool prop_flag(const DisplayObject& o, std::string_view key);
std::optional<double> prop_number(const DisplayObject& o, std::string_view key);
double prop_number(const DisplayObject& o, std::string_view key, double fallback);
std::string prop_string(const DisplayObject& o, std::string_view key);

// A Trigger's properties.
struct TriggerProps {
  bool level_win = false;
  std::optional<double> level_speed, level_speed_time;  // they come together
  std::optional<int> boss_battle;
};
TriggerProps read_trigger(const DisplayObject& o);

// A CoinGenerator: a ring of num_coins coins of that radius turning at speed.
struct CoinGeneratorProps {
  int num_coins = 0;
  double radius = 0;
  double speed = 0;
};
CoinGeneratorProps read_coin_generator(const DisplayObject& o);

// Level properties of a playable level.
struct LevelProps {
  std::optional<double> star1, star2, star3;
  std::string background;
  bool darkness = false, laser = false, atari = false, gravity_reverse = false;
  std::optional<double> restrict_x_pct, default_level_speed;
  std::string reverse_level;
};
LevelProps read_level_props(const Layout& level);

}  // namespace wb
