// The one way a number from outside (a layout property, a save value) becomes
// an int: a plain cast of a value beyond int's range, or of NaN, is undefined.
#pragma once

#include <cmath>
#include <optional>

namespace wb {

// `v` truncated toward zero and clamped to lo...hi; nothing for NaN.
inline std::optional<int> checked_int(double v, int lo, int hi) {
  if (std::isnan(v)) return std::nullopt;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// The same, with `if_nan` standing for NaN.
inline int checked_int(double v, int lo, int hi, int if_nan) { return checked_int(v, lo, hi).value_or(if_nan); }

}  // namespace wb
