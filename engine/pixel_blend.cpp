#include "engine/pixel_blend.h"

#include <algorithm>

#include "engine/pixel_blend_lanes.h"

namespace wb {

namespace {

#if defined(__SSE2__)
// Four at a time from i on; returns where it stopped.
int over_each4(std::uint32_t* d, const std::uint32_t* s, int i, int n) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    // Wholly opaque four are written as they are; wholly see-through ones change nothing.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque)) == 0xFFFF) {
      _mm_storeu_si128(dp, sv);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
    _mm_storeu_si128(dp, over4(sv, _mm_loadu_si128(dp)));
  }
  return i;
}

// Every pixel from i on becomes add + d * keep / 256; returns where it stopped.
int add_scaled_all4(std::uint32_t* d, std::uint32_t add, std::uint32_t keep, int i, int n) {
  const __m128i av = _mm_set1_epi32(static_cast<int>(add)), kv = _mm_set1_epi16(static_cast<short>(keep));
  for (; i + 4 <= n; i += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(dp, add_scaled4(av, _mm_loadu_si128(dp), kv, kv));
  }
  return i;
}
#endif

#if defined(WB_BLEND_AVX2)
// over8() to the bit in fewer steps: each pixel's alpha spread across its
// channels by one shuffle, and s added to what is kept of d after packing,
// with the same saturation the pack gives their sum.
__attribute__((target("avx2"))) inline __m256i over8_spread(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  constexpr char z = -128;  // a shuffle's zero byte
  const __m256i lo = _mm256_setr_epi8(3, z, 3, z, 3, z, 3, z, 7, z, 7, z, 7, z, 7, z, 3, z, 3, z, 3, z, 3, z, 7, z, 7,
                                      z, 7, z, 7, z);
  const __m256i hi = _mm256_setr_epi8(11, z, 11, z, 11, z, 11, z, 15, z, 15, z, 15, z, 15, z, 11, z, 11, z, 11, z,
                                      11, z, 15, z, 15, z, 15, z, 15, z);
  const __m256i keep_lo = _mm256_sub_epi16(full, _mm256_shuffle_epi8(s, lo));
  const __m256i keep_hi = _mm256_sub_epi16(full, _mm256_shuffle_epi8(s, hi));
  // Each channel of d widened as its value times 256: the high half of its
  // product with the keep is d * keep / 256, rounded down, with no shift.
  const __m256i r_lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, d), keep_lo);
  const __m256i r_hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, d), keep_hi);
  return _mm256_adds_epu8(_mm256_packus_epi16(r_lo, r_hi), s);
}

// All n (eight or more), eight at a time, the last few through a mask: a
// short row (a particle's, a picture's edge) costs one step more, not a
// pixel's sums each. (Fewer than eight go four and one at a time, as
// where there are no 256-bit lanes.) Eight wholly opaque or wholly clear
// are told by one test each.
__attribute__((target("avx2"))) void over_each8(std::uint32_t* d, const std::uint32_t* s, int n) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    if (_mm256_testc_si256(sv, opaque)) {  // every alpha bit set
      _mm256_storeu_si256(dp, sv);
      continue;
    }
    if (_mm256_testz_si256(sv, sv)) continue;
    _mm256_storeu_si256(dp, over8_spread(sv, _mm256_loadu_si256(dp)));
  }
  if (i < n) {
    const __m256i mask = first_lanes(n - i);
    int* dp = reinterpret_cast<int*>(d + i);
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
    _mm256_maskstore_epi32(dp, mask, over8_spread(sv, _mm256_maskload_epi32(dp, mask)));
  }
}

__attribute__((target("avx2"))) void add_scaled_all8(std::uint32_t* d, std::uint32_t add, std::uint32_t keep, int n) {
  const __m256i av = _mm256_set1_epi32(static_cast<int>(add)), kv = _mm256_set1_epi16(static_cast<short>(keep));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(dp, add_scaled8(av, _mm256_loadu_si256(dp), kv, kv));
  }
  if (i < n) {
    const __m256i mask = first_lanes(n - i);
    int* dp = reinterpret_cast<int*>(d + i);
    _mm256_maskstore_epi32(dp, mask, add_scaled8(av, _mm256_maskload_epi32(dp, mask), kv, kv));
  }
}
#endif

// Every d[i] becomes add + d[i] * keep / 256, per channel.
void add_scaled_all(std::uint32_t* d, std::uint32_t add, std::uint32_t keep, int n) {
  constexpr std::uint32_t kLow = 0x00FF00FFu;
  int i = 0;
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && blend_has_avx2()) return add_scaled_all8(d, add, keep, n);
#endif
#if defined(__SSE2__)
  i = add_scaled_all4(d, add, keep, i, n);
#endif
  for (; i < n; ++i) d[i] = add + (((d[i] & kLow) * keep >> 8 & kLow) | ((d[i] >> 8 & kLow) * keep & ~kLow));
}

}  // namespace

#if defined(WB_BLEND_AVX2)
bool blend_has_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}
#endif

void over_each(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && blend_has_avx2()) return over_each8(d, s, n);
#endif
#if defined(__SSE2__)
  i = over_each4(d, s, i, n);
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = over(s[i], d[i]);
}

void over_all(std::uint32_t* d, std::uint32_t s, int n) {
  if (s == 0 || n <= 0) return;
  add_scaled_all(d, s, 256 - (s >> 24), n);
}

void blend_straight_all(std::uint32_t* d, std::uint32_t s, int n) {
  const std::uint32_t a = s >> 24;
  if (a == 0 || n <= 0) return;
  if (a == 255) {
    std::fill(d, d + n, s);
    return;
  }
  // Each channel's share of s, and of d the 255 - a / 256 SDL keeps.
  constexpr std::uint32_t kLow = 0x00FF00FFu;
  const std::uint32_t f = s | 0xFF000000u;
  add_scaled_all(d, ((f & kLow) * a >> 8 & kLow) | ((f >> 8 & kLow) * a & ~kLow), 255 - a, n);
}

}  // namespace wb
