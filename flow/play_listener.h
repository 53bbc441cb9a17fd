// Who follows a run from outside the flow: the screens' flow shows the
// result of a level, tests count what happened. The flow's callbacks
// (Game::game_win ...) do the flow's own part first, then tell every
// listener, in the order they were added; a win or a death called while a
// frame runs is told, and its score recorded, once that frame has run.
#pragma once

#include "engine/display.h"

namespace wb {

class PlayListener {
 public:
  virtual ~PlayListener() = default;
  virtual void game_start() {}
  virtual void game_win() {}
  virtual void game_die() {}
  virtual void game_on_boss_victory() {}
  virtual void delayed_delete(const DisplayRef& obj) { (void)obj; }
};

}  // namespace wb
