// The sweep down the rows: the active sources of each row, in list order.

#include "gradient/source_sweep.h"

#include <algorithm>

namespace velmora {

// Rebuilds the active set for row y from two inputs: sources the cursor passes, and active ones
// whose last row is not yet behind. sweep_to_row() calls it when its shortcut fails, and the plan
// must be sorted by first row. The cursor only moves forward, so a smaller y starts again from the
// top and returns true.
bool sweep_with_changes(SWEEP &sweep, const std::vector<PLANNED_SOURCE> &sources, int y)
{
   const bool restart = sweep.started && y < sweep.row;
   if (restart) {
      sweep.cursor = 0;
      sweep.active.clear();
      sweep.next_retire = INT_MAX;
   }
   sweep.started = true;
   sweep.row = y;
   sweep.changed = false;
   sweep.joining.clear();
   // A source whose rows were all skipped is passed without joining.
   for (; sweep.cursor < sources.size() && sources[sweep.cursor].first_row <= y; sweep.cursor++)
      if (sources[sweep.cursor].last_row >= y)
         sweep.joining.push_back(int(sweep.cursor));
   if (sweep.joining.empty() && sweep.next_retire >= y)
      return restart;

   auto by_index = [&sources](int a, int b) { return sources[std::size_t(a)].index < sources[std::size_t(b)].index; };
   if (!std::is_sorted(sweep.joining.begin(), sweep.joining.end(), by_index)) // rows were skipped
      std::sort(sweep.joining.begin(), sweep.joining.end(), by_index);
   sweep.merged.clear();
   sweep.next_retire = INT_MAX;
   std::size_t j = 0;
   auto take = [&](int i) {
      sweep.merged.push_back(i);
      sweep.next_retire = std::min(sweep.next_retire, sources[std::size_t(i)].last_row);
   };
   for (int i : sweep.active) {
      if (sources[std::size_t(i)].last_row < y)
         continue;
      // Merging keeps list order: active 1, 4 with joining 2, 6 gives 1, 2, 4, 6.
      for (; j < sweep.joining.size() && by_index(sweep.joining[j], i); j++)
         take(sweep.joining[j]);
      take(i);
   }
   for (; j < sweep.joining.size(); j++)
      take(sweep.joining[j]);
   sweep.active.swap(sweep.merged);
   sweep.changed = true;
   // With no active source both flags come out true.
   sweep.invariant = std::all_of(sweep.active.begin(), sweep.active.end(), [&sources](int i) {
      const SHAPE shape = sources[std::size_t(i)].shape;
      return shape == SHAPE_EVERYWHERE || shape == SHAPE_COLUMN;
   });
   sweep.only_tables_vary = std::all_of(sweep.active.begin(), sweep.active.end(), [&sources](int i) {
      const PLANNED_SOURCE &p = sources[std::size_t(i)];
      return p.shape == SHAPE_EVERYWHERE || p.shape == SHAPE_COLUMN || (p.shape == SHAPE_POINT && p.table >= 0);
   });
   return restart;
}

} // namespace velmora
