/*
 * Holds a constant table of projectile records, built on first use, and looks them up by kind.
 */
#include "flow/bullets.h"

namespace wb {

const std::map<std::string, BulletRecord, std::less<>>& Bullet_types() {
  // Values follow BulletRecord's field order: "laser" lasts 1500 ms at 600 units a second.
  static const std::map<std::string, BulletRecord, std::less<>> kinds = {
      {"fireball_gravity", {"fireball", 2500, 500, 0.7, 20, BodyType::Dynamic}},
      {"fireball", {"fireball", 2500, 400, 0.7, 20, BodyType::Kinematic}},
      {"boss1", {"fireball", 2500, 400, 0.7, 20, BodyType::Kinematic}},
      {"funny_monster", {"enemy_bullet", 2500, 400, 0.5, 5, BodyType::Kinematic}},
      {"laser", {"laser_bullet", 1500, 600, 0.75, 20, BodyType::Dynamic}},
  };
  return kinds;
}

const BulletRecord* bullet_type(std::string_view kind) {
  const auto& kinds = Bullet_types();
  // The map's transparent comparison finds a string_view without building a string.
  auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

}  // namespace wb
