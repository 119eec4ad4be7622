// Fine kernels for AVX2: four doubles at a time, and the sRGB encoding's
// table read with gathers. Compiled for x86-64 only, with -mavx2, and only
// run where the processor reports AVX2 (kernel_table.cpp).

#include "gradient/kernels/fine_impl.h"

#include "gradient/kernels/avx2_vectors.h"

namespace {

struct Avx2 : Avx2Vectors {
   static void store_nearest(std::int32_t *p, V v)
   {
      store_truncated(p, _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
   }
   // srgb_encode_255(): the exponent and the fraction from the bits, the
   // octave's scale gathered; at and below SRGB_LINEAR_TOP, the linear part.
   struct ENCODER {};
   static ENCODER encoder() { return {}; }
   static V encode(V x, const ENCODER &)
   {
      using namespace velmora;
      const __m256i bits = _mm256_castpd_si256(x);
      const V low = _mm256_cmp_pd(x, set1(SRGB_LINEAR_TOP), _CMP_LE_OQ);
      // Low lanes may have octaves below the first: they read the first, unused.
      const __m256i octave = _mm256_andnot_si256(
         _mm256_castpd_si256(low), _mm256_sub_epi64(_mm256_srli_epi64(bits, DOUBLE_EXPONENT_SHIFT),
                                                    _mm256_set1_epi64x(DOUBLE_EXPONENT_BIAS - SRGB_OCTAVES + 1)));
      const V scale = _mm256_i64gather_pd(SRGB_OCTAVE_SCALE, octave, 8);
      const V m = _mm256_castsi256_pd(_mm256_or_si256(
         _mm256_and_si256(bits, _mm256_set1_epi64x(std::int64_t(DOUBLE_FRACTION_BITS))),
         _mm256_set1_epi64x(std::int64_t(DOUBLE_ONE_BITS))));
      const V t = _mm256_sub_pd(m, set1(1.5));
      V p = set1(SRGB_POWER_POLYNOMIAL[SRGB_POLYNOMIAL_TERMS - 1]);
      for (int k = SRGB_POLYNOMIAL_TERMS - 2; k >= 0; k--)
         p = add(mul(p, t), set1(SRGB_POWER_POLYNOMIAL[k]));
      const V high = _mm256_sub_pd(mul(mul(p, scale), set1(SRGB_POWER_SCALE)), set1(SRGB_POWER_OFFSET));
      return _mm256_blendv_pd(high, mul(x, set1(SRGB_LINEAR_SLOPE)), low);
   }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_avx2 = fine_kernels_impl::Kernels<Avx2>::table("avx2", KERNELS_AVX2);
} // namespace velmora
