// sRGB in the fine arithmetic's linear light, as tables of IEEE doubles and
// a fixed sequence of IEEE operations: the same bits from every compiler, C
// library and processor, with no pow() or other library function whose last
// bit may differ. How they are made and checked: docs/engine.md ("Linear
// light").
//
// Decoding takes a code 0..255 to linear light 0..1: one table entry each,
// the nearest double to the exact value.
//
// Encoding takes linear light x in [0, 1] to v = 255 E(x), E the sRGB
// encoding (12.92 x up to 0.0031308, 1.055 x^(1/2.4) - 0.055 above):
//   x <= 0.0031308:  v = x * 3294.6;
//   above:           x = 2^e m, m in [1, 2) (e from -9 to 0), t = m - 1.5
//                    (both exact); p = P[6], then p = p * t + P[k] for k from
//                    5 down to 0; y = p * SCALE[e + 9] (2^(5e/12));
//                    v = y * 269.025 - 14.025 (255 * 1.055 and 255 * 0.055).
// Each product and sum is rounded on its own (never fused); the constants
// are the nearest doubles to those written. Within 0.02 of a 16-bit code
// (1/65535 of the scale) of the exact encoding everywhere.
#ifndef VELMORA_SRGB_TABLES_H
#define VELMORA_SRGB_TABLES_H

#include <cstdint>
#include <cstring>

namespace velmora {

// Linear light of each sRGB code.
extern const double SRGB_DECODE[256];

// 2^(5e/12) for e = -9 .. 0 (SRGB_OCTAVE_SCALE[e + 9]), and the polynomial of
// m^(5/12) in t = m - 1.5 (SRGB_POWER_POLYNOMIAL[k] the coefficient of t^k).
const int SRGB_OCTAVES = 10, SRGB_POLYNOMIAL_TERMS = 7;
extern const double SRGB_OCTAVE_SCALE[SRGB_OCTAVES];
extern const double SRGB_POWER_POLYNOMIAL[SRGB_POLYNOMIAL_TERMS];

const double SRGB_LINEAR_TOP = 0.0031308; // the encoding is linear up to here
const double SRGB_LINEAR_SLOPE = 3294.6;  // 255 * 12.92
const double SRGB_POWER_SCALE = 269.025;  // 255 * 1.055
const double SRGB_POWER_OFFSET = 14.025;  // 255 * 0.055

// An IEEE double's exponent field and fraction bits, and the exponent field
// of 1.0.
const std::uint64_t DOUBLE_FRACTION_BITS = (std::uint64_t(1) << 52) - 1;
const std::uint64_t DOUBLE_ONE_BITS = std::uint64_t(1023) << 52;
const int DOUBLE_EXPONENT_SHIFT = 52, DOUBLE_EXPONENT_BIAS = 1023;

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

// The polynomial at t, as described above.
inline double srgb_power_polynomial(double t)
{
   double p = SRGB_POWER_POLYNOMIAL[SRGB_POLYNOMIAL_TERMS - 1];
   for (int k = SRGB_POLYNOMIAL_TERMS - 2; k >= 0; k--)
      p = p * t + SRGB_POWER_POLYNOMIAL[k];
   return p;
}

// 255 E(x) for linear light x in [0, 1], as described above.
inline double srgb_encode_255(double x)
{
   if (x <= SRGB_LINEAR_TOP)
      return x * SRGB_LINEAR_SLOPE;
   const std::uint64_t bits = double_bits(x);
   const int e = int(bits >> DOUBLE_EXPONENT_SHIFT) - DOUBLE_EXPONENT_BIAS;
   const double m = bits_double((bits & DOUBLE_FRACTION_BITS) | DOUBLE_ONE_BITS);
   const double y = srgb_power_polynomial(m - 1.5) * SRGB_OCTAVE_SCALE[e + SRGB_OCTAVES - 1];
   return y * SRGB_POWER_SCALE - SRGB_POWER_OFFSET;
}

} // namespace velmora

#endif // VELMORA_SRGB_TABLES_H
