// Fine kernels for SSE2, which every x86-64 processor has: two doubles at a
// time. Compiled for x86-64 only.

#include "gradient/fine_kernels_impl.h"
#include "gradient/fine_kernels_x86.h"

#include <emmintrin.h>

namespace {

struct Sse2 {
   using V = __m128d;
   static constexpr int LANES = 2, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm_loadu_pd(p); }
   static void store(double *p, V v) { _mm_storeu_pd(p, v); }
   static V set1(double x) { return _mm_set1_pd(x); }
   static V reverse(V a) { return _mm_shuffle_pd(a, a, 1); }
   static V add(V a, V b) { return _mm_add_pd(a, b); }
   static V mul(V a, V b) { return _mm_mul_pd(a, b); }
   static V min(V a, V b) { return _mm_min_pd(a, b); }
   static V max(V a, V b) { return _mm_max_pd(a, b); }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_cvttpd_epi32(v));
   }
   // SSE2 has no rounding instruction: 2^52 added and taken away (fine_code_16()).
   static void store_nearest(std::int32_t *p, V v)
   {
      const V bias = _mm_set1_pd(velmora::ROUNDING_BIAS);
      store_truncated(p, _mm_sub_pd(_mm_add_pd(v, bias), bias));
   }
   static V encode(V x) { return velmora::fine_kernels_impl::encode_by_lanes<Sse2>(x); }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_sse2 = fine_kernels_impl::Kernels<Sse2>::table("sse2", KERNELS_SSE2);
} // namespace velmora
