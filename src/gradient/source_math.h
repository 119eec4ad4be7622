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

// 1 - d / radius for a pixel in reach. Radius 0 reaches only distance 0, where
// d / radius has no value: such a pixel gets the full colour, as any source does
// at its own position.
inline double source_weight(double distance, int radius)
{
   if (radius == 0)
      return 1.0;
   double q = distance / static_cast<double>(radius);
   q = 1.0 - q;
   return q;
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
