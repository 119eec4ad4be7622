// Row kernels for AVX2: four doubles at a time. Built with -mavx2 and only run
// where the processor reports AVX2.

#include "row_kernels_impl.h"

#include <immintrin.h>

namespace {

struct Avx2 {
   using V = __m256d;
   static constexpr int LANES = 4;

   static V load(const double *p) { return _mm256_loadu_pd(p); }
   static void store(double *p, V v) { _mm256_storeu_pd(p, v); }
   static V set1(double x) { return _mm256_set1_pd(x); }
   static V iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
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
      return _mm256_andnot_pd(_mm256_cmp_pd(d, r, _CMP_GT_OQ), w);
   }
   static V trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }

   static V clamp_channel(V v)
   {
      return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
   }
   static void store_low_bits(std::uint32_t *out, V v)
   {
      const __m256i low = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(v),
                                                      _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(low));
   }
};

} // namespace

const ROW_KERNELS row_kernels_avx2 = row_kernels_impl::Kernels<Avx2>::table("avx2");
