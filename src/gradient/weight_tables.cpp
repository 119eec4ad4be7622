// Weight tables: which to make within the budget (sizing), where their rows
// go (layout) and how their weights are made (fill).

#include "gradient/weight_tables.h"

#include "gradient/scratch_memory.h"
#include "gradient/source_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace velmora {

namespace {

// Memory for all weight tables of one render together.
// How many times, on average, each weight of a table must be read for it to be
// made: memory that lasts the whole render has to earn its keep (measured).
const double MIN_TABLE_USES = 2;
// The doubles of ALIGNMENT_BYTES in a table row.
const std::int64_t TABLE_ALIGNMENT = ALIGNMENT_BYTES / sizeof(double);

// ---------------------------------------------------------------------------
// Sizing: what the sources need, and what a table for them costs.

// The columns a source needs from its table: its dx over the region, within reach.
void needed_columns(const PLANNED_SOURCE &p, const REGION &region, std::int64_t *lo, std::int64_t *hi)
{
   *lo = std::max<std::int64_t>(-std::int64_t{p.radius}, std::int64_t{region.x0} - p.x);
   *hi = std::min<std::int64_t>(p.radius, std::int64_t{region.x1} - 1 - p.x);
}

// The distances |dx| a point needs from its table, given its dx.
void needed_distances(std::int64_t dx_lo, std::int64_t dx_hi, std::int64_t *lo, std::int64_t *hi)
{
   *lo = dx_lo > 0 ? dx_lo : (dx_hi < 0 ? -dx_hi : 0);
   *hi = std::max(std::llabs(dx_lo), std::llabs(dx_hi));
}

// The rows (|dy|) a point needs from its table.
void needed_rows(const PLANNED_SOURCE &p, std::int64_t *lo, std::int64_t *hi)
{
   const std::int64_t a = std::llabs(std::int64_t{p.y} - p.first_row);
   const std::int64_t b = std::llabs(std::int64_t{p.y} - p.last_row);
   *lo = (p.y >= p.first_row && p.y <= p.last_row) ? 0 : std::min(a, b);
   *hi = std::max(a, b);
}

// How a point table's rows are laid out, given the distances a = |dx| its
// sources need. A row holds w[a] for a from store_lo, and the kernels read it
// forwards right of a source and backwards left of it (row_items.cpp): the
// part left of the source's own tile backwards from a = 1 on, the rest
// forwards from the tile's first column, where a may be as low as
// -(tile_width - 1). So where a row starts at a = 0 the tile_width - 1 entries
// before it hold w[-a] = w[a] (-dx rounds to the negated float), and no part
// ever reads a = 0 for a column that is not the source's. Where every source
// is far enough from the region's columns, no tile comes that close: the row
// starts tile_width - 1 short of the nearest a needed, and no entries come
// before it. The zeros after a row are what tiles read beyond reach, and
// where the kernels compute whole vectors past the end (fill_weights()).
void point_row_layout(WEIGHT_TABLE &t, int tile_width)
{
   t.store_lo = std::max<std::int64_t>(t.need_lo - (tile_width - 1), 0);
   t.before = t.store_lo == 0 ? tile_width - 1 : 0;
   t.after = std::max(tile_width, VECTOR_ROUNDING);
}

// The columns row b of a table holds, within reach; returns the reach.
std::int64_t stored_columns(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t *lo, std::int64_t *hi)
{
   const std::int64_t half = t.point ? isqrt(std::int64_t{t.radius} * t.radius - b * b) : t.radius;
   *lo = t.point ? t.store_lo : std::max(t.store_lo, -half);
   *hi = std::min(t.need_hi, half);
   return half;
}

struct CANDIDATE {
   WEIGHT_TABLE table;
   std::vector<int> users;
   std::int64_t bytes;
   double uses;   // how often each entry is read, on average
   double saving; // weights it saves computing, per byte
};

// The shape of a table for these sources, and what it costs. Returns false if
// its bookkeeping alone would not fit in `budget` bytes.
bool shape_table(CANDIDATE &c, const std::vector<PLANNED_SOURCE> &sources, const REGION &region,
                 int tile_width, std::int64_t budget)
{
   WEIGHT_TABLE &t = c.table;
   const std::int64_t width = std::int64_t{region.x1} - region.x0;
   t.need_lo = INT64_MAX;
   t.need_hi = INT64_MIN;
   t.b_lo = INT64_MAX;
   t.b_hi = 0;
   double computed = 0; // the weights its sources would compute without it
   for (int i : c.users) {
      const PLANNED_SOURCE &p = sources[std::size_t(i)];
      std::int64_t lo, hi;
      needed_columns(p, region, &lo, &hi);
      if (t.point)
         needed_distances(lo, hi, &lo, &hi);
      t.need_lo = std::min(t.need_lo, lo);
      t.need_hi = std::max(t.need_hi, hi);
      if (t.point) {
         needed_rows(p, &lo, &hi);
         t.b_lo = std::min(t.b_lo, lo);
         t.b_hi = std::max(t.b_hi, std::min<std::int64_t>(hi, t.radius));
      }
      const double rows = double(p.last_row) - p.first_row + 1;
      computed += rows * double(std::min<std::int64_t>(2 * std::int64_t{t.radius} + 1, width));
   }
   if (t.point) {
      point_row_layout(t, tile_width);
   } else {
      t.b_lo = t.b_hi = 0;
      t.store_lo = t.need_lo;
   }

   const std::int64_t rows = t.b_hi - t.b_lo + 1;
   const std::int64_t row_bytes = (t.before + t.after) * std::int64_t(sizeof(double)) + 25;
   if (rows * row_bytes > budget)
      return false;
   std::int64_t entries = 0, weights = 0;
   for (std::int64_t b = t.b_lo; b <= t.b_hi; b++) {
      std::int64_t lo, hi;
      stored_columns(t, b, &lo, &hi);
      if (lo <= hi) {
         entries += hi - lo + 1 + t.before + t.after + TABLE_ALIGNMENT - 1;
         weights += hi - lo + 1;
      }
   }
   // A line's row is computed on one side of the source and mirrored to the other.
   const double table_computes = t.point ? double(weights) : double(weights) / 2;
   c.bytes = entries * std::int64_t(sizeof(double)) + rows * 25;
   c.uses = computed / double(std::max<std::int64_t>(weights, 1));
   c.saving = (computed - table_computes) / double(std::max<std::int64_t>(c.bytes, 1));
   return c.bytes <= budget;
}

// ---------------------------------------------------------------------------
// Layout.

// The first place from `at` on for entry `lo` of a row such that its entry 0
// (a or dx, real or not) falls on a whole vector of the widest kernels: where a
// source's column is on one too, the kernels' loads of its weights are aligned.
std::int64_t aligned_entry(std::int64_t at, std::int64_t lo)
{
   const std::int64_t skew = ((at - lo) % TABLE_ALIGNMENT + TABLE_ALIGNMENT) % TABLE_ALIGNMENT;
   return skew == 0 ? at : at + TABLE_ALIGNMENT - skew;
}

// Lays out a table's rows in the tables' memory from *size on, and adds
// them to *size; nothing is computed yet.
void lay_out_table(WEIGHT_TABLE &t, std::int64_t *size)
{
   const std::size_t rows = std::size_t(t.b_hi - t.b_lo + 1);
   t.half.resize(rows);
   t.row_lo.resize(rows);
   t.row_hi.resize(rows);
   t.row_start.resize(rows);
   t.filled.assign(rows, 0);
   for (std::size_t i = 0; i < rows; i++) {
      const std::int64_t b = t.b_lo + std::int64_t(i);
      std::int64_t lo, hi;
      t.half[i] = std::int32_t(stored_columns(t, b, &lo, &hi));
      t.row_lo[i] = std::int32_t(lo);
      t.row_hi[i] = std::int32_t(hi);
      if (lo > hi) {
         t.row_start[i] = *size;
         continue;
      }
      t.row_start[i] = aligned_entry(*size + t.before, lo);
      *size = t.row_start[i] + (hi - lo + 1) + t.after;
   }
}

// ---------------------------------------------------------------------------
// Fill.

// Computes w[dx] for dx from lo to hi (within reach): a point's at |dy| = b,
// or a line's. The left of the source is mirrored from its right where that
// holds it: the weight of -dx is the weight of dx, as -dx rounds to the
// negated float.
//
// The kernels compute whole vectors, past `hi` by up to VECTOR_ROUNDING - 1
// into the zeros after it (w must have room): what lands there is the weight
// of a dx beyond the source's reach, 0, or, where the columns its sources
// need end before its reach, the weight of a column beyond the region's, which
// no pixel reads. Past the end of a part before `hi`, they write the weights
// that are there already.
void fill_weights(double *w, std::int64_t lo, std::int64_t hi, std::int64_t b, int radius, int curve, bool point,
                  const ROW_KERNELS &k)
{
   if (radius == 0) {
      w[0] = 1.0; // the source's own pixel, with its full colour
      return;
   }
   const double dy2 = double(b) * double(b), r = double(radius);
   auto compute = [&](std::int64_t from, std::int64_t to) {
      if (from > to)
         return;
      const int n = int((to - from + VECTOR_ROUNDING) / VECTOR_ROUNDING * VECTOR_ROUNDING);
      if (point)
         k.point_weights(w + from, double(from), dy2, r, n, curve);
      else
         k.line_weights(w + from, double(from), r, n, curve);
   };
   const std::int64_t right_lo = std::max<std::int64_t>(lo, 0);
   const std::int64_t left_hi = std::min<std::int64_t>(hi, -1);
   const std::int64_t mirror_lo = std::max(lo, -hi), mirror_hi = std::min(left_hi, -right_lo);
   if (right_lo <= hi && mirror_lo <= mirror_hi) {
      compute(mirror_hi + 1, left_hi); // may run on into the right: computed again after
      compute(right_lo, hi);
      k.mirror(w + mirror_lo, w - mirror_lo, int(mirror_hi - mirror_lo + 1));
      compute(lo, mirror_lo - 1); // may run on into the mirrored part: the same weights
   } else {
      compute(lo, left_hi);
      compute(right_lo, hi);
   }
}

// Where entry a of row b of a point table is.
double *point_entry(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t a)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   return t.storage + t.row_start[i] + (a - t.row_lo[i]);
}

