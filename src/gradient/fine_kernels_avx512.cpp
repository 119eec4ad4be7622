// Fine kernels for AVX-512: eight doubles at a time, and the sRGB encoding's
// table read with gathers. Compiled for x86-64 only, with -mavx512f, and only
// run where the processor reports AVX-512F (row_kernels_x86.cpp).

#include "gradient/fine_kernels_impl.h"
#include "gradient/fine_kernels_x86.h"

#include <immintrin.h>

namespace {

struct Avx512 {
   using V = __m512d;
   static constexpr int LANES = 8, TILE_VECTORS = 8;

   static V load(const double *p) { return _mm512_loadu_pd(p); }
   static void store(double *p, V v) { _mm512_storeu_pd(p, v); }
   static V set1(double x) { return _mm512_set1_pd(x); }
   static V reverse(V a) { return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a); }
   static V add(V a, V b) { return _mm512_add_pd(a, b); }
   static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
   static V min(V a, V b) { return _mm512_min_pd(a, b); }
   static V max(V a, V b) { return _mm512_max_pd(a, b); }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_cvttpd_epi32(v));
   }
   static void store_nearest(std::int32_t *p, V v)
   {
      store_truncated(p, _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
   }
   // srgb_encode_255(), as in the AVX2 kernels.
   static V encode(V x)
   {
      using namespace velmora;
      const __m512i top = _mm512_srli_epi64(_mm512_castpd_si512(x), SRGB_NODE_SHIFT);
      const __mmask8 low = _mm512_cmp_pd_mask(x, set1(SRGB_ENCODE_FIRST_NODE), _CMP_LT_OQ);
      // Low lanes would have negative node numbers: they read node 0, unused.
      const __m512i node =
         _mm512_maskz_sub_epi64(__mmask8(~low), top, _mm512_set1_epi64(SRGB_FIRST_NODE_BITS));
      const V base = _mm512_i64gather_pd(node, SRGB_ENCODE_BASE, 8);
      const V slope = _mm512_i64gather_pd(node, SRGB_ENCODE_SLOPE, 8);
      const V node_x = _mm512_castsi512_pd(_mm512_slli_epi64(top, SRGB_NODE_SHIFT));
      const V high = add(base, mul(_mm512_sub_pd(x, node_x), slope));
      return _mm512_mask_blend_pd(low, high, mul(x, set1(SRGB_ENCODE_LOW)));
   }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_avx512 =
   fine_kernels_impl::Kernels<Avx512>::table("avx512", KERNELS_AVX512);
} // namespace velmora
