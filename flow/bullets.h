// The kinds of projectile shooters fire: the NPC runtime, the hero's laser
// and the bosses make theirs from these records.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/physics.h"

namespace wb {

struct BulletRecord {
  std::string sprite;     // animated-sprite entity drawn for the projectile
  double duration = 0;    // ms before it is removed
  double speed = 0;       // units per second
  double scale = 1;       // sprite scale
  double radius = 0;      // circular body radius, units (not scaled)
  BodyType body_type = BodyType::Kinematic;  // Dynamic falls under gravity, Kinematic flies straight
};
// The five kinds by name: fireball_gravity, fireball, boss1, funny_monster, laser.
const std::map<std::string, BulletRecord, std::less<>>& Bullet_types();
const BulletRecord* bullet_type(std::string_view kind);

}  // namespace wb
