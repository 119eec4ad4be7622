// Fine kernels for AVX-512: eight doubles at a time, and the sRGB encoding's
// table read with gathers. Compiled for x86-64 only, with -mavx512f, and only
// run where the processor reports AVX-512F (kernel_table.cpp).

#include "gradient/kernels/fine_impl.h"

#include "gradient/kernels/avx512_vectors.h"

namespace {

struct Avx512 : Avx512Vectors {
   static void store_nearest(std::int32_t *p, V v)
   {
      store_truncated(p, _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
   }
   // srgb_encode_255(), as in the AVX2 kernels, but the octaves' scales in
   // two registers, picked by the exponent's low four bits: those of the 10
   // octaves (exponent fields 1014 to 1023) differ.
   struct ENCODER {
      V scales_low, scales_high; // by exponent field mod 16: 0 .. 7, 8 .. 15
   };
   static ENCODER encoder()
   {
      using namespace velmora;
      alignas(64) double scales[16] = {};
      for (int e = 0; e < SRGB_OCTAVES; e++)
         scales[(DOUBLE_EXPONENT_BIAS - SRGB_OCTAVES + 1 + e) & 15] = SRGB_OCTAVE_SCALE[e];
      return {load(scales), load(scales + 8)};
   }
   static V encode(V x, const ENCODER &encoder)
   {
      using namespace velmora;
      const __m512i bits = _mm512_castpd_si512(x);
      const __mmask8 low = _mm512_cmp_pd_mask(x, set1(SRGB_LINEAR_TOP), _CMP_LE_OQ);
      const V scale = _mm512_permutex2var_pd(encoder.scales_low, _mm512_srli_epi64(bits, DOUBLE_EXPONENT_SHIFT),
                                             encoder.scales_high);
      const V m = _mm512_castsi512_pd(
         _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi64(std::int64_t(DOUBLE_FRACTION_BITS))),
                         _mm512_set1_epi64(std::int64_t(DOUBLE_ONE_BITS))));
      const V t = _mm512_sub_pd(m, set1(1.5));
      V p = set1(SRGB_POWER_POLYNOMIAL[SRGB_POLYNOMIAL_TERMS - 1]);
      for (int k = SRGB_POLYNOMIAL_TERMS - 2; k >= 0; k--)
         p = add(mul(p, t), set1(SRGB_POWER_POLYNOMIAL[k]));
      const V high = _mm512_sub_pd(mul(mul(p, scale), set1(SRGB_POWER_SCALE)), set1(SRGB_POWER_OFFSET));
      return _mm512_mask_blend_pd(low, high, mul(x, set1(SRGB_LINEAR_SLOPE)));
   }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_avx512 =
   fine_kernels_impl::Kernels<Avx512>::table("avx512", KERNELS_AVX512);
} // namespace velmora
