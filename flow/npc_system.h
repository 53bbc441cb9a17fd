// The NPC runtime as the game runs it: a system of the frame in the NPC slot.
#pragma once

#include <memory>

#include "flow/systems.h"

namespace wb {

class Game;

// The runtime of flow/npc.h for this game, to go into `Game::systems.npc`.
std::shared_ptr<NpcSystem> make_npc_system(Game& game);

}  // namespace wb
