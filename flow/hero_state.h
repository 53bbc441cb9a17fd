// The state of a hero group. The frame step, the contact rules and the touch
// handler ask for it many times a frame, so it is kept typed on the group
// (its ObjectData), not as text among its fields; the runner's JSON speaks
// it as text.
#pragma once

#include <cstdint>

#include "engine/display.h"

namespace wb {

enum class HeroState : std::uint8_t {
  None,     // not a hero in play (a caged hero, a preview), or no hero at all
  Ready,    // waits for the first tap
  Normal,   // flying
  Victory,  // past the flag
  Dead,
};

// "none", "ready", "normal", "victory", "dead".
const char* to_string(HeroState s);

struct HeroStateData : ObjectData {
  HeroState state = HeroState::None;
};

inline HeroState hero_state(const DisplayObject& hero) {
  const auto* d = hero.data.find<HeroStateData>();
  return d ? d->state : HeroState::None;
}
inline void set_hero_state(DisplayObject& hero, HeroState s) { hero.data.get<HeroStateData>().state = s; }

}  // namespace wb
