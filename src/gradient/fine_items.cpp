// The items of a row in the fine arithmetic, source by source: row-wide
// products into the base sums while nothing before them varies along the
// row, vertical lines with their kept weights, points with the columns they
// reach on the row; then the weights computed for the row, and the items of
// each tile listed.

#include "gradient/fine_items.h"

#include "gradient/fine_arithmetic.h"
#include "gradient/source_reach.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using PENDING = FINE_ITEMS::PENDING;

int tile_of(const FINE_STRIP_SHAPE &shape, std::int64_t column)
{
   return int((column - shape.strip.x0) / shape.tile_width);
}

// dx of the first column of a tile, from the source's column.
double first_dx(const FINE_STRIP_SHAPE &shape, const PLANNED_SOURCE &s, int tile)
{
   return double(std::int64_t{shape.strip.x0} + std::int64_t{tile} * shape.tile_width - s.x);
}

// How far along a row a point may reach: exactly where dx and dy are exact
// floats, else as far as their rounding may carry it.
std::int64_t point_reach_bound(int radius)
{
   return radius < EXACT_IN_FLOAT ? std::int64_t{radius} : rounded_reach(radius);
}

void compute_weights(const ROW_KERNELS &weights, double *w, const PENDING &p)
{
   if (p.radius == 0) { // weight 1 at the source's own column alone
      std::fill(w, w + p.n, 0.0);
      const double at = -p.first_dx;
      if (at >= 0 && at < p.n)
         w[std::size_t(at)] = 1.0;
   } else if (p.point) {
      weights.point_weights(w, p.first_dx, p.dy2, double(p.radius), p.n, p.curve);
   } else {
      weights.line_weights(w, p.first_dx, double(p.radius), p.n, p.curve);
   }
}

FINE_SOURCE fine_source(const PLANNED_SOURCE &s, const REGION &strip, bool linear)
{
   FINE_SOURCE f = FINE_SOURCE();
   for (int ch = 0; ch < 3; ch++) {
      f.value[ch] = fine_component(int(s.component[ch]), linear);
      f.product[ch] = s.weight * f.value[ch];
   }
   const std::int64_t reach = s.shape == SHAPE_POINT ? point_reach_bound(s.radius) : std::int64_t{s.radius};
   f.column_lo = std::max<std::int64_t>(strip.x0, std::int64_t{s.x} - reach);
   f.column_hi = std::min<std::int64_t>(strip.x1 - 1, std::int64_t{s.x} + reach);
   return f;
}

// Vertical lines' weights, by column, for the whole strip: computed once,
// as far as the budget goes (the others' are computed on each row).
void keep_column_weights(FINE_SOURCES &fine, const std::vector<PLANNED_SOURCE> &sources,
                         const FINE_STRIP_SHAPE &shape, long long budget)
{
   std::size_t size = 0;
   std::vector<std::ptrdiff_t> kept_at(sources.size(), -1);
   for (std::size_t i = 0; i < sources.size(); i++) {
      if (sources[i].shape != SHAPE_COLUMN)
         continue;
      FINE_SOURCE &f = fine.of[i];
      f.tile_lo = tile_of(shape, f.column_lo);
      f.tile_hi = tile_of(shape, f.column_hi) + 1;
      const std::size_t n = std::size_t(f.tile_hi - f.tile_lo) * std::size_t(shape.tile_width);
      if (double(size + n) * sizeof(double) > double(budget))
         continue;
      kept_at[i] = std::ptrdiff_t(size);
      size += n;
   }
   fine.column_memory.resize(size);
   for (std::size_t i = 0; i < sources.size(); i++)
      if (kept_at[i] >= 0) {
         FINE_SOURCE &f = fine.of[i];
         double *w = fine.column_memory.data() + kept_at[i];
         compute_weights(shape.weights, w,
                         {0, 0, (f.tile_hi - f.tile_lo) * shape.tile_width, first_dx(shape, sources[i], f.tile_lo),
                          false, 0.0, sources[i].radius, sources[i].curve});
         f.column_weights = w;
      }
}

