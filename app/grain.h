// Whole grain counts for the search's merge keys, many a path each frame: a
// product by the grain's reciprocal instead of a division, to the same count.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <utility>

namespace wb {

// floor(v) as a whole number, without a call to the library's floor.
// Exact for |v| < 2^62; beyond that (and for a NaN, which counts as 0) it is
// held at +-2^62, since converting a double out of long long's range is
// undefined.
inline long long floor_whole(double v) {
  constexpr double kBound = 4611686018427387904.0;  // 2^62
  if (!(v > -kBound)) return v != v ? 0 : -(1LL << 62);
  if (!(v < kBound)) return 1LL << 62;
  const auto i = static_cast<long long>(v);
  return v < static_cast<double>(i) ? i - 1 : i;
}

// A grain's width and its reciprocal.
struct Grain {
  double width, inverse;
  explicit Grain(double w) : width(w), inverse(1 / w) {}
  // floor_whole(v / width), to the bit. The product and the quotient lie
  // within a few parts in 2^53 of each other, so unless the product comes
  // within a hair of a whole number (or is huge, or not a number) both floor
  // to the same, and the division is taken only then.
  [[gnu::always_inline]] long long of(double v) const {
    // Lifted above nought by 2^20, the product floors by truncation, and
    // the lift rounds it by at most 2^-33, well inside the hair. The
    // truncation is the processor's own, which gives a value far out of
    // range (or a NaN) as -2^63: so one test of the whole part tells a
    // product within 2^20 of nought, where the hair holds, from all else.
    const double lifted = v * inverse + kLift;
    const long long i = _mm_cvttsd_si64(_mm_set_sd(lifted));
    const double frac = lifted - static_cast<double>(i);
    if (static_cast<unsigned long long>(i) < 2 * static_cast<unsigned long long>(kLift) && frac > 1e-9 &&
        frac < 1 - 1e-9) [[likely]]
      return i - static_cast<long long>(kLift);
    return floor_whole(v / width);
  }

  // of(a) and of(b), the two products side by side. A lifted product below
  // 2^21 fits a 32-bit lane; one not lifted above nought leaves a fraction
  // of nought or less, and one far out (or a NaN) truncates to -2^31 and
  // leaves a fraction far above one: so the same tests as of() pick the
  // same counts, and either lane failing them sends both to of().
  [[gnu::always_inline]] std::pair<long long, long long> of_pair(double a, double b) const {
    const __m128d lifted = _mm_add_pd(_mm_mul_pd(_mm_set_pd(b, a), _mm_set1_pd(inverse)), _mm_set1_pd(kLift));
    const __m128i whole = _mm_cvttpd_epi32(lifted);
    const __m128d frac = _mm_sub_pd(lifted, _mm_cvtepi32_pd(whole));
    const __m128d fine = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(frac, _mm_set1_pd(1e-9)), _mm_cmplt_pd(frac, _mm_set1_pd(1 - 1e-9))),
                                    _mm_cmplt_pd(lifted, _mm_set1_pd(2 * kLift)));
    if (_mm_movemask_pd(fine) == 3) [[likely]] {
      const auto both = static_cast<unsigned long long>(_mm_cvtsi128_si64(whole));
      return {static_cast<long long>(both & 0xffffffffULL) - static_cast<long long>(kLift),
              static_cast<long long>(both >> 32) - static_cast<long long>(kLift)};
    }
    return {of(a), of(b)};
  }

 private:
  static constexpr double kLift = 1048576;  // 2^20
};

// A grain's counts of the values last met, for values that come again and
// again (the speeds of a search's paths: a flap gives every path that takes
// it the same one): a value is known by its bits, so a count kept is the
// count of that very value.
class GrainMemo {
 public:
  explicit GrainMemo(double w) : grain_(w) {}
  [[gnu::always_inline]] long long of(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const std::size_t i = (bits * 0x9e3779b97f4a7c15ULL) >> 54;
    if (bits_[i] != bits) [[unlikely]] {
      bits_[i] = bits;
      counts_[i] = grain_.of(v);
    }
    return counts_[i];
  }

 private:
  // A slot's value and its count in two lists, not side by side: each list's
  // entries are a word wide, so a slot is found by its number alone.
  std::uint64_t bits_[1024] = {};  // +0, whose count is 0
  long long counts_[1024] = {};
  Grain grain_;
};

}  // namespace wb
