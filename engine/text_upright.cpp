#include "engine/text_upright.h"

namespace wb {

Affine read_upright(const Affine& m, Point centre) {
  const double sx = m.a < 0 ? -1 : 1, sy = m.d < 0 ? -1 : 1;
  if (sx > 0 && sy > 0) return m;
  // m after a mirror about the centre: p -> centre + (sx, sy) * (p - centre).
  Affine flip;
  flip.a = sx;
  flip.d = sy;
  flip.tx = centre.x * (1 - sx);
  flip.ty = centre.y * (1 - sy);
  return m * flip;
}

}  // namespace wb
