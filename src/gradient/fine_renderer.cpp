// The fine renderer: a plan per strip of the region (which sources reach it,
// from which row to which; vertical lines' weights), then the rows one by
// one, each turned into items for the fine kernels.

#include "gradient/fine_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace velmora {

namespace {

// Integers below this are exact floats: a point of a smaller radius reaches
// exactly the columns within the integer square root.
const std::int64_t EXACT_IN_FLOAT = std::int64_t(1) << 24;

// How a source's weight varies over the region.
enum SHAPE {
   EVERYWHERE, // ambient light and unknown kinds: the same on every pixel
   ROW,        // horizontal lines: by row
   COLUMN,     // vertical lines: by column
   POINT       // points: by row and column
};

// A source that reaches the region, in list order.
struct FINE_SOURCE {
   SHAPE shape;
   std::int64_t x, y;
   int radius;
   double value[3];                    // the components as the sums take them
   std::int64_t row_lo, row_hi;        // the region's rows it may reach
   std::int64_t column_lo, column_hi;  // COLUMN, POINT: the region's columns it may reach
   double product[3];                  // EVERYWHERE: weight * value
   int tile_lo, tile_hi;               // COLUMN: the tiles it reaches
   std::ptrdiff_t kept_at;             // COLUMN: where its weights are kept, or -1
   const double *column_weights;       // COLUMN: the kept weights of its tiles, or null
};

// The largest a >= 0 with a * a <= n, for 0 <= n < 2^52.
std::int64_t isqrt(std::int64_t n)
{
   std::int64_t a = std::int64_t(std::sqrt(double(n)));
   while (a * a > n)
      a--;
   while ((a + 1) * (a + 1) <= n)
      a++;
   return a;
}

// Beyond 2^24 differences are rounded to floats, by at most one part in
// 2^24: no pixel further than this, along a row or a column, is reached.
std::int64_t rounded_reach(int radius)
{
   return std::int64_t(radius) + (radius >> 23) + 1;
}

// The thresholds of 8-bit codes, by plane row: the dither tile's rows twice
// over, and a row of halves for the nearest codes.
struct THRESHOLD_ROWS {
   double dither[DITHER_TILE_SIZE][FINE_THRESHOLD_ROW];
   double half[FINE_THRESHOLD_ROW];
};

const THRESHOLD_ROWS &threshold_rows()
{
   static const THRESHOLD_ROWS rows = [] {
      THRESHOLD_ROWS t;
      for (int y = 0; y < DITHER_TILE_SIZE; y++)
         for (int x = 0; x < FINE_THRESHOLD_ROW; x++)
            t.dither[y][x] = dither_threshold(x, y);
      for (double &h : t.half)
         h = 0.5;
      return t;
   }();
   return rows;
}

// Fills p from s if s may reach a pixel of the region; every source that is
// dropped provably reaches none.
bool plan_source(const GRADIENT_SOURCE &s, const REGION &r, bool linear, FINE_SOURCE &p)
{
   if (s.radius < 0) // a distance is never negative: nothing is in reach
      return false;
   p = FINE_SOURCE();
   p.x = s.x;
   p.y = s.y;
   p.radius = s.radius;
   p.value[0] = fine_component(s.r, linear);
   p.value[1] = fine_component(s.g, linear);
   p.value[2] = fine_component(s.b, linear);
   p.row_lo = r.y0;
   p.row_hi = r.y1 - 1;
   p.column_lo = r.x0;
   p.column_hi = r.x1 - 1;
   std::int64_t reach = s.radius;
   switch (s.kind) {
   case GS_HLINE:
      p.shape = ROW;
      p.row_lo = std::max<std::int64_t>(p.row_lo, p.y - reach);
      p.row_hi = std::min<std::int64_t>(p.row_hi, p.y + reach);
      return p.row_lo <= p.row_hi;
   case GS_VLINE:
      p.shape = COLUMN;
      p.column_lo = std::max<std::int64_t>(p.column_lo, p.x - reach);
      p.column_hi = std::min<std::int64_t>(p.column_hi, p.x + reach);
      return p.column_lo <= p.column_hi;
   case GS_POINT:
      p.shape = POINT;
      if (reach >= EXACT_IN_FLOAT)
         reach = rounded_reach(s.radius);
      p.row_lo = std::max<std::int64_t>(p.row_lo, p.y - reach);
      p.row_hi = std::min<std::int64_t>(p.row_hi, p.y + reach);
      p.column_lo = std::max<std::int64_t>(p.column_lo, p.x - reach);
      p.column_hi = std::min<std::int64_t>(p.column_hi, p.x + reach);
      return p.row_lo <= p.row_hi && p.column_lo <= p.column_hi;
   default: { // ambient light, unknown kinds: one distance everywhere
      p.shape = EVERYWHERE;
      const double d = source_distance(0, 0, s);
      if (source_out_of_reach(d, s.radius))
         return false;
      const double w = source_weight(d, s.radius);
      for (int ch = 0; ch < 3; ch++)
         p.product[ch] = w * p.value[ch];
      return true;
   }
   }
}

// Weights for an item that are computed for its row: where in the row's
// scratch memory they go and how they are made.
struct PENDING {
   int item;
   std::size_t at; // in scratch
   int n;
   double first_dx; // dx of the first column (pixel minus source)
   bool point;      // a point's weights, else a line's
   double dy2;      // POINT: dy * dy, dy held as a float
   int radius;      // 0: weight 1 at dx 0 alone
};

class FINE_STRIP {
 public:
   FINE_STRIP(const GRADIENT_LIST &list, const REGION &strip, const FINE_TARGET &target,
              const FINE_KERNELS &kernels)
      : strip_(strip), target_(target), k_(kernels), weights_(*row_kernels(kernels.level)),
        tile_(kernels.tile_width), tiles_((strip.x1 - strip.x0 + tile_ - 1) / tile_),
        rows_(threshold_rows())
   {
      plan(list);
   }

