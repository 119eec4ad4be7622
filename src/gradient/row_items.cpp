// The items of a row, one path for every row: each active source in list
// order, as a whole number or product for the whole row, or as one or two
// items over the columns it reaches, each placed where the last row's item in
// its place was and compared with it. Where only points with tables differ
// from the last row, their parts, found as that path finds them, are moved.

#include "gradient/row_items.h"

#include "gradient/scratch_memory.h"
#include "gradient/source_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// Where an item's weights come from: a row of weights (TABLE, BACKWARD:
// weights[offset + i] or weights[offset - i] for column i), what they are
// computed from (POINT, LINE), or nothing (row-wide items). Rows of weights
// computed for the row also say what they were computed from, since their
// memory is used again on the next row.
struct ITEM_WEIGHTS {
   const double *weights;
   std::ptrdiff_t offset;
   double first_dx, dy2, radius;
   int curve;
};
const ITEM_WEIGHTS ROW_WIDE = {nullptr, 0, 0, 0, 0, GRADIENT_CURVE_LINEAR};

int channel_count(const ROW_ITEM &item)
{
   return (item.channels & 1) + (item.channels >> 1 & 1) + (item.channels >> 2 & 1);
}

// Whether the item and span in a place are already the ones described: the
// fields that change most from row to row first.
bool holds_item(const ROW_ITEM &it, const SPAN &span, const ROW_SUMS &sums, int kind, const double value[3],
                const ITEM_WEIGHTS &w, std::int64_t lo, std::int64_t hi, int source)
{
   return it.weights == w.weights && it.offset == w.offset && span.lo == lo && span.hi == hi &&
          it.dy2 == w.dy2 && it.first_dx == w.first_dx && span.source == source && it.kind == kind &&
          it.value[0] == value[0] && it.value[1] == value[1] && it.value[2] == value[2] &&
          it.saturate == sums.saturating && it.radius == w.radius && it.curve == w.curve;
}

// Makes the next item of the row in place (a copy of one built elsewhere
// would be read back before its parts were written, which the processor
// cannot forward, at a cost per item), over the last row's item there, which
// is left as it is where it is the same. Inline in each caller: a call per
// item cost examples 1 and 5 about 1 % of a frame.
inline __attribute__((always_inline)) void place_item(ROW_ITEMS &r, const ROW_SUMS &sums, int kind,
                                                      const double value[3], const ITEM_WEIGHTS &w, std::int64_t lo,
                                                      std::int64_t hi, int source)
{
   if (r.count == r.items.size()) {
      r.items.emplace_back();
      r.spans.emplace_back();
      r.same = false;
   }
   ROW_ITEM &it = r.items[r.count];
   SPAN &span = r.spans[r.count];
   if (!r.same || !holds_item(it, span, sums, kind, value, w, lo, hi, source)) {
      r.same = false;
      it.kind = kind;
      for (int ch = 0; ch < 3; ch++)
         it.value[ch] = value[ch];
      it.saturate = sums.saturating;
      it.weights = w.weights;
      it.offset = w.offset;
      it.first_dx = w.first_dx;
      it.dy2 = w.dy2;
      it.radius = w.radius;
      it.curve = w.curve;
      span = {std::int32_t(lo), std::int32_t(hi), std::int32_t(source)};
      finish_item(it);
   }
   r.channel_columns += channel_count(it) * (hi - lo + 1);
   r.count++;
}

