// Row kernels for AVX-512: eight doubles at a time. Compiled for x86-64 only,
// with -mavx512f, and only run where the processor reports AVX-512F
// (kernel_table.cpp).

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include "gradient/kernels/avx512_vectors.h"

namespace {

struct Avx512 : Avx512Vectors {
   using SHIFT = __m128i; // a count for the shifts of 32-bit lanes
   struct PACKING {
      SHIFT shifts[3];
      __m512i fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{_mm_cvtsi32_si128(r_shift), _mm_cvtsi32_si128(g_shift), _mm_cvtsi32_si128(b_shift)},
              _mm512_set1_epi32(int(fill))};
   }

   // Ints clamped to 0..255 (where !NEGATIVE, none is below 0) and shifted into place.
   template <bool NEGATIVE> static __m512i clamp_and_shift(__m512i v, __m128i shift)
   {
      const __m512i c = _mm512_min_epi32(NEGATIVE ? _mm512_max_epi32(v, _mm512_setzero_si512()) : v, _mm512_set1_epi32(255));
      return _mm512_sll_epi32(c, shift);
   }
   // Sixteen pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, __m512i r, __m512i g, __m512i b, const PACKING &k)
   {
      _mm512_storeu_si512(p, _mm512_or_si512(_mm512_or_si512(r, g), _mm512_or_si512(b, k.fill)));
   }
   // Sixteen ints from two vectors, or loaded.
   static __m512i ints(const V s[2])
   {
      return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(s[0])), _mm512_cvttpd_epi32(s[1]), 1);
   }
   static __m512i ints(const std::int32_t *p) { return _mm512_loadu_si512(p); }
   template <bool NEGATIVE, class SUMS> static auto channel(SUMS s, SHIFT shift)
   {
      return clamp_and_shift<NEGATIVE>(ints(s), shift);
   }
};

} // namespace

// Eight square roots and divisions at a time cost less, over a render, than
// making point tables whole when planned to copy half their weights: rows
// computed as they are first read are still in the cache when read.
namespace velmora {
const ROW_KERNELS row_kernels_avx512 = row_kernels_impl::Kernels<Avx512>::table("avx512", 2, false);
} // namespace velmora
