/*
 * Caches one AVX2 query; other builds answer false.
 */
#include "engine/raster/lanes.h"

namespace wb {

bool has_wide_lanes() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool yes = [] {
    // Sets up what __builtin_cpu_supports reads, even during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
#else
  return false;
#endif
}

}  // namespace wb