// A source with the same weight w on every pixel of the row: the base while
// no source varies, else its step (row_wide_step()): nothing, a whole number
// added to the whole number just before (as two whole numbers in a row add
// up), or an item of its own.
void add_row_wide(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, double w,
                  int source)
{
   if (!sums.varying) {
      add_to_base(sums, p.component, w);
      return;
   }
   const ROW_WIDE_STEP step = row_wide_step(sums, p.component, w);
   if (step.kind < 0)
      return; // adds nothing
   if (step.kind == ITEM_INTEGER && r.count > 0 && r.items[r.count - 1].kind == ITEM_INTEGER) {
      // The sums stay within int range, as the step's bounds say.
      ROW_ITEM &before = r.items[r.count - 1];
      for (int ch = 0; ch < 3; ch++) {
         before.value[ch] += step.value[ch];
         sums.lo[ch] = step.lo[ch];
         sums.hi[ch] = step.hi[ch];
      }
      finish_item(before);
      r.same = false; // no longer the item compared when it was made
      return;
   }
   commit_bounds(sums, step.lo, step.hi);
   place_item(r, sums, step.kind, step.value, ROW_WIDE, 0, std::int64_t{c.x1} - c.x0 - 1, source);
}

// The weight on row y of a source of the same weight on every pixel of a row;
// false where it adds nothing to the row (a horizontal line at exactly its
// radius: weight 0).
bool row_wide_weight(const PLANNED_SOURCE &p, int y, double *w)
{
   *w = p.shape == SHAPE_EVERYWHERE ? p.weight : weight_at(std::fabs(double(std::int64_t{p.y} - y)), p.radius, p.curve);
   return p.shape == SHAPE_EVERYWHERE || *w != 0.0;
}

// The strip columns lo .. hi within `half` columns of a source's (none where lo > hi).
void columns_within(const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, std::int64_t half, std::int64_t *lo,
                    std::int64_t *hi)
{
   *lo = std::max<std::int64_t>(p.x - half, c.x0) - c.x0;
   *hi = std::min<std::int64_t>(p.x + half, c.x1 - 1) - c.x0;
}

// A point with a table on row |dy| = b of it: read backwards left of the
// tile that holds the source's column, forwards from that tile's first
// column on (see weight_tables.cpp). The two parts share no column: they are
// one source to the sums' bounds.
struct TABLE_POINT_PARTS {
   const double *row;
   std::int64_t lo, hi, split; // its columns, and the first of the tile that holds its own
   std::ptrdiff_t backward_offset, forward_offset;
   bool backward() const { return lo < split; }
   bool forward() const { return hi >= split; }
};

// The parts of a point with a table on row |dy| = b; false where it reaches
// no column of the strip.
bool table_point_parts(const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, std::int64_t b, TABLE_POINT_PARTS &parts)
{
   WEIGHT_TABLE &t = c.tables.tables[std::size_t(p.table)];
   columns_within(c, p, table_reach(t, b), &parts.lo, &parts.hi);
   if (parts.lo > parts.hi)
      return false;
   parts.row = table_row(t, b, c.kernels);
   const std::int64_t first = table_first_column(t, b);
   const std::int64_t column = std::int64_t{p.x} - c.x0;
   parts.split = column - (column & (c.tile_width - 1));
   parts.backward_offset = std::ptrdiff_t(column - first); // column i: w[column - i]
   parts.forward_offset = std::ptrdiff_t(-column - first); // column i: w[i - column]
   return true;
}

void add_table_point(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p,
                     std::int64_t b, int source)
{
   TABLE_POINT_PARTS parts;
   if (!table_point_parts(c, p, b, parts))
      return;
   bound_varying(sums, p.component);
   if (parts.backward())
      place_item(r, sums, ITEM_BACKWARD, p.component, {parts.row, parts.backward_offset, 0, 0, 0, 0}, parts.lo,
                 std::min(parts.hi, parts.split - 1), source);
   if (parts.forward())
      place_item(r, sums, ITEM_TABLE, p.component, {parts.row, parts.forward_offset, 0, 0, 0, 0},
                 std::max(parts.lo, parts.split), parts.hi, source);
}