// The entries a = lo .. hi of row b of a point table that can be copied from
// the rows before it (none where lo > hi): the weight at (a, b) is the weight
// at (b, a), the same sum of the same two exact squares, so entry a < b of
// row b is entry b of row a, which each row a from the table's first holds
// where the table's columns reach b (a^2 + b^2 within the radius puts b
// within row a's reach).
void copied_entries(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t *lo, std::int64_t *hi)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   *lo = std::max<std::int64_t>(t.row_lo[i], t.b_lo);
   *hi = b > t.need_hi ? *lo - 1 : std::min<std::int64_t>(t.row_hi[i], b - 1);
}

// Row b of a point table, w[a] from row_lo to row_hi, but the entries
// copy_lo .. copy_hi, which are left to be copied; and the zeros after
// (point_row_layout()).
void compute_point_row(WEIGHT_TABLE &t, std::int64_t b, std::int64_t copy_lo, std::int64_t copy_hi,
                       const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   const std::int64_t lo = t.row_lo[i], hi = t.row_hi[i];
   if (lo > hi)
      return;
   double *row = t.storage + t.row_start[i]; // w[lo]
   std::memset(row + (hi - lo + 1), 0, std::size_t(t.after) * sizeof *row); // all bits 0: +0.0
   if (t.radius == 0) {
      row[0] = 1.0; // the source's own pixel, with its full colour
      return;
   }
   const double dy2 = double(b) * double(b), radius = double(t.radius);
   auto compute = [&](std::int64_t from, std::int64_t to) { // may run on past `to`: see fill_weights()
      if (from <= to)
         k.point_weights(row + (from - lo), double(from), dy2, radius,
                         int((to - from + VECTOR_ROUNDING) / VECTOR_ROUNDING * VECTOR_ROUNDING), t.curve);
   };
   if (copy_lo > copy_hi) {
      compute(lo, hi);
   } else {
      compute(lo, copy_lo - 1); // may run on into the copies, to be overwritten
      compute(copy_hi + 1, hi);
   }
}

