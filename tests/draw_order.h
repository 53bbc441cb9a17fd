// Where objects fall in the order the stage draws them (a group's children
// after it, in order), for tests of what shows over what.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/display.h"

namespace wb {

// The place of `target` in the draw order from `from`, or nothing when it is
// not in that tree.
inline std::optional<std::size_t> draw_place(const DisplayObject& from, const DisplayObject* target) {
  std::size_t n = 0;
  auto walk = [&](auto&& self, const DisplayObject& o) -> bool {
    if (&o == target) return true;
    ++n;
    for (const auto& c : o.children())
      if (c && self(self, *c)) return true;
    return false;
  };
  if (!target || !walk(walk, from)) return std::nullopt;
  return n;
}

}  // namespace wb
