/*
 * Gives tweens access by name to one typed member and an open property store.
 */
#include "flow/globals.h"

namespace wb {

double AvatarGlobals::get_number(std::string_view key) const {
  if (key == "restrict_x_pct") return restrict_x_pct;
  return fields.number(key);
}

void AvatarGlobals::set_number(std::string_view key, double v) {
  // Goes to the member, not to fields, so direct readers see the tweened value.
  if (key == "restrict_x_pct")
    restrict_x_pct = v;
  else
    fields.set(key, v);
}

}  // namespace wb
