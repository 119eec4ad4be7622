// Row kernels for AVX2: four doubles at a time. Compiled for x86-64 only, with
// -mavx2, and only run where the processor reports AVX2 (row_kernels_x86.cpp).

#include "row_kernels_impl.h"
#include "row_kernels_x86.h"

#include <immintrin.h>

namespace {

// Supplies the AVX2 operations from which the shared row loops are instantiated as one kernel
// table. Weight and sum loops advance four pixels a step and packing eight; the scalar tails take
// the remainder, so a row of 11 runs two steps of four, or one of eight, and then three single
// pixels. The functions keep no state.
struct Avx2 {
   using V = __m256d;
   using VI = __m256i;
   static constexpr int LANES = 4, INT_LANES = 8;

   static V load(const double *p) { return _mm256_loadu_pd(p); }
   static void store(double *p, V v) { _mm256_storeu_pd(p, v); }
   static V load_sums(const std::int32_t *p)
   {
      return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_sums(std::int32_t *p, V v)
   {
      // Truncates toward zero, so -2.7 becomes -2; a lane beyond int range would turn into
      // INT_MIN.
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm256_set1_pd(x); }
   static V iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
   // 0x1b picks lanes 3, 2, 1, 0, crossing the 128-bit halves, so weights loaded from descending
   // addresses line up with ascending pixels.
   static V reverse(V a) { return _mm256_permute4x64_pd(a, 0x1b); }
   static V add(V a, V b) { return _mm256_add_pd(a, b); }
   static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
   static V div(V a, V b) { return _mm256_div_pd(a, b); }
   static V sqrt(V a) { return _mm256_sqrt_pd(a); }
   static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
   static V round_to_float(V a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      // The mask clears w to +0.0: radius 10 and d 12 give w = -0.2, stored as 0.
      return _mm256_andnot_pd(_mm256_cmp_pd(d, r, _CMP_GT_OQ), w);
   }

   static VI load_channels(const std::int32_t *p)
   {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
      return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
   }
   static VI shift_left(VI a, int count) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(count)); }
   static VI bit_or(VI a, VI b) { return _mm256_or_si256(a, b); }
   static VI set1_bits(std::uint32_t x) { return _mm256_set1_epi32(int(x)); }
   static void store_bits(std::uint32_t *p, VI a)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), a);
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_avx2 = row_kernels_impl::Kernels<Avx2>::table("avx2", true);
} // namespace velmora
