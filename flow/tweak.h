// The tuning table. Placeholder until the full table lands: only what the
// flow's level set-up reads.
#pragma once

namespace wb {

struct Tweak {
  struct Avatar {
    double restrict_x_pct = 0.25;
  } avatar;
};

}  // namespace wb
