// What the autopilot reads of a body's own fields (and of the one or two
// objects they name) to plan around it: read once and kept until one of those
// stores is written, so a frame asks nothing of the bodies that stayed as
// they were. The fields stay strings on the object; these are what the
// planner makes of them.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/display.h"
#include "gameplay/ai.h"
#include "gameplay/avatar.h"

namespace wb {

struct BodyFacts {
  // Which behaviour moves it (its "ai" field), as far as the planner tells them apart.
  enum class Ai : std::uint8_t { None, Other, Follow, Pong, Flap, Bind };
  Ai ai = Ai::None;
  bool boss = false;        // a boss's behaviour ("boss..."): stomping it is worth more
  bool hovers = false;      // ai_hovers: on its own wave
  bool dying = false;
  bool follow_no_rotate = false;
  bool flap_to_binder = false;
  // The NPC runtime's own steady speed (speed_x or speed_y) and no behaviour.
  bool steady = false;
  bool stomp_above = true;  // "stomp" is not "below"
  // What touching it does to the hero in its plain size and supersized.
  ContactHarm harm = ContactHarm::Harmless, harm_big = ContactHarm::Harmless;
  double follow_speed = 0;
  double coins = 1;         // what a coin is worth to take (1 to 20)
  double grow = 0;          // a power-up's grow_duration, not below 0
  std::optional<double> grow_duration;  // as written
  bool awarded = false;     // a power-up already taken
  // The serpent's head its body belongs to, and a bound body's binder,
  // whose fields some of the facts come from (null: none).
  const DisplayObject* head = nullptr;
  const DisplayObject* binder = nullptr;
  bool binder_hovers = false;
  // The wave it rides, its own or its binder's, where it or the binder hovers.
  std::optional<HoverWave> wave;
};

// Reads them all from the fields as they are now (what touching the body
// does is the session's contact rule, which reads the body alone).
BodyFacts read_body_facts(PlaySession& s, const DisplayObject& obj);

// A body's facts, read again only when its fields, its class, or the
// fields of the objects they name have been written since.
class BodyFactsCache {
 public:
  const BodyFacts& get(PlaySession& s, const DisplayObject& obj);

 private:
  bool current(const DisplayObject& obj) const;
  BodyFacts facts_;
  bool read_ = false;
  std::uint8_t class_id_ = 0;
  std::uint64_t version_ = 0, head_version_ = 0, binder_version_ = 0;
};

}  // namespace wb
