// What every benchmark times with: this thread's CPU time (a loaded machine's
// waits are not counted) and the median of a set of samples.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace wb::bench {

inline double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace wb::bench
