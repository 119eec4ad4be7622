// Row kernels for SSE2, which every x86-64 processor has: two doubles at a
// time. Compiled for x86-64 only.

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include <emmintrin.h>

namespace {

struct Sse2 {
   using V = __m128d;
   static constexpr int LANES = 2, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm_loadu_pd(p); }
   static void store(double *p, V v) { _mm_storeu_pd(p, v); }
   static V load_sums(const std::int32_t *p)
   {
      return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_sums(std::int32_t *p, V v)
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

   struct PACKING {
      __m128i shifts[3];
      __m128i fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{_mm_cvtsi32_si128(r_shift), _mm_cvtsi32_si128(g_shift), _mm_cvtsi32_si128(b_shift)},
              _mm_set1_epi32(int(fill))};
   }

   // Four ints from two vectors, clamped to 0..255 and shifted into place.
   // SSE2 has no 32-bit min and max, but has them for doubles: the clamp
   // comes before the conversion.
   template <bool NEGATIVE> static __m128i channel(const V *s, __m128i shift)
   {
      const V top = _mm_set1_pd(255.0);
      V a = _mm_min_pd(s[0], top), b = _mm_min_pd(s[1], top);
      if (NEGATIVE) {
         a = _mm_max_pd(a, _mm_setzero_pd());
         b = _mm_max_pd(b, _mm_setzero_pd());
      }
      return _mm_sll_epi32(_mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b)), shift);
   }
   // Four pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, __m128i r, __m128i g, __m128i b, const PACKING &k)
   {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, k.fill)));
   }
   // SSE2 has no 32-bit min and max: 0..255 by comparisons.
   template <bool NEGATIVE> static __m128i channel(const std::int32_t *p, __m128i shift)
   {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      const __m128i top = _mm_set1_epi32(255);
      if (NEGATIVE)
         v = _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_setzero_si128()));
      const __m128i over = _mm_cmpgt_epi32(v, top);
      return _mm_sll_epi32(_mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, top)), shift);
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_sse2 = row_kernels_impl::Kernels<Sse2>::table("sse2", 8, true);
} // namespace velmora
