// RGBA packed into RGB with NEON's interleaving loads and stores (AArch64
// builds only: Advanced SIMD is part of AArch64).

#include "bindings/pack_rgb_ways.h"

#include <arm_neon.h>

namespace velmora {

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

} // namespace velmora
