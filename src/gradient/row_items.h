// The items of a row: what each active source does to the row's sums, as the
// row kernels take it (ROW_ITEM), and the columns it reaches. Every row's
// items are made by one path, each in the place of the last row's item there,
// noting whether it is that item again: a row whose items and base are the
// last row's is the last row (row_renderer.cpp). A row on which only points
// with tables weigh otherwise keeps the last row's items, the points' parts
// moved (follow_items()).
#ifndef VELMORA_ROW_ITEMS_H
#define VELMORA_ROW_ITEMS_H

#include "gradient/kernels/row_kernels.h"
#include "gradient/source_plan.h"
#include "gradient/sum_bounds.h"
#include "gradient/weight_tables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// The columns lo .. hi of a row that an item reaches (from the strip's
// first), and the source that made it (its place in the plan; the first, for
// whole numbers of several row-wide sources added up).
struct SPAN {
   std::int32_t lo, hi;
   std::int32_t source;
};

struct ROW_ITEMS {
   // The items made for the row so far, and beyond them the last row's.
   std::vector<ROW_ITEM> items;
   std::vector<SPAN> spans;
   std::size_t count = 0;
   // Whether the items made so far are the last row's items in their places.
   bool same = false;
   // The number of channels times columns of the items made so far.
   std::int64_t channel_columns = 0;
   // Weights of the points without a table, computed for the row: room for
   // several rows' worth, used from the start again after each batch.
   std::unique_ptr<double[]> scratch;
   std::size_t scratch_size = 0, scratch_used = 0;
};

// What the items are made with besides the sources: the strip's columns
// [x0, x1), the kernels' tile width, the tables (their rows filled when first
// read) and the kernels.
struct ITEM_CONTEXT {
   int x0, x1, tile_width;
   WEIGHT_TABLES &tables;
   const ROW_KERNELS &kernels;
};

// Items a batch holds before the kernels take it, so that a row of any number
// of sources takes bounded memory.
const int BATCH_ITEMS = 16384;

// Makes room for the items of a render over `width` columns: at most
// BATCH_ITEMS + 1 items from `sources` (a source makes two at most), and the
// scratch its points without a table need. Returns the most items a batch holds.
std::size_t reserve_items(ROW_ITEMS &items, const std::vector<PLANNED_SOURCE> &sources, int width);

// Starts the items of a row, or of the next batch of one; `comparable` says
// whether the items held are all the last row's, to be compared with.
void begin_items(ROW_ITEMS &items, bool comparable);

// Adds the items of the sources active[0 .. n - 1] (places in `sources`) on
// row y, in order, and their steps to the sums. Stops before a source for
// which the batch has no room, and returns how many sources it took.
std::size_t add_sources(ROW_ITEMS &items, ROW_SUMS &sums, const ITEM_CONTEXT &context,
                        const std::vector<PLANNED_SOURCE> &sources, const int *active, std::size_t n, int y);

// Makes row y's items from the last row's, where they are the items
// add_sources() made for the same active sources on that row, in one batch,
// and only points with tables weigh otherwise on this row: each point's
// parts read again (the rest, and the sums' bounds, are as they were). Returns
// false where a point's parts are not the ones it had (it crossed the first
// column of its tile, or left the strip); the items are then changed, no
// longer comparable, and to be made by add_sources(). Else the items are
// ended as by end_items(), and `same` says whether they are the last row's.
bool follow_items(ROW_ITEMS &items, const ITEM_CONTEXT &context, const std::vector<PLANNED_SOURCE> &sources,
                  const int *active, std::size_t n, int y);

// Ends the items of a row: the last row's beyond them are dropped. Returns
// whether the row's items are the last row's, all of them.
bool end_items(ROW_ITEMS &items);

} // namespace velmora

#endif // VELMORA_ROW_ITEMS_H
