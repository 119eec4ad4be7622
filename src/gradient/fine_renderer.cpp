// The fine renderer's driver: the region in strips of at most MAX_ROW_WIDTH
// columns; each strip planned once, then its rows from the top, each either
// a repeated row or its items through the kernels; pixel by pixel where
// there are no kernels or their memory runs out.

#include "gradient/fine_renderer.h"

#include "gradient/fine_items.h"
#include "gradient/fine_repeated_rows.h"
#include "gradient/row_renderer.h"
#include "gradient/source_plan.h"
#include "gradient/source_sweep.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// What fine_renderer_memory() counts. Beside the weights it may keep
// (FINE_WEIGHT_BUDGET):
// - for each column (and a tile more): the sums between batches and those
//   of repeated rows, a batch's weights (FINE_BATCH_ROWS rows and the item
//   that filled it, 8 bytes a column each) and its tiles' lists (4 bytes a
//   tile of 8 columns or more each, twice over while the list grows): 232
//   bytes with 16 rows;
const std::uint64_t FINE_COLUMN_BYTES = 384;
// - where the strip is narrow, a batch of FINE_BATCH_WEIGHT_BYTES of
//   weights instead, and its tiles' lists (twice over) and the row that
//   filled it;
const std::uint64_t FINE_BATCH_BYTES = FINE_BATCH_WEIGHT_BYTES + FINE_BATCH_WEIGHT_BYTES / 8 + (1 << 20);
// - for each source: its place in the plan and in its sorted copy, the sort's
//   count of the rows (at most 4 a source, beyond 65537 rows), its places in
//   the sweep's lists, and what the fine sums take of it;
const std::uint64_t FINE_SOURCE_BYTES = 272;
const std::uint64_t SORT_COUNT_BYTES = 65537 * sizeof(std::size_t);
// - for each item of a batch (one a source, at most FINE_BATCH_ITEMS): the
//   item, its tiles and its pending weights.
const std::uint64_t FINE_ITEM_BYTES = 128;
static_assert(2 * sizeof(PLANNED_SOURCE) + 4 * sizeof(std::size_t) + 3 * sizeof(int) + sizeof(FINE_SOURCE) +
                    sizeof(std::ptrdiff_t) <=
                 FINE_SOURCE_BYTES,
              "a planned source's memory is counted");
static_assert(sizeof(FINE_ITEM) + sizeof(std::pair<int, int>) + sizeof(FINE_ITEMS::PENDING) <= FINE_ITEM_BYTES,
              "an item's memory is counted");

// A row's output that stores its sums, tile by tile, at `sums`.
auto stored_into(double *sums)
{
   return [sums](FINE_ROW &row) {
      row.output = FINE_OUTPUT::SUMS;
      row.sums_out = sums;
   };
}

int tiles_of(const REGION &strip, const FINE_KERNELS &kernels)
{
   return (strip.x1 - strip.x0 + kernels.tile_width - 1) / kernels.tile_width;
}

// The rows of one strip.
class FINE_STRIP_ROWS {
 public:
   FINE_STRIP_ROWS(const GRADIENT_LIST &list, const REGION &strip, const FINE_TARGET &target,
                   const FINE_KERNELS &kernels)
      : shape_{strip, kernels.tile_width, tiles_of(strip, kernels), *row_kernels(kernels.level),
               fine_batch_tiles(tiles_of(strip, kernels), kernels)},
        target_(target), k_(kernels), sources_(plan_sources(list, strip))
   {
      sort_by_first_row(sources_, strip);
      plan_fine_sources(fine_, sources_, shape_, target.mode.linear, kernels.weight_budget);
      reserve_fine_items(items_, sources_.size());
   }

   void render_row(int y)
   {
      sweep_to_row(sweep_, sources_, y);
      const bool sums_out = target_.mode.codes == FINE_CODES::SUMS;
      if (k_.reuse_rows && sweep_.invariant) {
         if (!has_kept_sums(repeated_))
            render_items(y, stored_into(keep_sums(repeated_, sums_values())));
         if (sums_out)
            write_row_sums(target_, shape_.strip, y, repeated_.kept_sums.data(), shape_.tile_width);
         else
            write_repeated_row(repeated_, target_, shape_.strip, y, k_);
         return;
      }
      if (sums_out) { // the kernels store them tile by tile; the target holds them pixel by pixel
         if (row_sums_.empty())
            row_sums_.resize(sums_values());
         render_items(y, stored_into(row_sums_.data()));
         write_row_sums(target_, shape_.strip, y, row_sums_.data(), shape_.tile_width);
         return;
      }
      render_items(y, [this, y](FINE_ROW &row) { set_row_output(row, target_, shape_.strip, y); });
   }

 private:
   std::size_t sums_values() const { return std::size_t(shape_.tiles) * std::size_t(shape_.tile_width) * 3; }


