// Where a source reaches, by the per-pixel arithmetic's own distances: what
// planning, the weight tables and a row's items all ask.
#ifndef VELMORA_SOURCE_REACH_H
#define VELMORA_SOURCE_REACH_H

#include "gradient/source_math.h"

#include <cmath>
#include <cstdint>

namespace velmora {

// Integers below this are exact floats: points of a smaller radius have an
// exact reach (an integer square root) and share tables.
const std::int64_t EXACT_IN_FLOAT = std::int64_t{1} << 24;

namespace { // internal linkage, as source_math.h

// The largest a >= 0 with a * a <= n, for 0 <= n < 2^62.
inline std::int64_t isqrt(std::int64_t n)
{
   auto a = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
   while (a > 0 && a * a > n)
      a--;
   while ((a + 1) * (a + 1) <= n)
      a++;
   return a;
}

// A source's weight at distance d: nothing beyond the radius.
inline double weight_at(double d, int radius, int curve)
{
   return source_out_of_reach(d, radius) ? 0.0 : source_weight(d, radius, curve);
}

// How far c is from the range lo .. hi (0 within it).
inline std::int64_t distance_to_range(std::int64_t c, std::int64_t lo, std::int64_t hi)
{
   return c < lo ? lo - c : (c > hi ? c - hi : 0);
}

// Whether a point source of any radius reaches a pixel dx, dy away, with the
// per-pixel arithmetic: dx and dy held as floats, fdy2 the square of dy's.
inline bool point_reaches(std::int64_t dx, double fdy2, int radius)
{
   const double fdx = static_cast<float>(dx);
   return !source_out_of_reach(std::sqrt(fdx * fdx + fdy2), radius);
}

inline double float_square(std::int64_t d)
{
   const double f = static_cast<float>(d);
   return f * f;
}

// Beyond 2^24 the differences are rounded to floats, by at most one part in
// 2^24: no pixel further than this (in either direction) is reached.
inline std::int64_t rounded_reach(int radius)
{
   return std::int64_t{radius} + (radius >> 20) + 2;
}

// The largest a in [lo, hi] with reaches(a), given reaches(lo) and that
// reaches holds up to some a and never after.
template <class REACHES> std::int64_t last_reached(std::int64_t lo, std::int64_t hi, REACHES reaches)
{
   while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo + 1) / 2;
      if (reaches(mid))
         lo = mid;
      else
         hi = mid - 1;
   }
   return lo;
}

} // namespace
} // namespace velmora

#endif // VELMORA_SOURCE_REACH_H
