// Which modules the game plugs into the flow's slots. A slot stays empty
// until its module exists; the flow skips empty slots.
#include "flow/game.h"
#include "gameplay/effects.h"
#include "gameplay/hud.h"

namespace wb {

void install_default_modules(Game& game) {
  effects_install(game);
  hud_install(game);
}

}  // namespace wb