   void render_row(int y)
   {
      advance_to_row(y);
      if (k_.reuse_rows && !row_varies()) {
         render_repeated_row(y);
         return;
      }
      FINE_ROW row = make_items(y);
      output_to(row, y);
      k_.render_tiles(row);
   }

 private:
   // -------------------------------------------------------------------------
   // The plan.

   void plan(const GRADIENT_LIST &list)
   {
      int visited = 0;
      for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
         FINE_SOURCE p;
         if (plan_source(*s, strip_, target_.mode.linear, p))
            sources_.push_back(p);
      }
      order_.resize(sources_.size());
      for (std::size_t i = 0; i < order_.size(); i++)
         order_[i] = int(i);
      std::stable_sort(order_.begin(), order_.end(),
                       [this](int a, int b) { return sources_[a].row_lo < sources_[b].row_lo; });
      keep_column_weights();
   }

   // The tile of one of the strip's columns.
   int tile_of(std::int64_t column) const { return int((column - strip_.x0) / tile_); }

   // Vertical lines' weights, by column, for the whole strip: computed once,
   // as far as the budget goes (the others' are computed on each row).
   void keep_column_weights()
   {
      std::size_t size = 0;
      for (FINE_SOURCE &s : sources_)
         if (s.shape == COLUMN) {
            s.tile_lo = tile_of(s.column_lo);
            s.tile_hi = tile_of(s.column_hi) + 1;
            s.kept_at = -1;
            const std::size_t n = std::size_t(s.tile_hi - s.tile_lo) * tile_;
            if (double(size + n) * sizeof(double) > double(k_.weight_budget))
               continue;
            s.kept_at = std::ptrdiff_t(size);
            size += n;
         }
      if (size == 0)
         return;
      column_memory_.resize(size);
      for (FINE_SOURCE &s : sources_)
         if (s.shape == COLUMN && s.kept_at >= 0) {
            double *w = column_memory_.data() + s.kept_at;
            compute_weights(w, {0, 0, (s.tile_hi - s.tile_lo) * tile_, first_dx(s, s.tile_lo), false, 0.0,
                                s.radius});
            s.column_weights = w;
         }
   }

   // -------------------------------------------------------------------------
   // The sweep: the sources that reach row y, in list order.

