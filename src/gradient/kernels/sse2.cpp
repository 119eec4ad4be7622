// Row kernels for SSE2, which every x86-64 processor has: two doubles at a
// time. Compiled for x86-64 only.

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include "gradient/kernels/sse2_vectors.h"

namespace {

struct Sse2 : Sse2Vectors {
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
