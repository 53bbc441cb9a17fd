// The classes the game gives rules to, parsed once when an object is made:
// the contact rules, the NPC registration and the autopilot switch on the
// number. The layout's own word stays on the object (`cls`) as it was written.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/display.h"

namespace wb {

enum class ObjectClass : std::uint8_t {
  Other,  // any class the game has no rules for ("", "key", "level", "dark" ...)
  Hero,
  Coin,
  CoinGenerator,
  NPC,
  Binder,
  Trigger,
  Ceiling,
  Floor,
  Powerup,
  Ball,
  StarCastle,
  Button,
};

// The layout's word for the class ("star castle" ...); "" for Other.
const char* to_string(ObjectClass c);
// The class a layout's word names, exactly as spelt; Other for any other word,
// since layouts may carry classes of their own.
ObjectClass parse_object_class(std::string_view word);

inline ObjectClass object_class(const DisplayObject& o) { return static_cast<ObjectClass>(o.class_id); }
// Sets both the word and the parsed class, so the two never disagree.
void set_object_class(DisplayObject& o, std::string_view word);
void set_object_class(DisplayObject& o, ObjectClass c);

}  // namespace wb
