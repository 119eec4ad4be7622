// Row kernels for AVX-512: eight doubles at a time. Compiled for x86-64 only,
// with -mavx512f, and only run where the processor reports AVX-512F
// (kernel_table.cpp).

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include <immintrin.h>

namespace {

struct Avx512 {
   using V = __m512d;
   static constexpr int LANES = 8, TILE_VECTORS = 8;

   static V load(const double *p) { return _mm512_loadu_pd(p); }
   static void store(double *p, V v) { _mm512_storeu_pd(p, v); }
   static V load_sums(const std::int32_t *p)
   {
      return _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
   }
   static void store_sums(std::int32_t *p, V v)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm512_set1_pd(x); }
   static V iota() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
   static V reverse(V a)
   {
      return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a);
   }
   static void transpose(V v[8])
   {
      // Pairs within each 128-bit lane, then lanes 0 and 2 apart from 1 and 3
      // (twice): row i of the result takes element i of every row.
      V t[8], u[8];
      for (int i = 0; i < 8; i += 2) {
         t[i] = _mm512_unpacklo_pd(v[i], v[i + 1]);
         t[i + 1] = _mm512_unpackhi_pd(v[i], v[i + 1]);
      }
      for (int i = 0; i < 8; i += 4)
         for (int j = 0; j < 2; j++) {
            u[i + 2 * j] = _mm512_shuffle_f64x2(t[i + j], t[i + j + 2], 0x88);
            u[i + 2 * j + 1] = _mm512_shuffle_f64x2(t[i + j], t[i + j + 2], 0xdd);
         }
      // u[j] holds elements 0 and 4 of rows 0-3 (j = 0), 2 and 6, 1 and 5, 3
      // and 7; u[j + 4] the same of rows 4-7.
      const int from[4] = {0, 2, 1, 3};
      for (int j = 0; j < 4; j++) {
         v[from[j]] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0x88);
         v[from[j] + 4] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0xdd);
      }
   }
   static V add(V a, V b) { return _mm512_add_pd(a, b); }
   static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
   static V div(V a, V b) { return _mm512_div_pd(a, b); }
   static V sqrt(V a) { return _mm512_sqrt_pd(a); }
   static V min(V a, V b) { return _mm512_min_pd(a, b); }
   static V max(V a, V b) { return _mm512_max_pd(a, b); }
   static V abs(V a) { return _mm512_abs_pd(a); }
   static V trunc(V a) { return _mm512_roundscale_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
   static V round_to_float(V a) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return _mm512_maskz_mov_pd(static_cast<__mmask8>(~_mm512_cmp_pd_mask(d, r, _CMP_GT_OQ)), w);
   }

   using SHIFT = __m128i; // a count for the shifts of 32-bit lanes
   struct PACKING {
      SHIFT shifts[3];
      __m512i fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{_mm_cvtsi32_si128(r_shift), _mm_cvtsi32_si128(g_shift), _mm_cvtsi32_si128(b_shift)},
              _mm512_set1_epi32(int(fill))};
   }

   // Ints clamped to 0..255 (where !NEGATIVE, none is below 0) and shifted into place.
   template <bool NEGATIVE> static __m512i clamp_and_shift(__m512i v, __m128i shift)
   {
      const __m512i c = _mm512_min_epi32(NEGATIVE ? _mm512_max_epi32(v, _mm512_setzero_si512()) : v, _mm512_set1_epi32(255));
      return _mm512_sll_epi32(c, shift);
   }
   // Sixteen pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, __m512i r, __m512i g, __m512i b, const PACKING &k)
   {
      _mm512_storeu_si512(p, _mm512_or_si512(_mm512_or_si512(r, g), _mm512_or_si512(b, k.fill)));
   }
   // Sixteen ints from two vectors, or loaded.
   static __m512i ints(const V s[2])
   {
      return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(s[0])), _mm512_cvttpd_epi32(s[1]), 1);
   }
   static __m512i ints(const std::int32_t *p) { return _mm512_loadu_si512(p); }
   template <bool NEGATIVE, class SUMS> static auto channel(SUMS s, SHIFT shift)
   {
      return clamp_and_shift<NEGATIVE>(ints(s), shift);
   }
};

} // namespace

// Eight square roots and divisions at a time cost less, over a render, than
// making point tables whole when planned to copy half their weights: rows
// computed as they are first read are still in the cache when read.
namespace velmora {
const ROW_KERNELS row_kernels_avx512 = row_kernels_impl::Kernels<Avx512>::table("avx512", 2, false);
} // namespace velmora
