/*
 * Gives a level's result as a string literal, never to be freed.
 */
#include "flow/level_result.h"

namespace wb {

const char* to_string(LevelResult r) {
  switch (r) {
    case LevelResult::None: return "";
    case LevelResult::Win: return "win";
    case LevelResult::Die: return "die";
  }
  // Only values outside the enum get here.
  return "";
}

}  // namespace wb
