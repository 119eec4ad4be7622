// Planning: which sources of the list reach the region, from which row to
// which, sorted for the sweep.

#include "gradient/source_plan.h"
#include "gradient/source_record.h"

#include "gradient/source_reach.h"

#include <algorithm>

namespace velmora {

// Fills p from s if s reaches any pixel of the region.
bool plan_source(const GRADIENT_SOURCE &s, int index, const REGION &region, PLANNED_SOURCE &p)
{
   p.x = s.x;
   p.y = s.y;
   p.radius = s.radius;
   p.curve = std::uint8_t(source_curve(s));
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
      p.weight = weight_at(source_distance(0, 0, s), s.radius, p.curve);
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

std::vector<PLANNED_SOURCE> plan_sources(const GRADIENT_LIST &list, const REGION &region)
{
   // Counted first, so that memory is taken only for the sources that reach
   // the region: one that reaches nothing costs no memory at all.
   PLANNED_SOURCE p;
   std::size_t reaching = 0;
   int index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++)
      reaching += plan_source(*s, index, region, p);
   std::vector<PLANNED_SOURCE> sources;
   sources.reserve(reaching);
   index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++)
      if (plan_source(*s, index, region, p))
         sources.push_back(p);
   return sources;
}

void sort_by_first_row(std::vector<PLANNED_SOURCE> &sources, const REGION &region)
{
   const std::int64_t height = std::int64_t{region.y1} - region.y0;
   if (height > std::int64_t(4 * sources.size()) + 65536) {
      std::stable_sort(sources.begin(), sources.end(), [](const PLANNED_SOURCE &a, const PLANNED_SOURCE &b) {
         return a.first_row < b.first_row;
      });
      return;
   }
   // By counting: how many sources start on each row.
   std::vector<std::size_t> at(std::size_t(height) + 1, 0);
   for (const PLANNED_SOURCE &p : sources)
      at[std::size_t(p.first_row - region.y0) + 1]++;
   for (std::size_t i = 1; i < at.size(); i++)
      at[i] += at[i - 1];
   std::vector<PLANNED_SOURCE> sorted(sources.size());
   for (const PLANNED_SOURCE &p : sources)
      sorted[at[std::size_t(p.first_row - region.y0)]++] = p;
   sources.swap(sorted);
}

} // namespace velmora
