/*
 * Answers from a map and, on a miss, checks the name, finds the file, reads it and counts its
 * coins.
 */
#include "screens/level_coin_counts.h"

#include "engine/system.h"
#include "layout/coins_held.h"
#include "layout/layout_file.h"
#include "layout/module_folder.h"

namespace wb {

int LevelCoinCounts::of(const std::string& layout) {
  if (auto it = known_.find(layout); it != known_.end()) return it->second;
  int n = 0;
  if (module_name_problem(ModuleFolder::Levels, layout).empty())
    if (auto path = system_.resource_path(folder_name(ModuleFolder::Levels), layout + ".json"))
      if (auto read = layout::read_layout_path(*path, module_file(ModuleFolder::Levels, layout))) n = coins_held(*read.file);
  // Failures are stored as 0 too, so an unreadable level is tried only once.
  known_[layout] = n;
  return n;
}

}  // namespace wb
