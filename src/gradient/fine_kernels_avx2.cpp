// Fine kernels for AVX2: four doubles at a time, and the sRGB encoding's
// table read with gathers. Compiled for x86-64 only, with -mavx2, and only
// run where the processor reports AVX2 (row_kernels_x86.cpp).

#include "gradient/fine_kernels_impl.h"
#include "gradient/fine_kernels_x86.h"

#include <immintrin.h>

namespace {

struct Avx2 {
   using V = __m256d;
   static constexpr int LANES = 4, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm256_loadu_pd(p); }
   static void store(double *p, V v) { _mm256_storeu_pd(p, v); }
   static V set1(double x) { return _mm256_set1_pd(x); }
   static V reverse(V a) { return _mm256_permute4x64_pd(a, 0x1b); }
   static V add(V a, V b) { return _mm256_add_pd(a, b); }
   static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
   static V min(V a, V b) { return _mm256_min_pd(a, b); }
   static V max(V a, V b) { return _mm256_max_pd(a, b); }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_cvttpd_epi32(v));
   }
   static void store_nearest(std::int32_t *p, V v)
   {
      store_truncated(p, _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
   }
   // srgb_encode_255(): the node number and the node from the bits, the
   // node's base and slope gathered; below the first node, the low slope.
   static V encode(V x)
   {
      using namespace velmora;
      const __m256i top = _mm256_srli_epi64(_mm256_castpd_si256(x), SRGB_NODE_SHIFT);
      const V low = _mm256_cmp_pd(x, set1(SRGB_ENCODE_FIRST_NODE), _CMP_LT_OQ);
      // Low lanes would have negative node numbers: they read node 0, unused.
      const __m256i node = _mm256_andnot_si256(_mm256_castpd_si256(low),
                                               _mm256_sub_epi64(top, _mm256_set1_epi64x(SRGB_FIRST_NODE_BITS)));
      const V base = _mm256_i64gather_pd(SRGB_ENCODE_BASE, node, 8);
      const V slope = _mm256_i64gather_pd(SRGB_ENCODE_SLOPE, node, 8);
      const V node_x = _mm256_castsi256_pd(_mm256_slli_epi64(top, SRGB_NODE_SHIFT));
      const V high = add(base, mul(_mm256_sub_pd(x, node_x), slope));
      return _mm256_blendv_pd(high, mul(x, set1(SRGB_ENCODE_LOW)), low);
   }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_avx2 = fine_kernels_impl::Kernels<Avx2>::table("avx2", KERNELS_AVX2);
} // namespace velmora
