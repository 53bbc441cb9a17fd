/*
 * Translates between the class words that layouts use and the ObjectClass number, and stores both
 * on a display object. Parsing goes through to_string, so the switch there is the one table of
 * spellings for both directions.
 */
#include "layout/object_class.h"

#include <string>

#include "layout/level_contract.h"

namespace wb {

namespace {

// Other is left out because it has no word of its own. A new class must be added here as well as
// to the switch, or its word would parse as Other.
constexpr ObjectClass kClasses[] = {ObjectClass::Hero,    ObjectClass::Coin,    ObjectClass::CoinGenerator,
                                    ObjectClass::NPC,     ObjectClass::Binder,  ObjectClass::Trigger,
                                    ObjectClass::Ceiling, ObjectClass::Floor,   ObjectClass::Powerup,
                                    ObjectClass::Ball,    ObjectClass::StarCastle, ObjectClass::Button};

}  // namespace

const char* to_string(ObjectClass c) {
  switch (c) {
    case ObjectClass::Hero: return class_name::Hero;
    case ObjectClass::Coin: return class_name::Coin;
    case ObjectClass::CoinGenerator: return class_name::CoinGenerator;
    case ObjectClass::NPC: return class_name::NPC;
    case ObjectClass::Binder: return class_name::binder;
    case ObjectClass::Trigger: return class_name::Trigger;
    case ObjectClass::Ceiling: return class_name::ceiling;
    case ObjectClass::Floor: return class_name::floor;
    case ObjectClass::Powerup: return class_name::powerup;
    case ObjectClass::Ball: return class_name::ball;
    case ObjectClass::StarCastle: return class_name::star_castle;
    case ObjectClass::Button: return class_name::button;
    case ObjectClass::Other: break;
  }
  return "";
}

ObjectClass parse_object_class(std::string_view word) {
  for (ObjectClass c : kClasses)
    if (word == to_string(c)) return c;
  return ObjectClass::Other;
}

// An unknown word is kept as written, with Other as its number: "key" stays "key".
void set_object_class(DisplayObject& o, std::string_view word) {
  o.cls = std::string(word);
  o.class_id = static_cast<std::uint8_t>(parse_object_class(word));
}

// Here the word comes from the number, so passing Other clears it to "".
void set_object_class(DisplayObject& o, ObjectClass c) {
  o.cls = to_string(c);
  o.class_id = static_cast<std::uint8_t>(c);
}

}  // namespace wb
