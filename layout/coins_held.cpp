#include "layout/coins_held.h"

#include <cmath>

#include "engine/checked_int.h"
#include "engine/value.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"

namespace wb {

int coins_of(const layout::ObjectRecord& o) {
  const bool coin = o.cls == class_name::Coin && o.physics.isEnabled;
  if (!coin && o.cls != class_name::CoinGenerator) return 0;
  // The fields as building the object sets them, so the numbers read as the game reads them.
  PropStore fields;
  for (const auto& [key, val] : o.custom) fields.set(key, val);
  if (coin) {
    const auto many = fields.number_opt("coins");
    return many ? checked_int(*many, 0, layout::kMaxCount, 0) : 1;
  }
  return checked_int(std::round(fields.number_opt("num_coins").value_or(0)), 0, layout::kMaxCount, 0);
}

int coins_held(const layout::LayoutFile& file) {
  long total = 0;
  for (const auto& layer : file.layers)
    for (const auto& o : layer.objects) total += coins_of(o);
  return checked_int(double(total), 0, 1 << 30, 0);
}

}  // namespace wb
