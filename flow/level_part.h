// What a system of play keeps for one level (the hero's run, the HUD's
// bindings, the running effects, the NPCs' views): made when the level
// starts, owned by the level's session and destroyed with it, so nothing of
// it outlives the level. The module that made a part reaches it through its
// own header; the flow knows only this base.
#pragma once

#include <memory>

namespace wb {

class LevelPart {
 public:
  virtual ~LevelPart() = default;
};

// One part for each system of play, filled by its start.
struct LevelParts {
  std::unique_ptr<LevelPart> hero, npc, hud, effects;
};

}  // namespace wb