// A new item over tiles lo .. hi - 1.
FINE_ITEM &new_item(FINE_ITEMS &items, int lo, int hi)
{
   items.items.push_back(FINE_ITEM());
   items.item_tiles.push_back({lo, hi});
   items.tiles_covered += std::size_t(hi - lo);
   return items.items.back();
}

void pend(FINE_ITEMS &items, PENDING p)
{
   p.item = items.items.size() - 1;
   p.at = items.scratch_size;
   items.scratch_size += std::size_t(p.n);
   items.pending.push_back(p);
}

// A product the same on every pixel of the row: into the sums every tile
// starts from while nothing before it varies along the row.
void add_row_wide(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape, const double product[3], bool varying,
                  double base[3])
{
   if (!varying) {
      for (int ch = 0; ch < 3; ch++)
         base[ch] = base[ch] + product[ch];
      return;
   }
   FINE_ITEM &it = new_item(items, 0, shape.tiles);
   std::copy(product, product + 3, it.value);
}

void add_line(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape, const PLANNED_SOURCE &s, const FINE_SOURCE &f)
{
   FINE_ITEM &it = new_item(items, f.tile_lo, f.tile_hi);
   std::copy(f.value, f.value + 3, it.value);
   it.offset = -std::ptrdiff_t(f.tile_lo) * shape.tile_width;
   if (f.column_weights) {
      it.weights = f.column_weights;
      return;
   }
   pend(items,
        {0, 0, (f.tile_hi - f.tile_lo) * shape.tile_width, first_dx(shape, s, f.tile_lo), false, 0.0, s.radius, s.curve});
}

// Returns whether the point reaches any pixel of row y.
bool add_point(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape, const PLANNED_SOURCE &s, const FINE_SOURCE &f, int y)
{
   const double fdy = double(static_cast<float>(std::int64_t{s.y} - y));
   if (std::fabs(fdy) > double(s.radius)) // every distance on the row is at least |dy|
      return false;
   const std::int64_t r = s.radius;
   const std::int64_t reach =
      r < EXACT_IN_FLOAT ? isqrt(r * r - std::int64_t(fdy) * std::int64_t(fdy)) : rounded_reach(s.radius);
   const std::int64_t lo = std::max<std::int64_t>(f.column_lo, std::int64_t{s.x} - reach);
   const std::int64_t hi = std::min<std::int64_t>(f.column_hi, std::int64_t{s.x} + reach);
   if (lo > hi)
      return false;
   const int tile_lo = tile_of(shape, lo), tile_hi = tile_of(shape, hi) + 1;
   FINE_ITEM &it = new_item(items, tile_lo, tile_hi);
   std::copy(f.value, f.value + 3, it.value);
   it.offset = -std::ptrdiff_t(tile_lo) * shape.tile_width;
   pend(items, {0, 0, (tile_hi - tile_lo) * shape.tile_width, first_dx(shape, s, tile_lo), true, fdy * fdy, s.radius,
                s.curve});
   return true;
}

// The items of each tile, in list order (a counting sort by tile).
void list_items_by_tile(FINE_ITEMS &items, int tiles)
{
   std::vector<std::int32_t> &start = items.tile_start;
   start.assign(std::size_t(tiles) + 1, 0);
   for (const auto &t : items.item_tiles)
      for (int tile = t.first; tile < t.second; tile++)
         start[std::size_t(tile) + 1]++;
   for (int t = 0; t < tiles; t++)
      start[std::size_t(t) + 1] += start[std::size_t(t)];
   items.tile_items.resize(std::size_t(start[std::size_t(tiles)]));
   items.fill_at.assign(start.begin(), start.end() - 1);
   for (std::size_t i = 0; i < items.item_tiles.size(); i++)
      for (int tile = items.item_tiles[i].first; tile < items.item_tiles[i].second; tile++)
         items.tile_items[std::size_t(items.fill_at[std::size_t(tile)]++)] = std::int32_t(i);
}

} // namespace