// A point without a table, of a radius below EXACT_IN_FLOAT, on row |dy| = b
// of it: its weights over the columns it reaches computed for this row into
// the scratch. Returns false, having done nothing, where the scratch has no
// room left for them.
bool add_computed_point(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p,
                        std::int64_t b, int source)
{
   std::int64_t lo, hi;
   columns_within(c, p, isqrt(std::int64_t{p.radius} * p.radius - b * b), &lo, &hi);
   if (lo > hi)
      return true;
   const std::size_t size = std::size_t(hi - lo + 1 + 2 * PAD);
   if (r.scratch_used + size > r.scratch_size)
      return false;
   double *row = r.scratch.get() + r.scratch_used;
   r.scratch_used += size;
   const std::int64_t x0 = c.x0, dx_lo = x0 + lo - p.x, dx_hi = x0 + hi - p.x;
   // Zeros where the tiles that hold its columns read beyond them: no more.
   const int tile_end = c.tile_width - 1;
   fill_padded_row(row, dx_lo, dx_hi, b, p.radius, p.curve, true, c.kernels, int(lo & tile_end),
                   int(tile_end - (hi & tile_end)));
   bound_varying(sums, p.component);
   const ITEM_WEIGHTS weights = {row, std::ptrdiff_t(PAD + (x0 - p.x) - dx_lo), double(x0 - p.x),
                                 double(b) * double(b), double(p.radius), p.curve};
   place_item(r, sums, ITEM_TABLE, p.component, weights, lo, hi, source);
   return true;
}

// A point of a radius from EXACT_IN_FLOAT on, where differences are rounded
// to floats: its reach searched for, its weights computed by the kernels.
void add_far_point(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, int y,
                   int source)
{
   const double fdy2 = float_square(std::int64_t{p.y} - y);
   if (!point_reaches(0, fdy2, p.radius))
      return;
   const std::int64_t half = last_reached(0, rounded_reach(p.radius),
                                          [&](std::int64_t a) { return point_reaches(a, fdy2, p.radius); });
   std::int64_t lo, hi;
   columns_within(c, p, half, &lo, &hi);
   if (lo > hi)
      return;
   bound_varying(sums, p.component);
   const ITEM_WEIGHTS weights = {nullptr, 0, double(std::int64_t{c.x0} - p.x), fdy2, double(p.radius), p.curve};
   place_item(r, sums, ITEM_POINT, p.component, weights, lo, hi, source);
}

// A vertical line: its table's one row, or its weights computed by the kernels.
void add_column(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, int source)
{
   std::int64_t lo, hi;
   columns_within(c, p, p.radius, &lo, &hi);
   bound_varying(sums, p.component);
   const std::int64_t dx = std::int64_t{c.x0} - p.x; // of the strip's first column
   if (p.table >= 0) {
      WEIGHT_TABLE &t = c.tables.tables[std::size_t(p.table)];
      const ITEM_WEIGHTS weights = {table_row(t, 0, c.kernels), std::ptrdiff_t(dx - table_first_column(t, 0)), 0,
                                    0, 0, 0};
      place_item(r, sums, ITEM_TABLE, p.component, weights, lo, hi, source);
   } else {
      place_item(r, sums, ITEM_LINE, p.component, {nullptr, 0, double(dx), 0, double(p.radius), p.curve}, lo, hi,
                 source);
   }
}

// The items of one source on row y; false, having done nothing, where the
// batch has no room for them.
bool add_source(ROW_ITEMS &r, ROW_SUMS &sums, const ITEM_CONTEXT &c, const PLANNED_SOURCE &p, int source, int y)
{
   switch (p.shape) {
   case SHAPE_EVERYWHERE:
   case SHAPE_ROW: {
      double w;
      if (row_wide_weight(p, y, &w))
         add_row_wide(r, sums, c, p, w, source);
      return true;
   }
   case SHAPE_COLUMN:
      add_column(r, sums, c, p, source);
      return true;
   case SHAPE_POINT:
      break;
   }
   const std::int64_t b = std::llabs(std::int64_t{p.y} - y);
   if (p.table >= 0)
      add_table_point(r, sums, c, p, b, source);
   else if (p.radius < EXACT_IN_FLOAT)
      return add_computed_point(r, sums, c, p, b, source);
   else
      add_far_point(r, sums, c, p, y, source);
   return true;
}

} // namespace

