// Prints the engine's sRGB tables and constants and its encoding of many
// values of linear light, one per line, every double in C's hexadecimal form
// (%a), exact:
//   decode C VALUE          SRGB_DECODE[C]
//   scale E VALUE           SRGB_OCTAVE_SCALE[E + 9], the scale of octave E
//   constant NAME VALUE     SRGB_LINEAR_TOP, ..._SLOPE, SRGB_POWER_SCALE, ..._OFFSET
//   encode X VALUE          srgb_encode_255(X)
// for srgb_check.py to hold against their definitions. The values encoded are
// spread over every octave (1024 evenly and 64 by a fixed sequence each),
// below and around 0.0031308, and the linear light of every code.

#include <cstdint>
#include <cstdio>

#include "gradient/srgb_tables.h"

namespace {

using namespace velmora;

void encode(double x)
{
   std::printf("encode %a %a\n", x, srgb_encode_255(x));
}

} // namespace

int main()
{
   for (int c = 0; c < 256; c++)
      std::printf("decode %d %a\n", c, SRGB_DECODE[c]);
   for (int e = 0; e < SRGB_OCTAVES; e++)
      std::printf("scale %d %a\n", e - (SRGB_OCTAVES - 1), SRGB_OCTAVE_SCALE[e]);
   std::printf("constant linear_top %a\nconstant linear_slope %a\n", SRGB_LINEAR_TOP, SRGB_LINEAR_SLOPE);
   std::printf("constant power_scale %a\nconstant power_offset %a\n", SRGB_POWER_SCALE, SRGB_POWER_OFFSET);
   std::uint64_t state = 88172645463325252u; // xorshift64
   double octave = 1.0 / 1024;
   for (int e = -10; e <= -1; e++, octave *= 2) {
      for (int k = 0; k < 1024; k++)
         encode(octave + octave * k / 1024);
      for (int k = 0; k < 64; k++) {
         state ^= state << 13;
         state ^= state >> 7;
         state ^= state << 17;
         encode(octave + octave * (double(state >> 11) / 9007199254740992.0));
      }
   }
   encode(1.0);
   for (int k = 0; k <= 64; k++) // the linear part, and around where it ends
      encode(SRGB_LINEAR_TOP * k / 64);
   for (double x = SRGB_LINEAR_TOP * 0.999; x < SRGB_LINEAR_TOP * 1.001; x += SRGB_LINEAR_TOP / 16384)
      encode(x);
   for (int c = 0; c < 256; c++)
      encode(SRGB_DECODE[c]);
   return 0;
}
