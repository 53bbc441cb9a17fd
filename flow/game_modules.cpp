// Which modules the game plugs into the flow's slots. A slot stays empty
// until its module exists; the flow skips empty slots.
#include "flow/game.h"

namespace wb {

void install_default_modules(Game& game) {
  (void)game;
}

}  // namespace wb
