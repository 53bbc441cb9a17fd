#include "engine/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wb {

#if defined(__SSE2__)
namespace {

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

}  // namespace
#endif

void over_each(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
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
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = over(s[i], d[i]);
}

void over_all(std::uint32_t* d, std::uint32_t s, int n) {
  if (s == 0 || n <= 0) return;
  int i = 0;
#if defined(__SSE2__)
  const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
  for (; i + 4 <= n; i += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(dp, over4(sv, _mm_loadu_si128(dp)));
  }
#endif
  for (; i < n; ++i) d[i] = over(s, d[i]);
}

}  // namespace wb
