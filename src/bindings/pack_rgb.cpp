// The ways of packing RGBA into RGB: plain C++ for any processor, SSSE3
// byte shuffles on x86 (checked at run time), NEON's interleaving loads and
// stores on AArch64. The packing costs more than it seems: on a picture the
// canvas call fills at memory speed it would otherwise add half of the
// call's time again.

#include "bindings/pack_rgb.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_PACK_SSSE3 1
#include <tmmintrin.h>
#endif
#if defined(__aarch64__)
#define VELMORA_PACK_NEON 1
#include <arm_neon.h>
#endif

namespace velmora {

namespace {

bool little_endian()
{
   const std::uint32_t probe = 1;
   unsigned char first;
   std::memcpy(&first, &probe, 1);
   return first == 1;
}

bool always()
{
   return true;
}

void pack_bytes(const unsigned char *rgba, std::size_t count, unsigned char *rgb)
{
   for (std::size_t i = 0; i < count; i++) {
      rgb[3 * i] = rgba[4 * i];
      rgb[3 * i + 1] = rgba[4 * i + 1];
      rgb[3 * i + 2] = rgba[4 * i + 2];
   }
}

// Four pixels at a time as one 64-bit and one 32-bit store (little-endian).
void pack_words(const unsigned char *rgba, std::size_t count, unsigned char *rgb)
{
   if (!little_endian()) {
      pack_bytes(rgba, count, rgb);
      return;
   }
   std::size_t i = 0;
   for (; i + 4 <= count; i += 4) {
      std::uint32_t p[4];
      std::memcpy(p, rgba + 4 * i, sizeof p);
      const std::uint64_t low = std::uint64_t((p[0] & 0xFFFFFFu) | p[1] << 24) |
                                std::uint64_t((p[1] >> 8 & 0xFFFFu) | p[2] << 16) << 32;
      const std::uint32_t high = (p[2] >> 16 & 0xFFu) | p[3] << 8;
      std::memcpy(rgb + 3 * i, &low, sizeof low);
      std::memcpy(rgb + 3 * i + 8, &high, sizeof high);
   }
   pack_bytes(rgba + 4 * i, count - i, rgb + 3 * i);
}

#if VELMORA_PACK_SSSE3
bool has_ssse3()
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
#endif

#if VELMORA_PACK_NEON
// Sixteen pixels at a time, de-interleaved into planes and stored three-way.
void pack_neon(const unsigned char *rgba, std::size_t count, unsigned char *rgb)
{
   std::size_t i = 0;
   for (; i + 16 <= count; i += 16) {
      const uint8x16x4_t p = vld4q_u8(rgba + 4 * i);
      const uint8x16x3_t q = {{p.val[0], p.val[1], p.val[2]}};
      vst3q_u8(rgb + 3 * i, q);
   }
   pack_words(rgba + 4 * i, count - i, rgb + 3 * i);
}
#endif

using PACK = void (*)(const unsigned char *, std::size_t, unsigned char *);

PACK best_way()
{
   for (std::size_t i = 0; i < PACK_RGB_WAY_COUNT; i++)
      if (PACK_RGB_WAYS[i].available())
         return PACK_RGB_WAYS[i].pack;
   return pack_words;
}

} // namespace

// Fastest first.
const PACK_RGB_WAY PACK_RGB_WAYS[] = {
#if VELMORA_PACK_SSSE3
   {"SSSE3", has_ssse3, pack_ssse3},
#endif
#if VELMORA_PACK_NEON
   {"NEON", always, pack_neon},
#endif
   {"words", always, pack_words},
   {"bytes", always, pack_bytes},
};
const std::size_t PACK_RGB_WAY_COUNT = sizeof PACK_RGB_WAYS / sizeof PACK_RGB_WAYS[0];

void pack_rgb(const unsigned char *rgba, std::size_t count, unsigned char *rgb)
{
   static const PACK pack = best_way();
   pack(rgba, count, rgb);
}

} // namespace velmora
