// Engine settings for tests that play the shipped levels/ and images/.
#pragma once

#include "engine/engine.h"

namespace wb {

inline EngineOptions source_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;  // the shipped levels/ and images/
  return o;
}

}  // namespace wb