   void advance_to_row(int y)
   {
      active_.erase(std::remove_if(active_.begin(), active_.end(),
                                   [this, y](int a) { return sources_[a].row_hi < y; }),
                    active_.end());
      bool joined = false;
      for (; cursor_ < order_.size() && sources_[order_[cursor_]].row_lo <= y; cursor_++) {
         if (sources_[order_[cursor_]].row_hi >= y) {
            active_.push_back(order_[cursor_]);
            joined = true;
         }
      }
      if (joined)
         std::sort(active_.begin(), active_.end());
   }

   // Whether a source that varies from row to row reaches the row: without
   // one, every row has the same sums.
   bool row_varies() const
   {
      for (int a : active_)
         if (sources_[a].shape == ROW || sources_[a].shape == POINT)
            return true;
      return false;
   }

   // -------------------------------------------------------------------------
   // The items of a row.

   double first_dx(const FINE_SOURCE &s, int tile) const
   {
      return double(std::int64_t(strip_.x0) + std::int64_t(tile) * tile_ - s.x);
   }

   void compute_weights(double *w, const PENDING &p) const
   {
      if (p.radius == 0) { // weight 1 at the source's own column alone
         std::fill(w, w + p.n, 0.0);
         const double at = -p.first_dx;
         if (at >= 0 && at < p.n)
            w[std::size_t(at)] = 1.0;
      } else if (p.point) {
         weights_.point_weights(w, p.first_dx, p.dy2, double(p.radius), p.n);
      } else {
         weights_.line_weights(w, p.first_dx, double(p.radius), p.n);
      }
   }

   // A new item over tiles lo .. hi - 1.
   FINE_ITEM &new_item(int lo, int hi)
   {
      items_.push_back(FINE_ITEM());
      item_tiles_.push_back({lo, hi});
      return items_.back();
   }

   // A product the same on every pixel of the row: into the sums every tile
   // starts from while nothing before it varies along the row.
   void add_row_wide(const double product[3], bool varying, double base[3])
   {
      if (!varying) {
         for (int ch = 0; ch < 3; ch++)
            base[ch] = base[ch] + product[ch];
         return;
      }
      FINE_ITEM &it = new_item(0, tiles_);
      std::copy(product, product + 3, it.value);
   }

   void add_line(const FINE_SOURCE &s)
   {
      FINE_ITEM &it = new_item(s.tile_lo, s.tile_hi);
      std::copy(s.value, s.value + 3, it.value);
      it.offset = -std::ptrdiff_t(s.tile_lo) * tile_;
      if (s.column_weights) {
         it.weights = s.column_weights;
         return;
      }
      pend({int(items_.size() - 1), 0, (s.tile_hi - s.tile_lo) * tile_, first_dx(s, s.tile_lo), false,
            0.0, s.radius});
   }

   // Returns whether the point reaches any pixel of row y.
   bool add_point(const FINE_SOURCE &s, int y)
   {
      const double fdy = double(static_cast<float>(s.y - y));
      if (std::fabs(fdy) > double(s.radius)) // every distance on the row is at least |dy|
         return false;
      std::int64_t reach = s.radius;
      if (s.radius >= EXACT_IN_FLOAT)
         reach = rounded_reach(s.radius);
      else
         reach = isqrt(std::int64_t(s.radius) * s.radius - std::int64_t(fdy) * std::int64_t(fdy));
      const std::int64_t lo = std::max<std::int64_t>(s.column_lo, s.x - reach);
      const std::int64_t hi = std::min<std::int64_t>(s.column_hi, s.x + reach);
      if (lo > hi)
         return false;
      const int tile_lo = tile_of(lo), tile_hi = tile_of(hi) + 1;
      FINE_ITEM &it = new_item(tile_lo, tile_hi);
      std::copy(s.value, s.value + 3, it.value);
      it.offset = -std::ptrdiff_t(tile_lo) * tile_;
      pend({int(items_.size() - 1), 0, (tile_hi - tile_lo) * tile_, first_dx(s, tile_lo), true, fdy * fdy,
            s.radius});
      return true;
   }

