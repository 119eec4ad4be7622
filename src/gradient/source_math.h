// The arithmetic of one source at one pixel, as gradient.h promises it.
// Every step is one IEEE double operation, rounded on its own; every conversion
// to an integer truncates toward zero. Differences are formed in 64 bits so that
// no coordinate can overflow, which changes nothing where 32 bits would do.
#ifndef VELMORA_SOURCE_MATH_H
#define VELMORA_SOURCE_MATH_H

#include "gradient/exact_arithmetic.h"
#include <velmora/gradient.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace velmora {
namespace { // internal linkage, as in exact_arithmetic.h

// Distance from pixel (px, py) to the source. A point source holds dx and dy as
// single-precision floats; the products, the sum and the root are in double.
inline double source_distance(int px, int py, const GRADIENT_SOURCE &s)
{
   switch (s.kind) {
   case GS_AMBIENT:
      return std::fabs(static_cast<double>(s.x));
   case GS_POINT: {
      const float dx = static_cast<float>(std::int64_t{s.x} - px);
      const float dy = static_cast<float>(std::int64_t{s.y} - py);
      const double dx2 = static_cast<double>(dx) * static_cast<double>(dx);
      const double dy2 = static_cast<double>(dy) * static_cast<double>(dy);
      return std::sqrt(dx2 + dy2);
   }
   case GS_HLINE:
      return std::fabs(static_cast<double>(std::int64_t{s.y} - py));
   case GS_VLINE:
      return std::fabs(static_cast<double>(std::int64_t{s.x} - px));
   default:
      return 0.0;
   }
}

// A pixel beyond the radius gets nothing; one exactly at the radius is in reach (weight 0).
inline bool source_out_of_reach(double distance, int radius)
{
   return distance > static_cast<double>(radius);
}

// How many fall-off curves there are: GRADIENT_CURVE_LINEAR .. GRADIENT_CURVE_LIGHT.
const int CURVE_COUNT = GRADIENT_CURVE_LIGHT + 1;

// Whether a code is one of the fall-off curves.
inline bool curve_known(int curve)
{
   return curve >= GRADIENT_CURVE_LINEAR && curve <= GRADIENT_CURVE_LIGHT;
}

// The weight of a fall-off curve at q = d / radius (0 <= q <= 1), each step
// one rounding, as gradient.h writes it.
inline double curve_weight(double q, int curve)
{
   switch (curve) {
   case GRADIENT_CURVE_SMOOTH: {
      const double w = 1.0 - q;
      return (w * w) * (3.0 - 2.0 * w);
   }
   case GRADIENT_CURVE_SHARP: {
      const double w = 1.0 - q;
      return w * w;
   }
   case GRADIENT_CURVE_SOFT:
      return 1.0 - q * q;
   case GRADIENT_CURVE_LIGHT: {
      const double a = q * q;
      const double b = 1.0 - a;
      return (b * b) / (1.0 + 15.0 * a);
   }
   default:
      return 1.0 - q;
   }
}

// The weight of a pixel in reach: 1 - d / radius, or the curve's. Radius 0
// reaches only distance 0, where d / radius has no value: such a pixel gets
// the full colour, as any source does at its own position.
inline double source_weight(double distance, int radius, int curve)
{
   if (radius == 0)
      return 1.0;
   const double q = distance / static_cast<double>(radius);
   return curve_weight(q, curve);
}

// One channel of one source: the weighted component added to the running sum,
// truncated at once. Two roundings (multiply, then add), never a fused one.
inline int add_weighted(int sum, double weight, int component)
{
   double q = weight * static_cast<double>(component);
   q = q + static_cast<double>(sum);
   return truncate_sum(q);
}

} // namespace
} // namespace velmora

#endif // VELMORA_SOURCE_MATH_H
