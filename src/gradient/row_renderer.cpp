// The row renderer: prepared once per region (the sources that reach it,
// their tables), then each row as a short loop: the row's items, source by
// source; the row from them, in tiles or in passes, or the last row again.
// Regions that only small points reach are stamped instead (point_stamps.h).

#include "gradient/row_renderer.h"

#include "gradient/point_stamps.h"
#include "gradient/row_items.h"
#include "gradient/row_passes.h"
#include "gradient/scratch_memory.h"
#include "gradient/source_plan.h"
#include "gradient/source_sweep.h"
#include "gradient/sum_bounds.h"
#include "gradient/tile_index.h"
#include "gradient/weight_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

// The last row, to be written again where the next one is the same.
struct ROW_CACHE {
   // Whether the items hold the last row's, all of them, and last_sums how
   // its sums stood after them.
   bool comparable = false;
   ROW_SUMS last_sums = start_sums();
   const std::uint32_t *last_row = nullptr; // where it was written whole, or nullptr
   // A copy of it, made for the rows that repeat it (repeat_last_row()).
   std::unique_ptr<std::uint32_t[]> repeated;
   bool repeated_valid = false;
};

struct ROW_RENDERER_STATE {
   // Set when prepared.
   const ROW_KERNELS *kernels = nullptr;
   REGION region = {0, 0, 0, 0};
   PIXEL_FORMAT format = {{16, 8, 0}, 0};
   int width = 0;
   std::vector<PLANNED_SOURCE> sources; // by first row, then by place in the list
   std::unique_ptr<POINT_STAMPS> stamps; // where every source is a small point
   // Changed as the rows come.
   WEIGHT_TABLES tables; // rows filled when first read
   SWEEP sweep;
   ROW_ITEMS items;
   TILE_INDEX tile_index;
   std::unique_ptr<double[]> batch_sums; // a row's sums between its batches
   PASS_SUMS passes;
   ROW_CACHE cache;
};

