// RGBA packed into RGB with SSSE3 byte shuffles (x86-64 builds only; the
// table uses it where ssse3_runs()).

#include "bindings/pack_rgb_ways.h"

#include <tmmintrin.h>

namespace velmora {

bool ssse3_runs()
{
   return __builtin_cpu_supports("ssse3");
}

// Sixteen pixels at a time: each 4 shuffled to 12 bytes, the four joined
// into three 16-byte stores.
__attribute__((target("ssse3"))) void pack_ssse3(const unsigned char *rgba, std::size_t count,
                                                 unsigned char *rgb)
{
   const __m128i keep = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
   std::size_t i = 0;
   for (; i + 16 <= count; i += 16) {
      const unsigned char *in = rgba + 4 * i;
      const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), keep);
      const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16)), keep);
      const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 32)), keep);
      const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 48)), keep);
      __m128i *out = reinterpret_cast<__m128i *>(rgb + 3 * i);
      _mm_storeu_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
      _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
      _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
   }
   pack_words(rgba + 4 * i, count - i, rgb + 3 * i);
}

} // namespace velmora