std::size_t reserve_items(ROW_ITEMS &items, const std::vector<PLANNED_SOURCE> &sources, int width)
{
   const std::size_t batch = std::min<std::size_t>(BATCH_ITEMS + 1, 2 * sources.size());
   items.items.reserve(batch);
   items.spans.reserve(batch);
   for (const PLANNED_SOURCE &p : sources)
      if (p.shape == SHAPE_POINT && p.table < 0 && p.radius < EXACT_IN_FLOAT) {
         // Room for several rows of weights: each point takes a row at most.
         items.scratch_size = std::size_t(4 * (width + 2 * PAD));
         items.scratch = allocate_unset<double>(items.scratch_size);
         break;
      }
   return batch;
}

void begin_items(ROW_ITEMS &items, bool comparable)
{
   items.count = 0;
   items.same = comparable;
   items.channel_columns = 0;
   items.scratch_used = 0;
}

std::size_t add_sources(ROW_ITEMS &items, ROW_SUMS &sums, const ITEM_CONTEXT &context,
                        const std::vector<PLANNED_SOURCE> &sources, const int *active, std::size_t n, int y)
{
   for (std::size_t k = 0; k < n; k++)
      if (items.count >= std::size_t(BATCH_ITEMS) ||
          !add_source(items, sums, context, sources[std::size_t(active[k])], active[k], y))
         return k;
   return n;
}

namespace {

// Moves a part of a table point, made by add_table_point() on the last row,
// to this row's row of weights and columns.
void move_part(ROW_ITEMS &r, std::size_t i, const double *row, std::ptrdiff_t offset, std::int64_t lo,
               std::int64_t hi)
{
   ROW_ITEM &it = r.items[i];
   SPAN &span = r.spans[i];
   r.same &= it.weights == row && it.offset == offset && span.lo == lo && span.hi == hi;
   it.weights = row;
   it.offset = offset;
   span.lo = std::int32_t(lo);
   span.hi = std::int32_t(hi);
}

} // namespace

bool follow_items(ROW_ITEMS &items, const ITEM_CONTEXT &context, const std::vector<PLANNED_SOURCE> &sources,
                  const int *active, std::size_t n, int y)
{
   ROW_ITEMS &r = items;
   r.same = true;
   r.channel_columns = 0;
   r.scratch_used = 0;
   std::size_t i = 0;
   auto count_channels = [&r](std::size_t at) {
      r.channel_columns += channel_count(r.items[at]) * std::int64_t{r.spans[at].hi - r.spans[at].lo + 1};
   };
   for (std::size_t k = 0; k < n; k++) {
      const int source = active[k];
      const PLANNED_SOURCE &p = sources[std::size_t(source)];
      if (p.shape != SHAPE_POINT) { // its items as on the last row
         for (; i < r.count && r.spans[i].source == source; i++)
            count_channels(i);
         continue;
      }
      TABLE_POINT_PARTS parts;
      if (p.table < 0 || i == r.count || r.spans[i].source != source ||
          !table_point_parts(context, p, std::llabs(std::int64_t{p.y} - y), parts))
         return false;
      const bool backward = r.items[i].kind == ITEM_BACKWARD;
      const bool forward = !backward || (i + 1 < r.count && r.spans[i + 1].source == source);
      if (parts.backward() != backward || parts.forward() != forward)
         return false;
      if (backward) {
         move_part(r, i, parts.row, parts.backward_offset, parts.lo, std::min(parts.hi, parts.split - 1));
         count_channels(i++);
      }
      if (forward) {
         move_part(r, i, parts.row, parts.forward_offset, std::max(parts.lo, parts.split), parts.hi);
         count_channels(i++);
      }
   }
   return i == r.count;
}

bool end_items(ROW_ITEMS &items)
{
   if (items.count < items.items.size()) {
      items.same = false;
      items.items.resize(items.count);
      items.spans.resize(items.count);
   }
   return items.same;
}

} // namespace velmora
