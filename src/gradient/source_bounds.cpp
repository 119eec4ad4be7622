// get_source_bounds(): the rectangle a source may change, by the same
// reach tests the planning uses (source_reach.h).

#include <velmora/gradient.h>
#include "gradient/source_reach.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

int clipped(std::int64_t v)
{
   return int(std::min<std::int64_t>(INT_MAX, std::max<std::int64_t>(INT_MIN, v)));
}

// The largest |dx| a point reaches along its own row (and, alike, |dy| along
// its column): the radius, or beyond 2^24 as far as float rounding carries it.
std::int64_t point_reach(int radius)
{
   using namespace velmora;
   if (radius < EXACT_IN_FLOAT)
      return radius;
   return last_reached(0, rounded_reach(radius), [radius](std::int64_t d) { return point_reaches(d, 0.0, radius); });
}

} // namespace

int get_source_bounds(const GRADIENT_SOURCE *source, int *x0, int *y0, int *x1, int *y1)
{
   using namespace velmora;
   if (!source || !x0 || !y0 || !x1 || !y1)
      return -1;
   const GRADIENT_SOURCE &s = *source;
   if ((s.r == 0 && s.g == 0 && s.b == 0) || s.radius < 0)
      return 0;
   std::int64_t reach_x = INT64_MAX, reach_y = INT64_MAX; // everywhere
   switch (s.kind) {
   case GS_POINT: reach_x = reach_y = point_reach(s.radius); break;
   case GS_HLINE: reach_y = s.radius; break;
   case GS_VLINE: reach_x = s.radius; break;
   default: // ambient light and unknown kinds: one distance everywhere
      if (weight_at(source_distance(0, 0, s), s.radius, GRADIENT_CURVE_LINEAR) == 0.0)
         return 0;
      break;
   }
   const bool all_columns = reach_x == INT64_MAX, all_rows = reach_y == INT64_MAX;
   *x0 = all_columns ? INT_MIN : clipped(std::int64_t{s.x} - reach_x);
   *x1 = all_columns ? INT_MAX : clipped(std::int64_t{s.x} + reach_x);
   *y0 = all_rows ? INT_MIN : clipped(std::int64_t{s.y} - reach_y);
   *y1 = all_rows ? INT_MAX : clipped(std::int64_t{s.y} + reach_y);
   return 1;
}
