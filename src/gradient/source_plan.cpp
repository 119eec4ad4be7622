// Planning: which sources of the list reach the region, from which row to
// which, sorted for the sweep.

#include "gradient/source_plan.h"

#include "gradient/source_reach.h"

#include <algorithm>

namespace velmora {

namespace {

// Fills p from s if s reaches any pixel of the region.
bool plan_source(const GRADIENT_SOURCE &s, int index, const REGION &region, PLANNED_SOURCE &p)
{
   p.x = s.x;
   p.y = s.y;
   p.radius = s.radius;
   p.index = index;
   p.table = -1;
   p.component[0] = s.r;
   p.component[1] = s.g;
   p.component[2] = s.b;
   p.weight = 0;
   if ((s.r == 0 && s.g == 0 && s.b == 0) || s.radius < 0)
      return false; // adds nothing anywhere (a hand-made list may hold a negative radius)

   const std::int64_t r = s.radius, y0 = region.y0, y1 = region.y1 - 1;
   std::int64_t first = y0, last = y1;
   switch (s.kind) {
   case GS_POINT: {
      p.shape = SHAPE_POINT;
      // The nearest column and row of the region; reach falls with |dx| and |dy|.
      const std::int64_t dx = distance_to_range(s.x, region.x0, region.x1 - 1);
      const std::int64_t dy = distance_to_range(s.y, y0, y1);
      std::int64_t b_max;
      if (r < EXACT_IN_FLOAT) {
         if (dx > r || dy > r || dx * dx + dy * dy > r * r)
            return false;
         b_max = isqrt(r * r - dx * dx);
      } else {
         if (!point_reaches(dx, float_square(dy), s.radius))
            return false;
         b_max = last_reached(dy, rounded_reach(s.radius),
                              [&](std::int64_t b) { return point_reaches(dx, float_square(b), s.radius); });
      }
      first = std::max(y0, s.y - b_max);
      last = std::min(y1, s.y + b_max);
      break;
   }
   case GS_HLINE:
      p.shape = SHAPE_ROW;
      first = std::max(y0, s.y - r);
      last = std::min(y1, s.y + r);
      break;
   case GS_VLINE:
      p.shape = SHAPE_COLUMN;
      if (distance_to_range(s.x, region.x0, region.x1 - 1) > r)
         return false;
      break;
   default: // ambient and unknown kinds: the same distance at every pixel
      p.shape = SHAPE_EVERYWHERE;
      p.weight = weight_at(source_distance(0, 0, s), s.radius);
      if (p.weight == 0.0)
         return false;
      break;
   }
   if (first > last)
      return false;
   p.first_row = int(first);
   p.last_row = int(last);
   return true;
}

} // namespace

// One walk through the list to find the sources, one to store them in place.
std::vector<PLANNED_SOURCE> plan_sources(const GRADIENT_LIST &list, const REGION &region)
{
   std::vector<int> where; // per source: its row within the region, then its place; -1: dropped
   where.reserve(std::size_t(std::max(list.count, 0)));
   std::size_t kept = 0;
   int index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++) {
      PLANNED_SOURCE p;
      const bool reaches = plan_source(*s, index, region, p);
      where.push_back(reaches ? p.first_row - region.y0 : -1);
      kept += reaches;
   }

   const std::int64_t height = std::int64_t{region.y1} - region.y0;
   if (height <= std::int64_t(4 * kept) + 65536) {
      // By counting: how many sources start on each row.
      std::vector<std::size_t> at(std::size_t(height) + 1, 0);
      for (int w : where)
         if (w >= 0)
            at[std::size_t(w) + 1]++;
      for (std::size_t i = 1; i < at.size(); i++)
         at[i] += at[i - 1];
      for (int &w : where)
         if (w >= 0)
            w = int(at[std::size_t(w)]++);
   } else {
      std::vector<std::uint64_t> keys;
      keys.reserve(kept);
      for (std::size_t i = 0; i < where.size(); i++)
         if (where[i] >= 0)
            keys.push_back(std::uint64_t(where[i]) << 32 | i);
      std::sort(keys.begin(), keys.end());
      for (std::size_t k = 0; k < keys.size(); k++)
         where[keys[k] & 0xffffffffu] = int(k);
   }

   std::vector<PLANNED_SOURCE> sources(kept);
   index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++)
      if (where[std::size_t(index)] >= 0)
         plan_source(*s, index, region, sources[std::size_t(where[std::size_t(index)])]);
   return sources;
}

} // namespace velmora
