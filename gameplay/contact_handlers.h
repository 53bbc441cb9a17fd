// The handlers the hero's contact rules call on an object that answers a
// contact itself (a boss and its parts): typed members of the object's data,
// set by the boss and cleared when a phase no longer wants them.
#pragma once

#include <functional>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/object_data.h"

namespace wb {

// Called with the object (on_knockback: with the part that was knocked).
using AvatarObjectFn = std::function<void(const DisplayRef&)>;
// false lets the shot pass.
using StarCastleHitFn = std::function<bool(const DisplayRef& ring, Event& contact)>;

struct ContactHandlers : ObjectData {
  AvatarObjectFn stomp_cb;         // stomped from the side its "stomp" names
  AvatarObjectFn on_laser_hit;     // a laser shot took one of its hp
  AvatarObjectFn on_laser_killed;  // a laser shot took its last hp
  AvatarObjectFn on_knockback;     // the supersized hero knocked off one of its parts
  StarCastleHitFn on_star_castle_hit;
};

// The object's handlers, null when it has none.
inline ContactHandlers* contact_handlers(const DisplayObject& o) { return o.data.find<ContactHandlers>(); }
// The object's handlers, made on first use.
inline ContactHandlers& contact_handlers_of(DisplayObject& o) { return o.data.get<ContactHandlers>(); }

}  // namespace wb
