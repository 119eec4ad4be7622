// The fine arithmetic of one pixel, as gradient.h promises it: the sources'
// weighted components added up in double sums, never truncated between
// sources, then made codes of 16 or 8 bits. Each step is one IEEE operation,
// rounded on its own. The kernels (kernels/fine_impl.h) do the same, lane by
// lane; this is what the renderer falls back to, pixel by pixel.
#ifndef VELMORA_FINE_ARITHMETIC_H
#define VELMORA_FINE_ARITHMETIC_H

#include "gradient/dither_tile.h"
#include "gradient/source_record.h"
#include "gradient/source_math.h"
#include "gradient/srgb_tables.h"

#include <cstdint>

namespace velmora {

// What becomes of the sums: where they are added, and what codes they give.
enum class FINE_CODES {
   NEAREST_8, // min(255, floor(v + 0.5))
   DITHER_8,  // min(255, floor(v + t)), t from the dither tile
   CODE_16,   // v * 257 rounded to nearest, ties to even
   SUMS       // no codes: the sums themselves, for a caller that makes codes of its own
};

struct FINE_MODE {
   bool linear;     // sums in linear light
   FINE_CODES codes;
};

// A component as the sums take it: as it is, or clamped to 0..255 and
// decoded to linear light.
inline double fine_component(int c, bool linear)
{
   if (!linear)
      return double(c);
   return SRGB_DECODE[c < 0 ? 0 : c > 255 ? 255 : c];
}

// The three sums of plane position (x, y).
inline void fine_sums(const GRADIENT_LIST &list, int x, int y, bool linear, double sum[3])
{
   sum[0] = sum[1] = sum[2] = 0.0;
   int visited = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      const double d = source_distance(x, y, *s);
      if (source_out_of_reach(d, s->radius))
         continue;
      const double w = source_weight(d, s->radius, source_curve(*s));
      sum[0] = sum[0] + w * fine_component(s->r, linear);
      sum[1] = sum[1] + w * fine_component(s->g, linear);
      sum[2] = sum[2] + w * fine_component(s->b, linear);
   }
}

// A sum as a value 0..255 on the sRGB scale: clamped, or in linear light
// clamped to [0, 1] and encoded.
inline double fine_value(double s, bool linear)
{
   if (!linear) {
      const double v = s > 0.0 ? s : 0.0;
      return v < 255.0 ? v : 255.0;
   }
   double x = s > 0.0 ? s : 0.0;
   x = x < 1.0 ? x : 1.0;
   const double v = srgb_encode_255(x);
   return v < 255.0 ? v : 255.0;
}

// Whole numbers from 0 to 2^52 are exact doubles, and adding 2^52 to a value
// in that range leaves no fraction: the sum is rounded to a whole number,
// to nearest with ties to even, and taking 2^52 away again is exact.
const double ROUNDING_BIAS = 4503599627370496.0;

inline int fine_code_16(double v)
{
   const double product = v * 257.0;
   return int((product + ROUNDING_BIAS) - ROUNDING_BIAS);
}

// v + t, rounded once, then truncated (v + t >= 0: toward zero is floor).
inline int fine_code_8(double v, double t)
{
   const int code = int(v + t);
   return code < 255 ? code : 255;
}

// The threshold an 8-bit code of plane position (x, y) takes.
inline double fine_threshold(FINE_CODES codes, int x, int y)
{
   return codes == FINE_CODES::DITHER_8 ? dither_threshold(x, y) : 0.5;
}

// The code of one channel's sum at plane position (x, y).
inline int fine_code(double s, const FINE_MODE &mode, int x, int y)
{
   const double v = fine_value(s, mode.linear);
   if (mode.codes == FINE_CODES::CODE_16)
      return fine_code_16(v);
   return fine_code_8(v, fine_threshold(mode.codes, x, y));
}

} // namespace velmora

#endif // VELMORA_FINE_ARITHMETIC_H