   // Row y's items through the kernels, batch by batch: each batch but the
   // last into the batch sums, which the next starts from; the last as
   // `output` sets its output.
   template <class OUTPUT> void render_items(int y, OUTPUT output)
   {
      const std::vector<int> &active = sweep_.active;
      std::size_t done = 0;
      for (bool first = true;; first = false) {
         std::size_t taken = 0;
         FINE_ROW row =
            make_fine_items(items_, shape_, sources_, fine_, active.data() + done, active.size() - done, first, y, &taken);
         done += taken;
         if (!first)
            row.sums_in = batch_sums_.data();
         if (done == active.size()) {
            output(row);
            k_.render_tiles(row);
            return;
         }
         if (batch_sums_.empty())
            batch_sums_.resize(sums_values());
         row.output = FINE_OUTPUT::SUMS;
         row.sums_out = batch_sums_.data();
         k_.render_tiles(row);
      }
   }

   const FINE_STRIP_SHAPE shape_;
   const FINE_TARGET target_;
   const FINE_KERNELS &k_;
   std::vector<PLANNED_SOURCE> sources_; // by first row
   FINE_SOURCES fine_;
   SWEEP sweep_;
   FINE_ITEMS items_;
   std::vector<double> batch_sums_; // a row's sums between its batches
   std::vector<double> row_sums_;   // FINE_CODES::SUMS: a row's sums, tile by tile
   REPEATED_ROWS repeated_;
};

// Rows from_row .. of the region pixel by pixel, each with fine_sums().
void render_pixels(const GRADIENT_LIST &list, const REGION &r, const FINE_TARGET &t, int from_row)
{
   for (int y = from_row; y < r.y1; y++)
      for (int x = r.x0; x < r.x1; x++) {
         double sum[3];
         fine_sums(list, x, y, t.mode.linear, sum);
         const std::ptrdiff_t i = x - r.x0, j = y - r.y0;
         if (t.mode.codes == FINE_CODES::SUMS) {
            std::copy(sum, sum + 3, t.sums + j * t.stride + 3 * i);
         } else if (t.mode.codes == FINE_CODES::CODE_16) {
            std::uint16_t *pixel = t.channels + j * t.stride + i * t.step;
            for (int ch = 0; ch < 3; ch++)
               pixel[t.offsets[ch]] = std::uint16_t(fine_code(sum[ch], t.mode, x, y));
         } else {
            std::uint32_t word = t.fill;
            for (int ch = 0; ch < 3; ch++)
               word |= std::uint32_t(fine_code(sum[ch], t.mode, x, y)) << t.shifts[ch];
            t.pixels[j * t.stride + i] = word;
         }
      }
}

// Where the kernels' memory cannot be had: the rest pixel by pixel, or
// std::bad_alloc.
enum class WITHOUT_MEMORY { PIXEL_BY_PIXEL, THROW };

void render_strip(const GRADIENT_LIST &list, const REGION &strip, const FINE_TARGET &target,
                  const FINE_KERNELS *kernels, WITHOUT_MEMORY without_memory)
{
   int y = strip.y0;
   if (kernels) {
      try {
         FINE_STRIP_ROWS rows(list, strip, target, *kernels);
         for (; y < strip.y1; y++)
            rows.render_row(y);
         return;
      } catch (const std::bad_alloc &) {
         if (without_memory == WITHOUT_MEMORY::THROW)
            throw;
         // this row and the rest pixel by pixel, needing no memory
      }
   }
   render_pixels(list, strip, target, y);
}

void render_strips(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                   const FINE_KERNELS *kernels, WITHOUT_MEMORY without_memory)
{
   if (region.x0 >= region.x1 || region.y0 >= region.y1)
      return;
   for (std::int64_t x = region.x0; x < region.x1; x += MAX_ROW_WIDTH) {
      const REGION strip = {int(x), int(std::min<std::int64_t>(region.x1, x + MAX_ROW_WIDTH)), region.y0,
                            region.y1};
      render_strip(list, strip, target_from_column(target, std::ptrdiff_t(x - region.x0)), kernels,
                   without_memory);
   }
}

} // namespace

std::uint64_t fine_renderer_memory(int width, std::uint64_t sources)
{
   const std::uint64_t columns = std::uint64_t(std::min(std::max(width, 0), MAX_ROW_WIDTH) + MAX_TILE_WIDTH);
   const std::uint64_t items = std::min<std::uint64_t>(sources, FINE_BATCH_ITEMS);
   return std::uint64_t(FINE_WEIGHT_BUDGET) + SORT_COUNT_BYTES + FINE_BATCH_BYTES + columns * FINE_COLUMN_BYTES +
          sources * FINE_SOURCE_BYTES + items * FINE_ITEM_BYTES;
}

void render_fine_region(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                        const FINE_KERNELS *kernels)
{
   render_strips(list, region, target, kernels, WITHOUT_MEMORY::PIXEL_BY_PIXEL);
}

void render_fine_region_or_throw(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                                 const FINE_KERNELS &kernels)
{
   render_strips(list, region, target, &kernels, WITHOUT_MEMORY::THROW);
}

} // namespace velmora
