// A point on the stage or the screen, in pixels: the display list places
// by it, and the rasteriser, which knows nothing of the display list,
// takes its corners as it.
#pragma once

namespace wb {

struct Point {
  double x = 0, y = 0;
};

}  // namespace wb