   void pend(PENDING p)
   {
      p.at = scratch_size_;
      scratch_size_ += std::size_t(p.n);
      pending_.push_back(p);
   }

   // The items of row y in list order, and the sums every tile starts from.
   FINE_ROW make_items(int y)
   {
      items_.clear();
      item_tiles_.clear();
      pending_.clear();
      scratch_size_ = 0;
      FINE_ROW row = FINE_ROW();
      bool varying = false;
      for (int a : active_) {
         const FINE_SOURCE &s = sources_[a];
         switch (s.shape) {
         case EVERYWHERE:
            add_row_wide(s.product, varying, row.base);
            break;
         case ROW: {
            const double d = std::fabs(double(s.y - y));
            if (source_out_of_reach(d, s.radius))
               break;
            const double w = source_weight(d, s.radius);
            const double product[3] = {w * s.value[0], w * s.value[1], w * s.value[2]};
            add_row_wide(product, varying, row.base);
            break;
         }
         case COLUMN:
            add_line(s);
            varying = true;
            break;
         case POINT:
            varying = add_point(s, y) || varying;
            break;
         }
      }
      if (scratch_.size() < scratch_size_)
         scratch_.resize(scratch_size_);
      for (const PENDING &p : pending_) {
         compute_weights(scratch_.data() + p.at, p);
         items_[std::size_t(p.item)].weights = scratch_.data() + p.at;
      }
      list_items_by_tile();
      row.items = items_.data();
      row.tile_items = items_.empty() ? nullptr : tile_items_.data();
      row.tile_start = tile_start_.data();
      row.tiles = tiles_;
      row.width = strip_.x1 - strip_.x0;
      return row;
   }

   // The items of each tile, in list order (a counting sort by tile).
   void list_items_by_tile()
   {
      tile_start_.assign(std::size_t(tiles_) + 1, 0);
      for (const auto &t : item_tiles_)
         for (int tile = t.first; tile < t.second; tile++)
            tile_start_[std::size_t(tile) + 1]++;
      for (int t = 0; t < tiles_; t++)
         tile_start_[std::size_t(t) + 1] += tile_start_[std::size_t(t)];
      tile_items_.resize(std::size_t(tile_start_[std::size_t(tiles_)]));
      fill_at_.assign(tile_start_.begin(), tile_start_.end() - 1);
      for (std::size_t i = 0; i < item_tiles_.size(); i++)
         for (int tile = item_tiles_[i].first; tile < item_tiles_[i].second; tile++)
            tile_items_[std::size_t(fill_at_[std::size_t(tile)]++)] = std::int32_t(i);
   }

   // -------------------------------------------------------------------------
   // Where a row's codes go.

   std::uint32_t *pixel_row(int y) const { return target_.pixels + std::ptrdiff_t(y - strip_.y0) * target_.stride; }
   std::uint16_t *channel_row(int y) const
   {
      return target_.channels + std::ptrdiff_t(y - strip_.y0) * target_.stride;
   }

   void output_to(FINE_ROW &row, int y) const
   {
      row.linear = target_.mode.linear;
      if (target_.mode.codes == FINE_CODES::CODE_16) {
         row.output = FINE_OUTPUT::CHANNELS;
         row.out16 = channel_row(y);
         row.step = target_.step;
         std::copy(target_.offsets, target_.offsets + 3, row.offsets);
         return;
      }
      row.output = FINE_OUTPUT::PIXELS;
      row.thresholds = target_.mode.codes == FINE_CODES::DITHER_8 ? rows_.dither[dither_cell(y)] : rows_.half;
      row.phase = dither_cell(strip_.x0);
      row.out = pixel_row(y);
      std::copy(target_.shifts, target_.shifts + 3, row.shifts);
      row.fill = target_.fill;
   }

   // -------------------------------------------------------------------------
   // Rows that repeat the sums of the rows before.

   // The last repeated row whose codes row y's are: with the dither, one of
   // the same cell of the tile. -1 if there is none, or if copying a row
   // would also copy values the canvas must not have written.
   int row_to_copy(int y) const
   {
      if (target_.mode.codes == FINE_CODES::CODE_16 && target_.step != 3)
         return -1;
      return target_.mode.codes == FINE_CODES::DITHER_8 ? repeated_of_cell_[dither_cell(y)] : last_repeated_;
   }

