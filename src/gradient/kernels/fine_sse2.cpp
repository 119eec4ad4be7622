// Fine kernels for SSE2, which every x86-64 processor has: two doubles at a
// time. Compiled for x86-64 only.

#include "gradient/kernels/fine_impl.h"

#include "gradient/kernels/sse2_vectors.h"

namespace {

struct Sse2 : Sse2Vectors {
   // SSE2 has no rounding instruction: 2^52 added and taken away (fine_code_16()).
   static void store_nearest(std::int32_t *p, V v)
   {
      const V bias = _mm_set1_pd(velmora::ROUNDING_BIAS);
      store_truncated(p, _mm_sub_pd(_mm_add_pd(v, bias), bias));
   }
   using ENCODER = velmora::fine_kernels_impl::NO_ENCODER;
   static ENCODER encoder() { return {}; }
   static V encode(V x, const ENCODER &) { return velmora::fine_kernels_impl::encode_by_lanes<Sse2>(x); }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_sse2 = fine_kernels_impl::Kernels<Sse2>::table("sse2", KERNELS_SSE2);
} // namespace velmora
