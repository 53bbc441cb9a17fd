#include "flow/systems.h"

#include "flow/game.h"

namespace wb {

void EffectsSystem::frame(double dt) {
  // The dust and the bubbles stream by with the level's speed, so they too
  // wait for the run.
  const bool waiting = game_.waiting_for_first_tap();
  if (!waiting) dustfield_doframe(dt);
  if (game_.session->myLevel) effect_bubble_move_camera(waiting ? 0.0 : game_.session->myLevel->fields.number("level_speed"));
  if (game_.session->Avatar) effect_rainbow_move_camera(game_.session->Avatar->x);
}

}  // namespace wb
