#include "layout/level_shapes.h"

#include <algorithm>

#include "engine/physics_bounds.h"
#include "layout/coins_held.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"

namespace wb {

int ring_coin_shapes(const layout::LayoutFile& file) {
  int most = 1;
  for (const auto& layer : file.layers)
    for (const auto& o : layer.objects)
      if (o.cls == class_name::Coin && o.physics.isEnabled) most = std::max(most, static_cast<int>(o.physics.shapes.size()));
  return most;
}

long level_shapes_of(const layout::ObjectRecord& o, bool repeated, int ring_coin) {
  const long own = o.physics.isEnabled ? static_cast<long>(o.physics.shapes.size()) : 0;
  // A cage's placeholder gives up its body for the game's one of one shape.
  if (o.cls == class_name::Hero && o.name != "Hero") return std::max(own, 1L);
  if (o.cls != class_name::CoinGenerator) return own;
  // The ring is made once its layer tiles, so each coin comes with its
  // copies: as many a side as the world ever gives.
  const long copies = repeated ? 2 * kMaxTileCopies + 1 : 1;
  return own + static_cast<long>(coins_of(o)) * ring_coin * copies;
}

}  // namespace wb
