// The vector operations of SSE2, which every x86-64 processor has: two
// doubles at a time.
// They are the part of an ISA (lane_steps_impl.h, fine_impl.h) that the row
// kernels and the fine kernels share; internal linkage, as theirs.
#ifndef VELMORA_SSE2_VECTORS_H
#define VELMORA_SSE2_VECTORS_H

#include <emmintrin.h>
#include <cstdint>

namespace {

struct Sse2Vectors {
   using V = __m128d;
   static constexpr int LANES = 2, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm_loadu_pd(p); }
   static void store(double *p, V v) { _mm_storeu_pd(p, v); }
   static V load_ints(const std::int32_t *p)
   {
      return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm_set1_pd(x); }
   static V iota() { return _mm_set_pd(1.0, 0.0); }
   static V reverse(V a) { return _mm_shuffle_pd(a, a, 1); }
   static void transpose(V v[2])
   {
      const V low = _mm_unpacklo_pd(v[0], v[1]);
      v[1] = _mm_unpackhi_pd(v[0], v[1]);
      v[0] = low;
   }
   static V add(V a, V b) { return _mm_add_pd(a, b); }
   static V sub(V a, V b) { return _mm_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm_mul_pd(a, b); }
   static V div(V a, V b) { return _mm_div_pd(a, b); }
   static V sqrt(V a) { return _mm_sqrt_pd(a); }
   static V min(V a, V b) { return _mm_min_pd(a, b); }
   static V max(V a, V b) { return _mm_max_pd(a, b); }
   static V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
   // SSE2 has no rounding instruction: through ints (|a| < 2^31).
   static V trunc(V a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
   static V round_to_float(V a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w) { return _mm_andnot_pd(_mm_cmpgt_pd(d, r), w); }
};

} // namespace

#endif // VELMORA_SSE2_VECTORS_H
