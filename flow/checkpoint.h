// Continuing a level from a checkpoint of the same run: the level set up
// afresh, then brought to where the checkpoint was stored.
#pragma once

namespace wb {

class Game;
struct Checkpoint;

// Puts the camera (and the background with it) at the checkpoint, or just
// before the boss trigger ahead of a boss checkpoint; what lay behind the
// hero then (coins, chests, power-ups, cages) stays taken: hidden with its
// body out of play, and as many of its caged heroes as had been freed fly
// in the line again; the score and the coins are the checkpoint's. The
// save point is marked as met, and the checkpoint stays the run's.
void continue_from_checkpoint(Game& game, const Checkpoint& checkpoint);

}  // namespace wb
