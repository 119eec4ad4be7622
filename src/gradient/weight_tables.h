// Weight tables: the weights that the points of one radius (by |dy| = b, then
// |dx| = a) or the vertical lines of one radius (by dx) share, within a memory
// budget; and rows of weights with the zeros the tiles read around them.
#ifndef VELMORA_WEIGHT_TABLES_H
#define VELMORA_WEIGHT_TABLES_H

#include "gradient/kernels/row_kernels.h"
#include "gradient/source_plan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// What the weight tables of one render may take at most.
const std::int64_t TABLE_BUDGET_BYTES = std::int64_t{8} << 20;

// Zero weights before and after every row of weights: a tile that starts or
// ends beyond a source's reach reads zeros there.
const int PAD = MAX_TILE_WIDTH;
// Weights are computed in whole vectors of the widest kernels (fill_padded_row()).
const int VECTOR_ROUNDING = 8;
static_assert(VECTOR_ROUNDING <= PAD, "the zeros after a row of weights take what runs on");

// The weights of one radius. Row b (0 for a line) holds the weights of its
// columns (a for points, dx for lines) from row_lo to row_hi, within reach,
// with `before` entries ahead and `after` zeros behind (see weight_tables.cpp).
struct WEIGHT_TABLE {
   int radius = 0;
   int curve = GRADIENT_CURVE_LINEAR; // the fall-off curve of its sources
   bool point = false;
   std::int64_t b_lo = 0, b_hi = 0; // the rows (0 and 0 for a line)
   // The columns its sources need (|dx| for points, dx for lines), and the
   // first that each row stores (for points, up to a tile before need_lo).
   std::int64_t need_lo = 0, need_hi = -1, store_lo = 0;
   int before = PAD, after = PAD;
   std::vector<std::int32_t> half, row_lo, row_hi; // per row: reach, stored columns
   std::vector<std::int64_t> row_start;            // per row: where column row_lo is in storage
   std::vector<std::uint8_t> filled;
   double *storage = nullptr; // the memory of all tables (WEIGHT_TABLES::memory)
};

struct WEIGHT_TABLES {
   std::vector<WEIGHT_TABLE> tables;
   // One block for all tables: memory of one size from render to render is
   // reused by the allocator, where tables of their own sizes may each be
   // given fresh pages, and pay for their faults, every time.
   std::unique_ptr<double[]> memory;
};

// Chooses tables for the sources and sets each source's table (or -1), lays
// them out in one block and fills those filled at once (line tables, and
// point tables where the kernels copy weights); the other rows are filled
// when first read (table_row()).
void plan_tables(WEIGHT_TABLES &tables, std::vector<PLANNED_SOURCE> &sources, const REGION &region,
                 int tile_width, const ROW_KERNELS &kernels);

// Fills row b of a table (table_row()).
void fill_table_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k);

// Row b of a table, filled when first asked for: where its column row_lo is.
inline const double *table_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   if (!t.filled[i])
      fill_table_row(t, b, k);
   return t.storage + t.row_start[i];
}

// How far row b of a table reaches from its sources, and its first column stored.
inline std::int64_t table_reach(const WEIGHT_TABLE &t, std::int64_t b)
{
   return t.half[std::size_t(b - t.b_lo)];
}
inline std::int64_t table_first_column(const WEIGHT_TABLE &t, std::int64_t b)
{
   return t.row_lo[std::size_t(b - t.b_lo)];
}

// Writes weights w[dx], dx from lo to hi, at row with PAD entries on either
// side: a point's at |dy| = b or a line's; the last `before` entries ahead of
// them and the first `after` behind them are zeros (at most PAD each).
void fill_padded_row(double *row, std::int64_t lo, std::int64_t hi, std::int64_t b, int radius, int curve,
                     bool point, const ROW_KERNELS &k, int before = PAD, int after = PAD);

} // namespace velmora

#endif // VELMORA_WEIGHT_TABLES_H
