#include "engine/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WB_BLEND_AVX2 1
#endif

namespace wb {

namespace {

#if defined(__SSE2__)
// Four pixels of d under four of s, each channel widened to 16 bits: a
// channel times its keep (at most 255 * 256) fits, and so does the sum.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
  const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
  // Each pixel's alpha across its four channels.
  const __m128i a_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF);
  const __m128i a_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF);
  const __m128i r_lo = _mm_add_epi16(s_lo, _mm_srli_epi16(_mm_mullo_epi16(d_lo, _mm_sub_epi16(full, a_lo)), 8));
  const __m128i r_hi = _mm_add_epi16(s_hi, _mm_srli_epi16(_mm_mullo_epi16(d_hi, _mm_sub_epi16(full, a_hi)), 8));
  return _mm_packus_epi16(r_lo, r_hi);
}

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

int over_all4(std::uint32_t* d, std::uint32_t s, int i, int n) {
  const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
  for (; i + 4 <= n; i += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(dp, over4(sv, _mm_loadu_si128(dp)));
  }
  return i;
}
#endif

#if defined(WB_BLEND_AVX2)
// Eight at a time where the processor has 256-bit integer lanes: the same
// sums as over4() in each 128-bit half.
__attribute__((target("avx2"))) inline __m256i over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  const __m256i s_lo = _mm256_unpacklo_epi8(s, zero), s_hi = _mm256_unpackhi_epi8(s, zero);
  const __m256i d_lo = _mm256_unpacklo_epi8(d, zero), d_hi = _mm256_unpackhi_epi8(d, zero);
  const __m256i a_lo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_lo, 0xFF), 0xFF);
  const __m256i a_hi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_hi, 0xFF), 0xFF);
  const __m256i r_lo =
      _mm256_add_epi16(s_lo, _mm256_srli_epi16(_mm256_mullo_epi16(d_lo, _mm256_sub_epi16(full, a_lo)), 8));
  const __m256i r_hi =
      _mm256_add_epi16(s_hi, _mm256_srli_epi16(_mm256_mullo_epi16(d_hi, _mm256_sub_epi16(full, a_hi)), 8));
  return _mm256_packus_epi16(r_lo, r_hi);
}

__attribute__((target("avx2"))) int over_each8(std::uint32_t* d, const std::uint32_t* s, int n) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, opaque), opaque)) == -1) {
      _mm256_storeu_si256(dp, sv);
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sv, zero)) == -1) continue;
    _mm256_storeu_si256(dp, over8(sv, _mm256_loadu_si256(dp)));
  }
  return i;
}

__attribute__((target("avx2"))) int over_all8(std::uint32_t* d, std::uint32_t s, int n) {
  const __m256i sv = _mm256_set1_epi32(static_cast<int>(s));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(dp, over8(sv, _mm256_loadu_si256(dp)));
  }
  return i;
}

bool has_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}
#endif

}  // namespace

void over_each(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && has_avx2()) i = over_each8(d, s, n);
#endif
#if defined(__SSE2__)
  i = over_each4(d, s, i, n);
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = over(s[i], d[i]);
}

void over_all(std::uint32_t* d, std::uint32_t s, int n) {
  if (s == 0 || n <= 0) return;
  int i = 0;
#if defined(WB_BLEND_AVX2)
  if (n >= 8 && has_avx2()) i = over_all8(d, s, n);
#endif
#if defined(__SSE2__)
  i = over_all4(d, s, i, n);
#endif
  for (; i < n; ++i) d[i] = over(s, d[i]);
}

}  // namespace wb
