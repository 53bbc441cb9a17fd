// What the processor itself says of its lanes, asked apart from the code
// under test: a test of a wide path runs wherever the processor has them,
// whatever the rasteriser's own choice says.
#pragma once

namespace wb::test {

inline bool processor_has_avx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace wb::test
