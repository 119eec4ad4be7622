// Prints the engine's sRGB tables and its encoding of many values of linear
// light, one per line, every double in C's hexadecimal form (%a), exact:
//   decode C VALUE          SRGB_DECODE[C]
//   base I VALUE            SRGB_ENCODE_BASE[I]
//   slope I VALUE           SRGB_ENCODE_SLOPE[I]
//   encode X VALUE          srgb_encode_255(X)
// for srgb_check.py to hold against their definitions. The values encoded are
// every node, points within every segment (a quarter, a half, three quarters
// and some spread by a fixed sequence), points below the first node, and the
// linear light of every code.

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "gradient/srgb_tables.h"

namespace {

using namespace velmora;

void encode(double x)
{
   std::printf("encode %a %a\n", x, srgb_encode_255(x));
}

// Node i's x: 2^e (1 + k / 128), as srgb_tables.h lays them out.
double node(int i)
{
   const int e = i / SRGB_ENCODE_STEPS - SRGB_ENCODE_OCTAVES, k = i % SRGB_ENCODE_STEPS;
   double x = 1.0 + k / double(SRGB_ENCODE_STEPS);
   for (int j = 0; j < -e; j++)
      x /= 2;
   return x;
}

} // namespace

int main()
{
   for (int c = 0; c < 256; c++)
      std::printf("decode %d %a\n", c, SRGB_DECODE[c]);
   for (int i = 0; i < SRGB_ENCODE_NODES; i++) {
      std::printf("base %d %a\n", i, SRGB_ENCODE_BASE[i]);
      std::printf("slope %d %a\n", i, SRGB_ENCODE_SLOPE[i]);
   }
   std::uint64_t state = 88172645463325252u; // xorshift64
   for (int i = 0; i < SRGB_ENCODE_NODES; i++) {
      encode(node(i));
      if (i + 1 == SRGB_ENCODE_NODES)
         break;
      const double lo = node(i), width = node(i + 1) - lo;
      for (double part : {0.25, 0.5, 0.75})
         encode(lo + part * width);
      for (int k = 0; k < 4; k++) {
         state ^= state << 13;
         state ^= state >> 7;
         state ^= state << 17;
         encode(lo + double(state >> 11) / 9007199254740992.0 * width);
      }
   }
   for (int k = 0; k <= 64; k++) // below the first node, and just at it
      encode(SRGB_ENCODE_FIRST_NODE * k / 64);
   for (int c = 0; c < 256; c++)
      encode(SRGB_DECODE[c]);
   return 0;
}
