// The blends' sums in vector lanes, shared by the files that blend runs of
// pixels: each channel widened to 16 bits becomes add + d * keep / 256,
// rounded down (a channel times a keep of at most 256 fits, and so does
// the sum). Four pixels go at a time in 128-bit lanes (every x86-64 has
// them), eight in 256-bit ones where the processor has them.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WB_BLEND_AVX2 1
#endif

namespace wb {

#if defined(__SSE2__)
// Four pixels: `keep_lo` and `keep_hi` hold the keep of the low two and
// the high two, in each channel's lane.
inline __m128i add_scaled4(__m128i add, __m128i d, __m128i keep_lo, __m128i keep_hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i r_lo =
      _mm_add_epi16(_mm_unpacklo_epi8(add, zero), _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep_lo), 8));
  const __m128i r_hi =
      _mm_add_epi16(_mm_unpackhi_epi8(add, zero), _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep_hi), 8));
  return _mm_packus_epi16(r_lo, r_hi);
}

// Premultiplied "over": four pixels of d under four of s, each keeping 256
// less the alpha of the s over it.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
  // Each pixel's alpha across its four channels.
  const __m128i a_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF);
  const __m128i a_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF);
  return add_scaled4(s, d, _mm_sub_epi16(full, a_lo), _mm_sub_epi16(full, a_hi));
}
#endif

#if defined(WB_BLEND_AVX2)
// The same eight at a time, in each 128-bit half.
__attribute__((target("avx2"))) inline __m256i add_scaled8(__m256i add, __m256i d, __m256i keep_lo,
                                                           __m256i keep_hi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i r_lo = _mm256_add_epi16(_mm256_unpacklo_epi8(add, zero),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep_lo), 8));
  const __m256i r_hi = _mm256_add_epi16(_mm256_unpackhi_epi8(add, zero),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep_hi), 8));
  return _mm256_packus_epi16(r_lo, r_hi);
}

__attribute__((target("avx2"))) inline __m256i over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  const __m256i s_lo = _mm256_unpacklo_epi8(s, zero), s_hi = _mm256_unpackhi_epi8(s, zero);
  const __m256i a_lo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_lo, 0xFF), 0xFF);
  const __m256i a_hi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_hi, 0xFF), 0xFF);
  return add_scaled8(s, d, _mm256_sub_epi16(full, a_lo), _mm256_sub_epi16(full, a_hi));
}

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

// The lanes of the first `n` (0 to 8) of eight pixels, for a run's last few.
__attribute__((target("avx2"))) inline __m256i first_lanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The first `n` (0 to 7) of the eight pixels `v` written to d: four, two
// and one at a time, as a masked store costs far more on some processors.
__attribute__((target("avx2"))) inline void store_first(std::uint32_t* d, __m256i v, int n) {
  __m128i part = _mm256_castsi256_si128(v);
  if (n & 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), part);
    part = _mm256_extracti128_si256(v, 1);
    d += 4;
  }
  if (n & 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), part);
    part = _mm_srli_si128(part, 8);
    d += 2;
  }
  if (n & 1) *d = static_cast<std::uint32_t>(_mm_cvtsi128_si32(part));
}

// Each pixel's alpha lane across its four.
__attribute__((target("avx2"))) inline __m256i alpha_across(__m256i c) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
}

// 255 in each pixel's alpha lane, nothing in its colour lanes.
__attribute__((target("avx2"))) inline __m256i alpha_lanes() {
  return _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull));
}

// The blend `r` of s over d, but d where s is wholly see-through and s
// where it is opaque.
__attribute__((target("avx2"))) inline __m256i keep_or_write(__m256i r, __m256i s, __m256i d) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), sa = _mm256_and_si256(s, opaque);
  return _mm256_blendv_epi8(_mm256_blendv_epi8(r, d, _mm256_cmpeq_epi32(sa, _mm256_setzero_si256())), s,
                            _mm256_cmpeq_epi32(sa, opaque));
}

// Half the lanes of straight8(): (s, alpha 255) * a / 256 + d * (255 - a) / 256.
__attribute__((target("avx2"))) inline __m256i straight_half(__m256i sc, __m256i dc) {
  const __m256i a = alpha_across(sc);
  const __m256i add = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_or_si256(sc, alpha_lanes()), a), 8);
  return _mm256_add_epi16(
      add, _mm256_srli_epi16(_mm256_mullo_epi16(dc, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), 8));
}

// Blended, unmodulated: blend_straight() of eight.
__attribute__((target("avx2"))) inline __m256i straight8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i r = _mm256_packus_epi16(straight_half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                        straight_half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
  return keep_or_write(r, s, d);
}
#endif

}  // namespace wb