   void copy_row(int from, int y) const
   {
      const std::size_t width = std::size_t(strip_.x1 - strip_.x0);
      if (target_.mode.codes == FINE_CODES::CODE_16)
         std::memcpy(channel_row(y), channel_row(from), width * 3 * sizeof(std::uint16_t));
      else
         std::memcpy(pixel_row(y), pixel_row(from), width * sizeof(std::uint32_t));
   }

   void render_repeated_row(int y)
   {
      if (kept_sums_.empty()) {
         kept_sums_.resize(std::size_t(tiles_) * tile_ * 3);
         FINE_ROW row = make_items(y);
         row.output = FINE_OUTPUT::SUMS;
         row.sums_out = kept_sums_.data();
         k_.render_tiles(row);
      }
      const int from = row_to_copy(y);
      if (from >= 0) {
         copy_row(from, y);
      } else {
         FINE_ROW row = FINE_ROW();
         row.tiles = tiles_;
         row.width = strip_.x1 - strip_.x0;
         row.sums_in = kept_sums_.data();
         output_to(row, y);
         k_.render_tiles(row);
      }
      last_repeated_ = y;
      repeated_of_cell_[dither_cell(y)] = y;
   }

   const REGION strip_;
   const FINE_TARGET target_;
   const FINE_KERNELS &k_;
   const ROW_KERNELS &weights_;
   const int tile_, tiles_;
   const THRESHOLD_ROWS &rows_;

   std::vector<FINE_SOURCE> sources_;
   std::vector<int> order_; // sources by first row
   std::size_t cursor_ = 0; // order_[0 .. cursor_ - 1] have joined
   std::vector<int> active_;
   std::vector<double> column_memory_;

   std::vector<FINE_ITEM> items_;
   std::vector<std::pair<int, int>> item_tiles_;
   std::vector<PENDING> pending_;
   std::size_t scratch_size_ = 0;
   std::vector<double> scratch_;
   std::vector<std::int32_t> tile_items_, tile_start_, fill_at_;

   std::vector<double> kept_sums_;
   int last_repeated_ = -1;
   int repeated_of_cell_[DITHER_TILE_SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// -----------------------------------------------------------------------------
// Pixel by pixel.

void render_pixels(const GRADIENT_LIST &list, const REGION &r, const FINE_TARGET &t, int from_row)
{
   for (int y = from_row; y < r.y1; y++)
      for (int x = r.x0; x < r.x1; x++) {
         double sum[3];
         fine_sums(list, x, y, t.mode.linear, sum);
         const std::ptrdiff_t i = x - r.x0, j = y - r.y0;
         if (t.mode.codes == FINE_CODES::CODE_16) {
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

void render_strip(const GRADIENT_LIST &list, const REGION &strip, const FINE_TARGET &target,
                  const FINE_KERNELS *kernels)
{
   int y = strip.y0;
   if (kernels) {
      try {
         FINE_STRIP rows(list, strip, target, *kernels);
         for (; y < strip.y1; y++)
            rows.render_row(y);
         return;
      } catch (const std::bad_alloc &) {
         // this row and the rest pixel by pixel, needing no memory
      }
   }
   render_pixels(list, strip, target, y);
}

} // namespace

void render_fine_region(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                        const FINE_KERNELS *kernels)
{
   if (region.x0 >= region.x1 || region.y0 >= region.y1)
      return;
   for (std::int64_t x = region.x0; x < region.x1; x += MAX_ROW_WIDTH) {
      const REGION strip = {int(x), int(std::min<std::int64_t>(region.x1, x + MAX_ROW_WIDTH)), region.y0,
                            region.y1};
      FINE_TARGET part = target;
      const std::ptrdiff_t offset = std::ptrdiff_t(x - region.x0);
      if (part.pixels)
         part.pixels += offset;
      if (part.channels)
         part.channels += offset * part.step;
      render_strip(list, strip, part, kernels);
   }
}

} // namespace velmora
