// The sweep down the rows: which planned sources reach row y, in list order.
// A source joins at its first row and leaves after its last.
#ifndef VELMORA_SOURCE_SWEEP_H
#define VELMORA_SOURCE_SWEEP_H

#include "gradient/source_plan.h"

#include <climits>
#include <cstddef>
#include <vector>

namespace velmora {

struct SWEEP {
   bool started = false; // whether row holds the last row swept to
   int row = 0;
   std::size_t cursor = 0;    // the sources before it have joined
   int next_retire = INT_MAX; // the smallest last row of the active sources
   std::vector<int> active;   // the sources that reach the row (places in the plan), in list order
   std::vector<int> merged, joining; // scratch of sweep_to_row()
   bool changed = true; // whether the last step changed the active sources
   // Whether they all weigh the same on every row (ambient light, unknown
   // kinds, vertical lines): then while they stay, so does the row.
   bool invariant = true;
   // Whether they do but for points with tables (no horizontal lines, no
   // points without a table): then while they stay, a row's items are the
   // last row's with each point's parts read again (follow_items()).
   bool only_tables_vary = true;
};

// The step of sweep_to_row() that has work to do: sources join or leave, or
// the sweep goes back to the top.
bool sweep_with_changes(SWEEP &sweep, const std::vector<PLANNED_SOURCE> &sources, int y);

// Moves the sweep to row y (sources: the plan's, sorted by first row).
// Rows are cheapest from the top down; going back up starts again from the
// top, and returns true. Inline, as it is called once a row and most rows
// change nothing.
inline bool sweep_to_row(SWEEP &sweep, const std::vector<PLANNED_SOURCE> &sources, int y)
{
   if (sweep.started && y == sweep.row)
      return false;
   if (sweep.started && y > sweep.row && sweep.next_retire >= y &&
       (sweep.cursor == sources.size() || sources[sweep.cursor].first_row > y)) {
      sweep.row = y;
      sweep.changed = false;
      return false;
   }
   return sweep_with_changes(sweep, sources, y);
}

} // namespace velmora

#endif // VELMORA_SOURCE_SWEEP_H