// The entries before row b's first, mirrored (point_row_layout()), once the
// others are in place.
void mirror_point_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   t.filled[i] = 1;
   if (t.before > 0 && t.row_lo[i] <= t.row_hi[i]) { // row_lo is 0: w[-a] = w[a]
      double *row = t.storage + t.row_start[i];
      k.mirror(row - t.before, row + t.before, t.before);
   }
}

// A whole point table, its rows in order, copying what the rows before give
// (copied_entries()). Each TRANSPOSE_BLOCK rows at a time: their copies come,
// where they can, TRANSPOSE_BLOCK columns at a time, from as many rows before
// them read across, one transposed block each; the rest one by one.
void fill_point_table(WEIGHT_TABLE &t, const ROW_KERNELS &k)
{
   for (std::int64_t first = t.b_lo; first <= t.b_hi; first += TRANSPOSE_BLOCK) {
      const int rows = int(std::min<std::int64_t>(TRANSPOSE_BLOCK, t.b_hi - first + 1));
      std::int64_t copy_lo[TRANSPOSE_BLOCK], copy_hi[TRANSPOSE_BLOCK];
      std::int64_t blocks_lo = INT64_MIN, blocks_hi = INT64_MAX; // what every row copies
      for (int r = 0; r < rows; r++) {
         copied_entries(t, first + r, &copy_lo[r], &copy_hi[r]);
         compute_point_row(t, first + r, copy_lo[r], copy_hi[r], k);
         blocks_lo = std::max(blocks_lo, copy_lo[r]);
         blocks_hi = std::min(blocks_hi, copy_hi[r]); // below first: the rows read are complete
      }
      std::int64_t a = blocks_lo;
      if (rows == TRANSPOSE_BLOCK) {
         for (; a + TRANSPOSE_BLOCK - 1 <= blocks_hi; a += TRANSPOSE_BLOCK) {
            double *out[TRANSPOSE_BLOCK];
            const double *in[TRANSPOSE_BLOCK];
            for (int r = 0; r < TRANSPOSE_BLOCK; r++) {
               out[r] = point_entry(t, first + r, a);
               in[r] = point_entry(t, a + r, first);
            }
            k.transpose_block(out, in);
         }
      }
      for (int r = 0; r < rows; r++) {
         const std::int64_t b = first + r;
         for (std::int64_t c = std::max(copy_lo[r], a); c <= copy_hi[r]; c++)
            *point_entry(t, b, c) = *point_entry(t, c, b); // row c < b: computed there
         mirror_point_row(t, b, k);
      }
   }
}

} // namespace

