// Row kernels for SSE2, which every x86-64 processor has: two doubles at a
// time. Compiled for x86-64 only.

#include "row_kernels_impl.h"
#include "row_kernels_x86.h"

#include <emmintrin.h>

namespace {

// Supplies the SSE2 operations that the shared row loops are built from. Weight and sum loops take
// two pixels a step and packing four, leaving the rest to the scalar tails: a row of 7 makes three
// steps of two and one single pixel, or one packing step and three single pixels. The functions
// hold no state.
struct Sse2 {
   using V = __m128d;
   using VI = __m128i;
   static constexpr int LANES = 2, INT_LANES = 4;

   static V load(const double *p) { return _mm_loadu_pd(p); }
   static void store(double *p, V v) { _mm_storeu_pd(p, v); }
   static V load_sums(const std::int32_t *p)
   {
      // Reads just 8 bytes, the two ints of this step, so nothing past the row's last full pair is
      // touched.
      return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_sums(std::int32_t *p, V v)
   {
      // Writes only the low two ints; a full 16-byte store would overwrite the next two sums
      // before they are read.
      _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_cvttpd_epi32(v));
   }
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

   // SSE2 has no 32-bit min and max: 0..255 by comparisons.
   static VI load_channels(const std::int32_t *p)
   {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      const __m128i top = _mm_set1_epi32(255);
      // Negative words are masked to 0 here, so -5 becomes 0.
      v = _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_setzero_si128()));
      const __m128i over = _mm_cmpgt_epi32(v, top);
      // Words over 255 are replaced by 255 and the others kept: 300 gives 255, 77 stays 77.
      return _mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, top));
   }
   static VI shift_left(VI a, int count) { return _mm_sll_epi32(a, _mm_cvtsi32_si128(count)); }
   static VI bit_or(VI a, VI b) { return _mm_or_si128(a, b); }
   static VI set1_bits(std::uint32_t x) { return _mm_set1_epi32(int(x)); }
   static void store_bits(std::uint32_t *p, VI a)
   {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), a);
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_sse2 = row_kernels_impl::Kernels<Sse2>::table("sse2", true);
} // namespace velmora