void plan_fine_sources(FINE_SOURCES &fine, const std::vector<PLANNED_SOURCE> &sources, const FINE_STRIP_SHAPE &shape,
                       bool linear, long long weight_budget)
{
   fine.of.clear();
   fine.of.reserve(sources.size());
   for (const PLANNED_SOURCE &s : sources)
      fine.of.push_back(fine_source(s, shape.strip, linear));
   keep_column_weights(fine, sources, shape, weight_budget);
}

namespace {

// The scratch memory for the batch's pending weights. Its old weights are
// never needed again, so it is let go before more is taken (no copy, no
// moment holding both), and it grows at least twice over, up to what the
// largest batch needs: its tiles and the item that filled them.
void make_room_for_weights(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape)
{
   if (items.scratch_size <= items.scratch_capacity)
      return;
   const std::size_t largest = (shape.batch_tiles + std::size_t(shape.tiles)) * std::size_t(shape.tile_width);
   const std::size_t size = std::max(items.scratch_size, std::min(2 * items.scratch_capacity, largest));
   items.scratch.reset();
   items.scratch_capacity = 0;
   items.scratch.reset(new double[size]);
   items.scratch_capacity = size;
}

// Whether the batch is full: its items cover its tiles, or number
// FINE_BATCH_ITEMS.
bool batch_full(const FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape)
{
   return items.tiles_covered >= shape.batch_tiles || items.items.size() >= FINE_BATCH_ITEMS;
}

} // namespace

std::size_t fine_batch_tiles(int tiles, const FINE_KERNELS &kernels)
{
   const std::size_t by_rows = std::size_t(FINE_BATCH_ROWS) * std::size_t(tiles);
   const std::size_t by_bytes = kernels.batch_weight_bytes / (std::size_t(kernels.tile_width) * sizeof(double));
   return std::max(by_rows, by_bytes);
}

void reserve_fine_items(FINE_ITEMS &items, std::size_t sources)
{
   const std::size_t most = std::min(sources, FINE_BATCH_ITEMS) + 1;
   items.items.reserve(most);
   items.item_tiles.reserve(most);
   items.pending.reserve(most);
}

FINE_ROW make_fine_items(FINE_ITEMS &items, const FINE_STRIP_SHAPE &shape, const std::vector<PLANNED_SOURCE> &sources,
                         const FINE_SOURCES &fine, const int *active, std::size_t n, bool first_batch, int y,
                         std::size_t *taken)
{
   items.items.clear();
   items.item_tiles.clear();
   items.pending.clear();
   items.scratch_size = 0;
   items.tiles_covered = 0;
   FINE_ROW row = FINE_ROW();
   bool varying = !first_batch; // later batches start from the sums, not from a base
   std::size_t i = 0;
   for (; i < n && !batch_full(items, shape); i++) {
      const PLANNED_SOURCE &s = sources[std::size_t(active[i])];
      const FINE_SOURCE &f = fine.of[std::size_t(active[i])];
      switch (s.shape) {
      case SHAPE_EVERYWHERE:
         add_row_wide(items, shape, f.product, varying, row.base);
         break;
      case SHAPE_ROW: {
         const double d = std::fabs(double(std::int64_t{s.y} - y));
         if (source_out_of_reach(d, s.radius))
            break;
         const double w = source_weight(d, s.radius, s.curve);
         const double product[3] = {w * f.value[0], w * f.value[1], w * f.value[2]};
         add_row_wide(items, shape, product, varying, row.base);
         break;
      }
      case SHAPE_COLUMN:
         add_line(items, shape, s, f);
         varying = true;
         break;
      case SHAPE_POINT:
         varying = add_point(items, shape, s, f, y) || varying;
         break;
      }
   }
   *taken = i;
   make_room_for_weights(items, shape);
   for (const PENDING &p : items.pending) {
      compute_weights(shape.weights, items.scratch.get() + p.at, p);
      items.items[p.item].weights = items.scratch.get() + p.at;
   }
   list_items_by_tile(items, shape.tiles);
   row.items = items.items.data();
   row.tile_items = items.items.empty() ? nullptr : items.tile_items.data();
   row.tile_start = items.tile_start.data();
   row.tiles = shape.tiles;
   row.width = shape.strip.x1 - shape.strip.x0;
   return row;
}

} // namespace velmora
