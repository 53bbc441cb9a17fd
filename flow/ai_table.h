// The NPC behaviours by name, which the NPC runtime (flow/npc.h) runs a
// view's `ai` by. It lasts as long as the game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display.h"

namespace wb {

struct PlaySession;

// A behaviour: one per-frame step on one view of the level being played.
using AiFn = std::function<void(PlaySession&, const DisplayRef&)>;

// What a behaviour converted from a view's fields, to run its frames with.
struct AiParams {
  virtual ~AiParams() = default;
};

// A behaviour that converts its parameters once: `read` makes them from the
// view's fields, again whenever the fields changed, and `step` runs a frame
// with them. `seen` is the fields' version they were read at, for the step's
// own writes (PropStore::set_seen); null when nobody keeps them.
struct AiKept {
  std::unique_ptr<AiParams> (*read)(const DisplayObject& view) = nullptr;
  void (*step)(PlaySession&, const DisplayRef& view, AiParams& params, std::uint64_t* seen) = nullptr;
};

// The behaviour table `ai`: behaviour name to function. The behaviours and
// the boss modules register theirs by name; a later add replaces.
class AiTable {
 public:
  struct Behaviour {
    AiFn fn;      // every behaviour has one: it reads the view's fields anew
    AiKept kept;  // set for a behaviour registered in that form
  };
  void add(std::string name, AiFn fn);
  void add(std::string name, AiKept kept);
  void remove(std::string_view name);
  const AiFn* find(std::string_view name) const;
  const Behaviour* behaviour(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  std::size_t size() const { return fns_.size(); }
  // Bumped by every add and remove, so what a view found here is looked up again.
  std::uint64_t version() const { return version_; }

 private:
  std::map<std::string, Behaviour, std::less<>> fns_;
  std::uint64_t version_ = 0;
};

}  // namespace wb
