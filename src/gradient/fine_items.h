// The items of a row in the fine arithmetic: what each active source adds to
// the row's double sums (FINE_ITEM), in list order, and which tiles each
// reaches, as the fine kernels take them. The sources themselves come from
// the planning both arithmetics share (source_plan.h, source_sweep.h); what
// the fine sums need of each beyond that is a FINE_SOURCE.
#ifndef VELMORA_FINE_ITEMS_H
#define VELMORA_FINE_ITEMS_H

#include "gradient/kernels/fine_kernels.h"
#include "gradient/region.h"
#include "gradient/source_plan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// What the fine sums take of one planned source.
struct FINE_SOURCE {
   double value[3];                   // the components as the sums take them
   double product[3];                 // SHAPE_EVERYWHERE: weight * value
   std::int64_t column_lo, column_hi; // SHAPE_COLUMN, SHAPE_POINT: the strip's columns it may reach
   int tile_lo, tile_hi;              // SHAPE_COLUMN: the tiles it reaches
   const double *column_weights;      // SHAPE_COLUMN: its weights kept for the strip, or null
};

// The strip, its tiles and the kernels that the items are made for.
struct FINE_STRIP_SHAPE {
   REGION strip;
   int tile_width, tiles;
   const ROW_KERNELS &weights; // computes the weights, as the per-pixel arithmetic does
   std::size_t batch_tiles;    // fine_batch_tiles()
};

// The fine side of a plan: a FINE_SOURCE for each planned source (in the
// plan's order), and the kept weights of vertical lines.
struct FINE_SOURCES {
   std::vector<FINE_SOURCE> of;
   std::vector<double> column_memory;
};

// Fills `fine` for the planned sources of the strip: their values (decoded to
// linear light if asked), their columns and, within weight_budget bytes,
// vertical lines' weights for the whole strip. May throw std::bad_alloc.
void plan_fine_sources(FINE_SOURCES &fine, const std::vector<PLANNED_SOURCE> &sources, const FINE_STRIP_SHAPE &shape,
                       bool linear, long long weight_budget);

// A row's items and the memory they are made in, kept from row to row.
struct FINE_ITEMS {
   // Weights computed for the row: where in the scratch memory they go and
   // how they are made.
   struct PENDING {
      std::size_t item;
      std::size_t at;
      int n;
      double first_dx; // dx of the first column (pixel minus source)
      bool point;      // a point's weights, else a line's
      double dy2;      // a point's dy * dy, dy held as a float
      int radius;      // 0: weight 1 at dx 0 alone
      int curve;       // the source's fall-off curve
   };
   std::vector<FINE_ITEM> items;
   std::vector<std::pair<int, int>> item_tiles; // each item's tiles [first, end)
   std::vector<PENDING> pending;
   std::size_t scratch_size = 0;              // what the batch's pending weights need
   std::unique_ptr<double[]> scratch;         // where they are computed
   std::size_t scratch_capacity = 0;
   std::vector<std::int32_t> tile_items, tile_start, fill_at;
   std::size_t tiles_covered = 0; // by the items of the batch
};

// What one batch of a row's items may hold, so that a row of any number of
// sources takes bounded memory: items whose tiles add up to FINE_BATCH_ROWS
// rows of the strip, or to the kernels' batch_weight_bytes of weights where
// that is more (a narrow strip takes more of its rows at once: a batch's end
// costs a store and a load of every sum), and at most FINE_BATCH_ITEMS items. A row
// beyond them is rendered in batches, the sums kept between them
// (FINE_OUTPUT::SUMS, then sums_in), which changes no rounding: each pixel
// still takes its sources in list order.
const int FINE_BATCH_ROWS = 16;
const std::size_t FINE_BATCH_ITEMS = 4096;

// How many tiles' worth of items a batch of a strip of `tiles` tiles holds
// with the kernels.
std::size_t fine_batch_tiles(int tiles, const FINE_KERNELS &kernels);

// Makes room for the items of a batch from `sources` sources, once, so that
// the lists never grow (and copy themselves) while rows are rendered. May
// throw std::bad_alloc.
void reserve_fine_items(FINE_ITEMS &items, std::size_t sources);

// Makes the items of row y from the active sources active[0 .. n - 1] (places
// in `sources`, in list order), as many as one batch holds (one at least),
// and the row that hands them to the kernels: its items, their tiles and,
// for the row's first batch, the base sums every tile starts from (later
// batches start from the sums the batch before left). Sets *taken to how
// many sources it took. The row's output is for the caller to set. May
// throw std::bad_alloc.
FINE_ROW make_fine_items(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape, const std::vector<PLANNED_SOURCE> &sources,
                         const FINE_SOURCES &fine, const int *active, std::size_t n, bool first_batch, int y,
                         std::size_t *taken);

} // namespace velmora

#endif // VELMORA_FINE_ITEMS_H
