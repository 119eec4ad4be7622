// Row kernels for SSE2, which every x86-64 processor has: two doubles at a time.

#include "row_kernels_impl.h"

#include <emmintrin.h>

namespace {

struct Sse2 {
   using V = __m128d;
   static constexpr int LANES = 2;

   static V load(const double *p) { return _mm_loadu_pd(p); }
   static void store(double *p, V v) { _mm_storeu_pd(p, v); }
   static V set1(double x) { return _mm_set1_pd(x); }
   static V iota() { return _mm_set_pd(1.0, 0.0); }
   static V reverse(V a) { return _mm_shuffle_pd(a, a, 1); }
   static V add(V a, V b) { return _mm_add_pd(a, b); }
   static V sub(V a, V b) { return _mm_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm_mul_pd(a, b); }
   static V div(V a, V b) { return _mm_div_pd(a, b); }
   static V sqrt(V a) { return _mm_sqrt_pd(a); }
   static V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
   static V round_to_float(V a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w) { return _mm_andnot_pd(_mm_cmpgt_pd(d, r), w); }
   // SSE2 has no rounding instruction; the sums are always within int range,
   // where a round trip through int32 truncates exactly.
   static V trunc(V a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }

   static V clamp_channel(V v) { return _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0)); }
   static void store_low_bits(std::uint32_t *out, V v)
   {
      const __m128i low = _mm_shuffle_epi32(_mm_castpd_si128(v), _MM_SHUFFLE(2, 0, 2, 0));
      _mm_storel_epi64(reinterpret_cast<__m128i *>(out), low);
   }
};

} // namespace

const ROW_KERNELS row_kernels_sse2 = row_kernels_impl::Kernels<Sse2>::table("sse2");
