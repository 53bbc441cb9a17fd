// Dressing a placeholder: the layouts mark where a figure goes with a plain
// shape whose `sprite` names an entity (NPCs, chests and power-ups in the
// levels, riders in the story scenes, bosses on the versus cards).
#pragma once

#include <memory>

#include "engine/display.h"

namespace wb {

class Game;
class Sprite;
struct GameArt;

// Shows an animated sprite of the view's `sprite` entity in place of the
// placeholder: a child of the view, so it follows every change of its place,
// rotation, alpha and the signs of its scales; fitted into the view's box
// with its proportions kept and centred on the box whatever its anchor;
// tinted by `sprite_color` (a variant of the entity, else a named colour),
// mirrored when `flip_x` (the scenes spell it `flipx`) is "1", looping
// `anim` when given (else the entity's default). The placeholder's own paint
// is hidden, the field `sprite` then holds the figure, and a "save_point"
// figure marks the view `save_point`. Null when `sprite` holds no entity name.
std::shared_ptr<Sprite> dress_placeholder(GameArt& art, const DisplayRef& view);
std::shared_ptr<Sprite> dress_placeholder(Game& g, const DisplayRef& view);

}  // namespace wb
