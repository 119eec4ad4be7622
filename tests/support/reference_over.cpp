// Written from gradient.h's definitions of light over pictures, step by step.

#include "support/reference_over.h"

#include "support/fine_reference.h"
#include "support/reference_render.h"

#include "gradient/srgb_tables.h"

#include <cmath>

// Only an exact half looks at parity: 2.5 gives 2 and 3.5 gives 4.
int reference_round_even(double v)
{
   const double below = std::floor(v);
   const double fraction = v - below;
   if (fraction > 0.5)
      return (int)below + 1;
   if (fraction < 0.5)
      return (int)below;
   return std::fmod(below, 2.0) == 0.0 ? (int)below : (int)below + 1;
}

double reference_light(const GRADIENT_LIST *list, int x, int y, int ch, REFERENCE_LIGHT light)
{
   if (light == REFERENCE_CLASSIC) {
      const REFERENCE_RGB p = reference_pixel(list, x, y);
      return ch == 0 ? p.r : ch == 1 ? p.g : p.b;
   }
   const double s = reference_fine_sum(list, x, y, light == REFERENCE_FINE_LINEAR, ch);
   const double top = light == REFERENCE_FINE_LINEAR ? 1.0 : 255.0;
   if (s < 0.0)
      return 0.0;
   return s > top ? top : s;
}

namespace {

// top is the value of full light in the units of i and g, 1 or 255, and products are scaled back
// to it. With i = 128 and g = 255, multiply gives 128, while screen and the plain sum both give
// 255.
double blend_of(double i, double g, int blend, double top)
{
   if (blend == GRADIENT_BLEND_MULTIPLY) {
      const double product = i * g;
      return top == 1.0 ? product : product / 255.0;
   }
   if (blend == GRADIENT_BLEND_SCREEN) {
      const double sum = i + g;
      const double product = i * g;
      return sum - (top == 1.0 ? product : product / 255.0);
   }
   const double sum = i + g;
   return sum < top ? sum : top;
}

int code_of(double v, REFERENCE_LIGHT light, int result_depth, bool dither, int x, int y)
{
   if (result_depth == 16)
      return reference_code_16(v);
   if (light == REFERENCE_CLASSIC)
      return reference_round_even(v);
   // Without dither, a half goes up here, unlike in the classic case: 2.5 gives 3.
   const double t = dither ? reference_threshold(x, y) : 0.5;
   return (int)std::fmin(std::floor(v + t), 255.0);
}

} // namespace

// In linear light the value indexes the decoding table and g is 0 to 1; the result is encoded back
// to the 0 to 255 scale before rounding. Otherwise a 16-bit value is first divided by 257, so that
// 65535 becomes 255.
int reference_over_code(unsigned value, int depth, double g, int blend, REFERENCE_LIGHT light, int result_depth,
                        bool dither, int x, int y)
{
   double v;
   if (light == REFERENCE_FINE_LINEAR) {
      const double i = velmora::SRGB_DECODE[value]; // 8-bit pictures
      double r = blend_of(i, g, blend, 1.0);
      r = r < 0.0 ? 0.0 : (r > 1.0 ? 1.0 : r);
      v = std::fmin(reference_encode_255(r), 255.0);
   } else {
      const double i = depth == 8 ? (double)value : (double)value / 257.0;
      v = blend_of(i, g, blend, 255.0);
   }
   return code_of(v, light, result_depth, dither, x, y);
}

// 255 * 257 = 65535, so both ends of the range map exactly. Going down, 32768 / 257 is about
// 127.502 and gives 128.
int reference_alpha(unsigned value, int depth, int result_depth)
{
   if (depth == result_depth)
      return (int)value;
   if (result_depth == 16)
      return (int)value * 257;
   return reference_round_even((double)value / 257.0);
}

// Alpha is the brightest channel and the colours are divided by it, so that colour times alpha
// gives the light again. Light (100, 50, 0) has alpha 100 and colours 255, 127.5 and 0, and at 8
// bits the middle one rounds to 128. No light gives four zeros, without a division by zero.
void reference_layer(const GRADIENT_LIST *list, int x, int y, REFERENCE_LIGHT light, int result_depth, int out[4])
{
   double g[3];
   for (int ch = 0; ch < 3; ch++) {
      g[ch] = reference_light(list, x, y, ch, light);
      if (light == REFERENCE_FINE_LINEAR)
         g[ch] = std::fmin(reference_encode_255(g[ch]), 255.0);
   }
   double a = g[0];
   if (g[1] > a)
      a = g[1];
   if (g[2] > a)
      a = g[2];
   for (int ch = 0; ch < 3; ch++) {
      const double c = a == 0.0 ? 0.0 : (g[ch] * 255.0) / a;
      out[ch] = result_depth == 16 ? reference_code_16(c) : reference_round_even(c);
   }
   out[3] = result_depth == 16 ? reference_code_16(a) : reference_round_even(a);
}
