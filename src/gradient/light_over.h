// The arithmetic of light over pictures, as gradient.h promises it: the
// blends of a picture's channel i and the light's g, each operation one
// IEEE rounding, and the codes they become.
#ifndef VELMORA_LIGHT_OVER_H
#define VELMORA_LIGHT_OVER_H

#include <velmora/gradient.h>
#include "gradient/fine_arithmetic.h"

namespace velmora {
namespace { // internal linkage, as fine_arithmetic.h

// i and g on 0 .. 255.
template <int BLEND> inline double blend_255(double i, double g)
{
   if (BLEND == GRADIENT_BLEND_MULTIPLY)
      return (i * g) / 255.0;
   if (BLEND == GRADIENT_BLEND_SCREEN)
      return (i + g) - ((i * g) / 255.0);
   const double v = i + g;
   return v < 255.0 ? v : 255.0;
}

// i and g in linear light, on [0, 1].
template <int BLEND> inline double blend_linear(double i, double g)
{
   if (BLEND == GRADIENT_BLEND_MULTIPLY)
      return i * g;
   if (BLEND == GRADIENT_BLEND_SCREEN)
      return (i + g) - (i * g);
   const double v = i + g;
   return v < 1.0 ? v : 1.0;
}

// v >= 0 rounded to the nearest whole number, ties to even (adding 2^52
// leaves no fraction, and taking it away again is exact).
inline int nearest_even(double v)
{
   return int((v + ROUNDING_BIAS) - ROUNDING_BIAS);
}

// A value v on 0 .. 255 as an 8-bit code of the result: to nearest, ties to
// even (t < 0), or min(255, floor(v + t)): the fine arithmetic's codes,
// nearest (t = 0.5) or dithered.
inline int result_code_8(double v, double t)
{
   return t < 0.0 ? nearest_even(v) : fine_code_8(v, t);
}

inline int result_code_16(double v)
{
   return nearest_even(v * 257.0);
}

} // namespace
} // namespace velmora

#endif // VELMORA_LIGHT_OVER_H
