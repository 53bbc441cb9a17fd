#include "engine/raster/pixel_blend.h"

#include <algorithm>

#include "engine/raster/pixel_blend_lanes.h"
#include "engine/raster/lanes.h"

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
  if (n >= 8 && has_wide_lanes()) return add_scaled_all8(d, add, keep, n);
#endif
#if defined(__SSE2__)
  i = add_scaled_all4(d, add, keep, i, n);
#endif
  for (; i < n; ++i) d[i] = add + (((d[i] & kLow) * keep >> 8 & kLow) | ((d[i] >> 8 & kLow) * keep & ~kLow));
}

#if defined(WB_BLEND_AVX2)
// n (eight or more) copies of c, the last eight overlapping the eight
// before where n is no multiple of eight (they write the same).
__attribute__((target("avx2"))) void fill_all8(std::uint32_t* d, std::uint32_t c, int n) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(c));
  for (int i = 0; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), v);
}
#endif

}  // namespace

void over_each(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && has_wide_lanes()) return over_each8(d, s, n);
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

void fill_all(std::uint32_t* d, std::uint32_t c, int n) {
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && has_wide_lanes()) return fill_all8(d, c, n);
#endif
  std::fill(d, d + std::max(n, 0), c);
}

void blend_straight_all(std::uint32_t* d, std::uint32_t s, int n) {
  const std::uint32_t a = s >> 24;
  if (a == 0 || n <= 0) return;
  if (a == 255) {
    fill_all(d, s, n);
    return;
  }
  // Each channel's share of s, and of d the 255 - a / 256 SDL keeps.
  constexpr std::uint32_t kLow = 0x00FF00FFu;
  const std::uint32_t f = s | 0xFF000000u;
  add_scaled_all(d, ((f & kLow) * a >> 8 & kLow) | ((f >> 8 & kLow) * a & ~kLow), 255 - a, n);
}

}  // namespace wb
