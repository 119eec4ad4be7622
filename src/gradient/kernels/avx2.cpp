// Row kernels for AVX2: four doubles at a time. Compiled for x86-64 only, with
// -mavx2, and only run where the processor reports AVX2 (kernel_table.cpp).

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include <immintrin.h>

namespace {

struct Avx2 {
   using V = __m256d;
   static constexpr int LANES = 4, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm256_loadu_pd(p); }
   static void store(double *p, V v) { _mm256_storeu_pd(p, v); }
   static V load_sums(const std::int32_t *p)
   {
      return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_sums(std::int32_t *p, V v)
   {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm256_set1_pd(x); }
   static V iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
   static V reverse(V a) { return _mm256_permute4x64_pd(a, 0x1b); }
   static void transpose(V v[4])
   {
      // Pairs within each half first, then the halves.
      const V t0 = _mm256_unpacklo_pd(v[0], v[1]), t1 = _mm256_unpackhi_pd(v[0], v[1]);
      const V t2 = _mm256_unpacklo_pd(v[2], v[3]), t3 = _mm256_unpackhi_pd(v[2], v[3]);
      v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
      v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
      v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
      v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
   }
   static V add(V a, V b) { return _mm256_add_pd(a, b); }
   static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
   static V div(V a, V b) { return _mm256_div_pd(a, b); }
   static V sqrt(V a) { return _mm256_sqrt_pd(a); }
   static V min(V a, V b) { return _mm256_min_pd(a, b); }
   static V max(V a, V b) { return _mm256_max_pd(a, b); }
   static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
   static V trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
   static V round_to_float(V a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return _mm256_andnot_pd(_mm256_cmp_pd(d, r, _CMP_GT_OQ), w);
   }

   using SHIFT = __m128i; // a count for the shifts of 32-bit lanes
   struct PACKING {
      SHIFT shifts[3];
      __m256i fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{_mm_cvtsi32_si128(r_shift), _mm_cvtsi32_si128(g_shift), _mm_cvtsi32_si128(b_shift)},
              _mm256_set1_epi32(int(fill))};
   }

   // Ints clamped to 0..255 (where !NEGATIVE, none is below 0) and shifted into place.
   template <bool NEGATIVE> static __m256i clamp_and_shift(__m256i v, __m128i shift)
   {
      const __m256i c = _mm256_min_epi32(NEGATIVE ? _mm256_max_epi32(v, _mm256_setzero_si256()) : v, _mm256_set1_epi32(255));
      return _mm256_sll_epi32(c, shift);
   }
   // Eight pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, __m256i r, __m256i g, __m256i b, const PACKING &k)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p),
                          _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, k.fill)));
   }
   // Eight ints from two vectors, or loaded.
   static __m256i ints(const V s[2]) { return _mm256_set_m128i(_mm256_cvttpd_epi32(s[1]), _mm256_cvttpd_epi32(s[0])); }
   static __m256i ints(const std::int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
   template <bool NEGATIVE, class SUMS> static auto channel(SUMS s, SHIFT shift)
   {
      return clamp_and_shift<NEGATIVE>(ints(s), shift);
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_avx2 = row_kernels_impl::Kernels<Avx2>::table("avx2", 4, true);
} // namespace velmora
