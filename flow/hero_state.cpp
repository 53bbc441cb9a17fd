/*
 * Maps each hero state to fixed text.
 */
#include "flow/hero_state.h"

namespace wb {

const char* to_string(HeroState s) {
  switch (s) {
    case HeroState::None: return "none";
    case HeroState::Ready: return "ready";
    case HeroState::Normal: return "normal";
    case HeroState::Victory: return "victory";
    case HeroState::Dead: return "dead";
  }
  // Reached only by a value outside the enumerators, which no case catches.
  return "none";
}

}  // namespace wb
