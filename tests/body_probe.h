// A small round sensor dropped into a level's bodies: the names of what it
// meets show where bodies stand and which filters they answer.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/display.h"
#include "engine/physics.h"
#include "layout/level_contract.h"

namespace wb {

class Engine;

// The names met by a probe of that filter at (x, y) in `parent`'s place
// (the world's reference when null), after two steps; the probe is gone after.
std::set<std::string> probe_meets(Engine& engine, PhysicsWorld& world, double x, double y,
                                  std::uint16_t category = category_hero, std::uint16_t mask = 0xffff,
                                  DisplayRef parent = nullptr);

}  // namespace wb
