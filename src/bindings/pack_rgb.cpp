// The ways of packing RGBA into RGB, fastest first: the vector way of the
// processor family the build is for (pack_rgb_ways.h; SSSE3 checked at run
// time), then plain C++ for any processor. The packing costs more than it
// seems: on a picture the canvas call fills at memory speed it would
// otherwise add half of the call's time again.

#include "bindings/pack_rgb.h"
#include "bindings/pack_rgb_ways.h"

#include <cstdint>
#include <cstring>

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

} // namespace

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

namespace {

using PACK = void (*)(const unsigned char *, std::size_t, unsigned char *);

PACK best_way()
{
   for (std::size_t i = 0; i < PACK_RGB_WAY_COUNT; i++)
      if (PACK_RGB_WAYS[i].available())
         return PACK_RGB_WAYS[i].pack;
   return pack_words;
}

} // namespace

const PACK_RGB_WAY PACK_RGB_WAYS[] = {
#if VELMORA_KERNELS_X86
   {"SSSE3", ssse3_runs, pack_ssse3},
#endif
#if VELMORA_KERNELS_NEON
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
