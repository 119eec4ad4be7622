// The fine yardstick, step by step as gradient.h words it: for each channel
// a double sum from 0.0, s = s + (weight * component) for each source that
// reaches the pixel, in list order; v = min(max(s, 0), 255) (in linear light:
// the components decoded, the sum clamped to [0, 1] and encoded); then the
// code. The sRGB encoding finds the octave with frexp(), not with the bits
// of the double as the engine does.

#include "support/fine_reference.h"
#include "support/reference_render.h"

#include "gradient/dither_tile.h"
#include "gradient/srgb_tables.h"

#include <cmath>

namespace {

double component(int c, bool linear)
{
   if (!linear)
      return (double)c;
   if (c < 0)
      c = 0;
   if (c > 255)
      c = 255;
   return velmora::SRGB_DECODE[c];
}

int channel_of(const GRADIENT_SOURCE *s, int channel)
{
   return channel == 0 ? s->r : channel == 1 ? s->g : s->b;
}

double value_of(double s, bool linear)
{
   if (!linear)
      return std::fmin(std::fmax(s, 0.0), 255.0);
   const double x = std::fmin(std::fmax(s, 0.0), 1.0);
   return std::fmin(reference_encode_255(x), 255.0);
}

int plain_mod(int a, int n)
{
   return ((a % n) + n) % n;
}

} // namespace

double reference_fine_sum(const GRADIENT_LIST *list, int x, int y, bool linear, int channel)
{
   double sum = 0.0;
   const GRADIENT_SOURCE *s = list->first;
   for (int i = 0; i < list->count && s != NULL; i++, s = s->next) {
      const double d = reference_distance(x, y, *s);
      if (d > (double)s->radius)
         continue;
      const double weight = reference_weight(d, s->radius, get_gradient_source_curve(s));
      const double term = weight * component(channel_of(s, channel), linear);
      sum = sum + term;
   }
   return sum;
}

double reference_encode_255(double x)
{
   if (x <= 0.0031308)
      return x * 3294.6; // 255 * 12.92
   int exponent = 0;
   const double mantissa = std::frexp(x, &exponent); // x = mantissa * 2^exponent, mantissa in [0.5, 1)
   const double t = 2 * mantissa - 1.5;              // x = 2^e m, m in [1, 2), t = m - 1.5
   const double *P = velmora::SRGB_POWER_POLYNOMIAL;
   const double p = ((((((P[6] * t + P[5]) * t + P[4]) * t + P[3]) * t + P[2]) * t + P[1]) * t + P[0]);
   const double y = p * velmora::SRGB_OCTAVE_SCALE[(exponent - 1) + 9];
   return y * 269.025 - 14.025; // 255 * 1.055 and 255 * 0.055
}

int reference_code_16(double v)
{
   const double product = v * 257.0;
   const double below = std::floor(product);
   const double fraction = product - below;
   if (fraction > 0.5)
      return (int)below + 1;
   if (fraction < 0.5)
      return (int)below;
   return std::fmod(below, 2.0) == 0.0 ? (int)below : (int)below + 1; // a tie: to even
}

double reference_threshold(int x, int y)
{
   const int rank = velmora::DITHER_RANKS[plain_mod(y, 64)][plain_mod(x, 64)];
   return (rank + 0.5) / 4096;
}

REFERENCE_PIXEL fine_reference_pixel(const GRADIENT_LIST *list, int x, int y, bool linear,
                                     REFERENCE_CODES codes)
{
   int out[3];
   for (int ch = 0; ch < 3; ch++) {
      const double v = value_of(reference_fine_sum(list, x, y, linear, ch), linear);
      if (codes == REFERENCE_CODE_16) {
         out[ch] = reference_code_16(v);
      } else {
         const double t = codes == REFERENCE_DITHER_8 ? reference_threshold(x, y) : 0.5;
         out[ch] = (int)std::fmin(std::floor(v + t), 255.0);
      }
   }
   return {out[0], out[1], out[2]};
}
