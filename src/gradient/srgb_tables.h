// sRGB in the fine arithmetic's linear light, as tables of IEEE doubles: the
// same bits from every compiler, C library and processor, with no pow() or
// other library function whose last bit may differ. How they are made and
// checked: docs/engine.md ("Linear light").
//
// Decoding takes a code 0..255 to linear light 0..1: one table entry each,
// the nearest double to the exact value.
//
// Encoding takes linear light x in [0, 1] to 255 E(x), E the sRGB encoding,
// along straight segments between nodes 128 an octave apart from 2^-9 to 1,
// exact below 2^-9, where E is 12.92 x:
//   x < 2^-9:  255 E(x) = x * SRGB_ENCODE_LOW (one rounded multiply);
//   else:      x = 2^e (1 + f), e = -9 .. 0, and the node below x is
//              x_i = 2^e (1 + floor(128 f) / 128), i = 128 (e + 9) + floor(128 f);
//              255 E(x) = BASE[i] + (x - x_i) * SLOPE[i]
//              (x - x_i is exact; a rounded multiply, then a rounded add).
// Within 0.15 of a 16-bit code (1/65535) of the exact encoding everywhere.
#ifndef VELMORA_SRGB_TABLES_H
#define VELMORA_SRGB_TABLES_H

#include <cstdint>
#include <cstring>

namespace velmora {

// Linear light of each sRGB code.
extern const double SRGB_DECODE[256];

// The encoding's nodes: 128 an octave for the 9 octaves from 2^-9, and 1.
const int SRGB_ENCODE_OCTAVES = 9, SRGB_ENCODE_STEPS = 128;
const int SRGB_ENCODE_NODES = SRGB_ENCODE_OCTAVES * SRGB_ENCODE_STEPS + 1;
extern const double SRGB_ENCODE_BASE[SRGB_ENCODE_NODES];
extern const double SRGB_ENCODE_SLOPE[SRGB_ENCODE_NODES];

// Below the first node, 255 * 12.92 (3294.6, rounded to a double).
const double SRGB_ENCODE_LOW = 3294.6;
const double SRGB_ENCODE_FIRST_NODE = 1.0 / 512; // 2^-9

// An IEEE double's bits, shifted right by this, are its exponent and the
// first 7 bits of its fraction: the node number, once the first node's is
// taken away.
const int SRGB_NODE_SHIFT = 52 - 7;
const std::int64_t SRGB_FIRST_NODE_BITS = std::int64_t(1023 - SRGB_ENCODE_OCTAVES) << 7;

inline std::uint64_t double_bits(double x)
{
   std::uint64_t bits;
   std::memcpy(&bits, &x, sizeof bits);
   return bits;
}

inline double bits_double(std::uint64_t bits)
{
   double x;
   std::memcpy(&x, &bits, sizeof x);
   return x;
}

// 255 E(x) for linear light x in [0, 1] (not -0.0), as described above.
inline double srgb_encode_255(double x)
{
   if (x < SRGB_ENCODE_FIRST_NODE)
      return x * SRGB_ENCODE_LOW;
   const std::uint64_t bits = double_bits(x);
   const std::int64_t i = std::int64_t(bits >> SRGB_NODE_SHIFT) - SRGB_FIRST_NODE_BITS;
   const double node = bits_double(bits >> SRGB_NODE_SHIFT << SRGB_NODE_SHIFT);
   return SRGB_ENCODE_BASE[i] + (x - node) * SRGB_ENCODE_SLOPE[i];
}

} // namespace velmora

#endif // VELMORA_SRGB_TABLES_H