ROW_RENDERER::ROW_RENDERER() = default;
ROW_RENDERER::ROW_RENDERER(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER &ROW_RENDERER::operator=(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER::~ROW_RENDERER() = default;

namespace {

// What row_renderer_memory() counts. Beside the weight tables:
// - for each column (and a tile more): the row's sums between batches, the
//   passes' int sums, the weights of points without a table, the row kept
//   for rows that repeat it, the tile index;
const std::uint64_t ROW_COLUMN_BYTES = 128;
// - for each source: its place in the plan and in its sorted copy, the sort's
//   count of the rows (at most 4 a source, beyond 65537 rows), its places in
//   the sweep's lists;
const std::uint64_t ROW_SOURCE_BYTES = 176;
const std::uint64_t SORT_COUNT_BYTES = 65537 * sizeof(std::size_t);
// - for each item of a batch (two a source at most): the item, its span and
//   its places in the tile index.
const std::uint64_t ROW_ITEM_BYTES = 128;
static_assert(2 * sizeof(PLANNED_SOURCE) + 4 * sizeof(std::size_t) + 3 * sizeof(int) <= ROW_SOURCE_BYTES,
              "a planned source's memory is counted");
static_assert(sizeof(ROW_ITEM) + sizeof(SPAN) + 2 * sizeof(std::int32_t) <= ROW_ITEM_BYTES,
              "an item's memory is counted");
// (Regions that only small points reach are stamped instead: their band of
// sums and stencils take less than the tables' budget, and a stamp less than
// a planned source.)

// The items made so far, in tiles: into the row's sums between batches
// (batch_sums), or at the last, packed into out.
void apply_batch(ROW_RENDERER_STATE &r, const ROW_SUMS &sums, int batch, bool last, std::uint32_t *out, int count)
{
   TILE_ROW row; // every field set here or by apply_in_tiles(): clearing it first would cost a string instruction a row
   for (int ch = 0; ch < 3; ch++) {
      row.base[ch] = sums.base[ch];
      row.shifts[ch] = r.format.shifts[ch];
   }
   row.fill = r.format.fill_bits;
   row.negative_sums = sums_may_be_negative(sums);
   row.width = count;
   row.sums_in = batch > 0 ? r.batch_sums.get() : nullptr;
   row.sums_out = last ? nullptr : r.batch_sums.get();
   row.out = out;
   apply_in_tiles(r.tile_index, r.items, *r.kernels, row);
}

// Writes the last row again to out. Rows that repeat it come from a copy of
// the renderer's own, made at the first of them: a row read just after it
// was written waits for the writes, and copying each row from the one just
// before measured 1.3-1.6 times as long as copying from one row.
void repeat_last_row(ROW_CACHE &cache, int width, std::uint32_t *out, int count)
{
   if (!cache.repeated_valid) {
      std::memcpy(cache.repeated.get(), cache.last_row, sizeof *out * std::size_t(width));
      cache.repeated_valid = true;
   }
   std::memcpy(out, cache.repeated.get(), sizeof *out * std::size_t(count));
}

bool same_base(const ROW_CACHE &cache, const ROW_SUMS &sums)
{
   const std::int32_t *last = cache.last_sums.base;
   return sums.base[0] == last[0] && sums.base[1] == last[1] && sums.base[2] == last[2];
}

// Makes row y's items source by source, on sums as start_sums() leaves them;
// a batch full before the last source goes to the kernels, into the row's
// sums. Ends the items, and returns how many batches went.
int add_row_items(ROW_RENDERER_STATE &r, const ITEM_CONTEXT &context, int y, ROW_SUMS &sums, std::uint32_t *out,
                  int count)
{
   const std::vector<int> &active = r.sweep.active;
   int batches = 0;
   begin_items(r.items, r.cache.comparable);
   for (std::size_t done = 0;;) {
      done += add_sources(r.items, sums, context, r.sources, active.data() + done, active.size() - done, y);
      if (done == active.size())
         break;
      apply_batch(r, sums, batches++, false, out, count);
      begin_items(r.items, false);
   }
   end_items(r.items);
   return batches;
}

// Makes row y's items from the last row's where only points with tables
// differ (follow_items()); its sums then stand as the last row's did. Where
// that fails, the items are no longer the last row's.
bool follow_last_row(ROW_RENDERER_STATE &r, const ITEM_CONTEXT &context, int y)
{
   if (!r.sweep.only_tables_vary || r.sweep.changed || !r.cache.comparable)
      return false;
   const std::vector<int> &active = r.sweep.active;
   if (follow_items(r.items, context, r.sources, active.data(), active.size(), y))
      return true;
   r.cache.comparable = false;
   return false;
}

} // namespace

std::uint64_t row_renderer_memory(int width, std::uint64_t sources)
{
   const std::uint64_t columns = std::uint64_t(std::min(std::max(width, 0), MAX_ROW_WIDTH) + MAX_TILE_WIDTH);
   const std::uint64_t items = std::min<std::uint64_t>(2 * sources, BATCH_ITEMS + 1);
   return std::uint64_t(TABLE_BUDGET_BYTES) + SORT_COUNT_BYTES + columns * ROW_COLUMN_BYTES +
          sources * ROW_SOURCE_BYTES + items * ROW_ITEM_BYTES;
}

bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels)
{
   if (!kernels || region.x1 <= region.x0 || region.y1 <= region.y0 ||
       std::int64_t{region.x1} - region.x0 > MAX_ROW_WIDTH)
      return false;
   auto r = std::make_unique<ROW_RENDERER_STATE>();
   r->kernels = kernels;
   r->region = region;
   r->format = format;
   r->width = region.x1 - region.x0;
   r->stamps = std::make_unique<POINT_STAMPS>();
   if (prepare_stamps(*r->stamps, list, region, *kernels)) {
      rows.state = std::move(r);
      return true;
   }
   r->stamps.reset();
   r->sources = plan_sources(list, region);
   sort_by_first_row(r->sources, region);
   plan_tables(r->tables, r->sources, region, kernels->tile_width, *kernels);

   const int tiles = (r->width + kernels->tile_width - 1) / kernels->tile_width;
   const std::size_t batch = reserve_items(r->items, r->sources, r->width);
   reserve_tile_index(r->tile_index, batch, r->width, kernels->tile_width);
   r->batch_sums = allocate_unset<double>(std::size_t(tiles) * kernels->tile_width * 3);
   reserve_passes(r->passes, r->width);
   r->cache.repeated = allocate_unset<std::uint32_t>(std::size_t(r->width));
   rows.state = std::move(r);
   return true;
}

void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count)
{
   ROW_RENDERER_STATE &r = *rows.state;
   if (r.stamps) {
      if (count > 0)
         write_stamped_row(*r.stamps, *r.kernels, r.format, y, out, count);
      return;
   }
   ROW_CACHE &cache = r.cache;
   if (sweep_to_row(r.sweep, r.sources, y))
      cache.comparable = false; // back at the top: the items are another row's
   if (count <= 0)
      return;
   const std::uint32_t *const whole_row = count == r.width ? out : nullptr;
   if (r.sweep.invariant && !r.sweep.changed && cache.comparable && cache.last_row) {
      // The same sources, each with the same weights as on the last row.
      repeat_last_row(cache, r.width, out, count);
      cache.last_row = whole_row;
      return;
   }

   // The row's items: the last row's with its points moved, or source by source.
   const ITEM_CONTEXT context = {r.region.x0, r.region.x1, r.kernels->tile_width, r.tables, *r.kernels};
   ROW_SUMS sums = cache.last_sums;
   int batches = 0;
   if (!follow_last_row(r, context, y)) {
      sums = start_sums();
      batches = add_row_items(r, context, y, sums, out, count);
   }
   const bool same = r.items.same && same_base(cache, sums);

   // The row from its items.
   bool repeats = false;
   if (batches > 0)
      apply_batch(r, sums, batches, true, out, count);
   else if (r.items.count == 0) // the same sums everywhere
      std::fill(out, out + count, pack_pixel(sums.base[0], sums.base[1], sums.base[2], r.format.shifts,
                                             r.format.fill_bits));
   else if ((repeats = same && cache.last_row))
      repeat_last_row(cache, r.width, out, count);
   else if (few_items(r.items, *r.kernels, r.width))
      apply_in_passes(r.passes, r.items, sums, *r.kernels, r.format, out, count);
   else
      apply_batch(r, sums, 0, true, out, count);

   // What the next row compares with.
   cache.comparable = batches == 0;
   cache.last_sums = sums;
   cache.repeated_valid = repeats;
   cache.last_row = whole_row;
}

} // namespace velmora
