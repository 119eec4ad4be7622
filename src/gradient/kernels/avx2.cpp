// Row kernels for AVX2: four doubles at a time. Compiled for x86-64 only, with
// -mavx2, and only run where the processor reports AVX2 (kernel_table.cpp).

#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/kernel_sets.h"

#include "gradient/kernels/avx2_vectors.h"

namespace {

struct Avx2 : Avx2Vectors {
   using SHIFT = __m128i; // a count for the shifts of 32-bit lanes
   struct PACKING {
      SHIFT shifts[3];
      __m256i fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{_mm_cvtsi32_si128(r_shift), _mm_cvtsi32_si128(g_shift), _mm_cvtsi32_si128(b_shift)},
              _mm256_set1_epi32(int(fill))};
   }

   // Ints clamped to 0..255 (where !NEGATIVE, none is below 0) and shifted into place.
   template <bool NEGATIVE> static __m256i clamp_and_shift(__m256i v, __m128i shift)
   {
      const __m256i c = _mm256_min_epi32(NEGATIVE ? _mm256_max_epi32(v, _mm256_setzero_si256()) : v, _mm256_set1_epi32(255));
      return _mm256_sll_epi32(c, shift);
   }
   // Eight pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, __m256i r, __m256i g, __m256i b, const PACKING &k)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p),
                          _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, k.fill)));
   }
   // Eight ints from two vectors, or loaded.
   static __m256i ints(const V s[2]) { return _mm256_set_m128i(_mm256_cvttpd_epi32(s[1]), _mm256_cvttpd_epi32(s[0])); }
   static __m256i ints(const std::int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
   template <bool NEGATIVE, class SUMS> static auto channel(SUMS s, SHIFT shift)
   {
      return clamp_and_shift<NEGATIVE>(ints(s), shift);
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_avx2 = row_kernels_impl::Kernels<Avx2>::table("avx2", 4, true);
} // namespace velmora