void fill_padded_row(double *row, std::int64_t lo, std::int64_t hi, std::int64_t b, int radius, int curve,
                     bool point, const ROW_KERNELS &k, int before, int after)
{
   std::fill_n(row + PAD - before, before, 0.0);
   std::fill_n(row + PAD + (hi - lo + 1), after, 0.0);
   fill_weights(row + PAD - lo, lo, hi, b, radius, curve, point, k);
}

void fill_table_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   if (t.point) {
      compute_point_row(t, b, 1, 0, k); // copies 1 .. 0: none
      mirror_point_row(t, b, k);
   } else {
      fill_padded_row(t.storage + t.row_start[i] - PAD, t.row_lo[i], t.row_hi[i], b, t.radius, t.curve, false, k);
      t.filled[i] = 1;
   }
}

// Shares tables between the points of one radius (below 2^24) and curve and
// between the vertical lines of one radius and curve, taking first those that
// save the most
// computing per byte, as long as they fit the budget together. Memory that
// lasts the whole render costs more than the arithmetic it saves unless each
// weight in it is read at least twice (MIN_TABLE_USES): points without a table
// have their rows computed as they come instead, into memory that every row
// reuses, each row's left half mirrored from its right. Tables for a radius
// of 0 are a few bytes and always made: their only weight is 1.
void plan_tables(WEIGHT_TABLES &tables, std::vector<PLANNED_SOURCE> &sources, const REGION &region,
                 int tile_width, const ROW_KERNELS &kernels)
{
   struct KEY {
      bool point;
      int radius, curve, source;
      bool same_table(const KEY &o) const { return point == o.point && radius == o.radius && curve == o.curve; }
   };
   std::vector<KEY> keys;
   for (std::size_t i = 0; i < sources.size(); i++) {
      const PLANNED_SOURCE &p = sources[i];
      if ((p.shape == SHAPE_POINT && p.radius < EXACT_IN_FLOAT) || p.shape == SHAPE_COLUMN)
         keys.push_back({p.shape == SHAPE_POINT, p.radius, p.curve, int(i)});
   }
   std::sort(keys.begin(), keys.end(), [](const KEY &a, const KEY &b) {
      return std::tie(a.point, a.radius, a.curve, a.source) < std::tie(b.point, b.radius, b.curve, b.source);
   });

   std::vector<CANDIDATE> candidates;
   std::int64_t budget = TABLE_BUDGET_BYTES;
   for (std::size_t k = 0; k < keys.size();) {
      CANDIDATE c;
      c.table.point = keys[k].point;
      c.table.radius = keys[k].radius;
      c.table.curve = keys[k].curve;
      const KEY group = keys[k];
      for (; k < keys.size() && keys[k].same_table(group); k++)
         c.users.push_back(keys[k].source);
      if (c.table.radius == 0) {
         if (!shape_table(c, sources, region, tile_width, INT64_MAX))
            continue;
         budget -= c.bytes;
         c.saving = HUGE_VAL;
      } else if (!shape_table(c, sources, region, tile_width, TABLE_BUDGET_BYTES) || c.uses < MIN_TABLE_USES) {
         continue;
      }
      candidates.push_back(std::move(c));
   }
   std::sort(candidates.begin(), candidates.end(),
             [](const CANDIDATE &a, const CANDIDATE &b) { return a.saving > b.saving; });

   std::int64_t size = 0;
   for (CANDIDATE &c : candidates) {
      if (c.table.radius != 0) {
         if (c.bytes > budget)
            continue;
         budget -= c.bytes;
      }
      lay_out_table(c.table, &size);
      const int index = int(tables.tables.size());
      for (int i : c.users)
         sources[std::size_t(i)].table = index;
      tables.tables.push_back(std::move(c.table));
   }
   if (tables.tables.empty())
      return;
   tables.memory = allocate_unset<double>(std::size_t(size + TABLE_ALIGNMENT - 1));
   double *const storage = aligned(tables.memory.get());
   for (WEIGHT_TABLE &t : tables.tables) {
      t.storage = storage;
      if (!t.point)
         table_row(t, 0, kernels); // every row needs it
      else if (kernels.copy_weights)
         fill_point_table(t, kernels);
   }
}

} // namespace velmora
