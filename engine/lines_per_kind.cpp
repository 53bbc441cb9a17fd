/*
 * Finds a kind's count by linear search and appends new kinds, so the summary keeps arrival order.
 */
#include "engine/lines_per_kind.h"

#include <algorithm>

namespace wb {

bool LinesPerKind::take(std::string_view kind) {
  auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == kind; });
  if (it == counts_.end()) it = counts_.insert(counts_.end(), {std::string(kind), 0});
  // Counts first, then compares: the fifth call gives true, the sixth false.
  return ++it->second <= kShown;
}

std::vector<std::string> LinesPerKind::more() {
  std::vector<std::string> out;
  for (const auto& [kind, n] : counts_)
    if (n > kShown) out.push_back(std::to_string(n - kShown) + " more " + kind + ", not listed one by one");
  counts_.clear();
  return out;
}

}  // namespace wb
