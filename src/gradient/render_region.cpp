// The region renderer: the row renderer over strips of at most MAX_ROW_WIDTH
// columns, or the per-pixel arithmetic where the row renderer cannot serve.

#include "gradient/render_region.h"
#include "gradient/source_record.h"

#include "gradient/source_math.h"

#include <algorithm>
#include <new>

namespace velmora {

namespace {

// Needs no row renderer and no strips, so it serves both when there are none and when one strip
// has run out of memory. x0 is a column of the gradient's plane, while out[0] is that column's
// pixel.
void write_exact_pixels(const GRADIENT_LIST &list, int x0, int y, const PIXEL_FORMAT &format,
                         std::uint32_t *out, int count)
{
   for (int i = 0; i < count; i++) {
      const RGB_CHANNELS c = exact_channels(list, x0 + i, y);
      out[i] = pack_pixel(c.r, c.g, c.b, format.shifts, format.fill_bits);
   }
}

} // namespace

RGB_CHANNELS exact_channels(const GRADIENT_LIST &list, int x, int y)
{
   int sum[3] = {0, 0, 0};
   int visited = 0;
   // Ends at list.count sources or at a null next, whichever comes first.
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      const double d = source_distance(x, y, *s);
      if (source_out_of_reach(d, s->radius))
         continue;
      const double weight = source_weight(d, s->radius, source_curve(*s));
      sum[0] = add_weighted(sum[0], weight, s->r);
      sum[1] = add_weighted(sum[1], weight, s->g);
      sum[2] = add_weighted(sum[2], weight, s->b);
   }
   // Clamping waits for the last source: a sum outside 0..255 passes as it is into the next
   // add_weighted().
   return {clamp_channel(sum[0]), clamp_channel(sum[1]), clamp_channel(sum[2])};
}

// The list is held by reference and must outlive this object; region and format are copied.
REGION_ROWS::REGION_ROWS(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
                         const ROW_KERNELS *kernels)
   : list_(list), region_(region), format_(format)
{
   if (!kernels || region.x0 >= region.x1 || region.y0 >= region.y1)
      return;
   try {
      // Counted in 64 bits because x + MAX_ROW_WIDTH can pass the int range when x1 is near its
      // top.
      for (std::int64_t x = region.x0; x < region.x1; x += MAX_ROW_WIDTH) {
         const int end = int(std::min<std::int64_t>(region.x1, x + MAX_ROW_WIDTH));
         // Stored as unusable before it is prepared, so that a failure in preparation still leaves
         // a strip covering these columns.
         strips_.push_back(STRIP{ROW_RENDERER(), int(x), end, false});
         STRIP &s = strips_.back();
         try {
            s.usable = prepare_row_renderer(s.rows, list, {s.x0, s.x1, region.y0, region.y1}, format,
                                            kernels);
         } catch (const std::bad_alloc &) {
            s.rows = ROW_RENDERER(); // without scratch memory its pixels come one by one
         }
      }
   } catch (const std::bad_alloc &) {
      // A partial set must not remain: write_row() takes any strips it finds to cover the whole
      // region, and the columns after them would stay unwritten.
      strips_.clear(); // not even the strips: every pixel one by one, needing nothing
   }
}

void REGION_ROWS::write_row(int y, std::uint32_t *out, int count)
{
   if (strips_.empty()) {
      write_exact_pixels(list_, region_.x0, y, format_, out, count);
      return;
   }
   for (STRIP &s : strips_) {
      const int offset = s.x0 - region_.x0;
      if (offset >= count)
         break;
      // With strips of 1000 columns and a count of 1500, the second strip has offset 1000 and
      // writes min(500, 1000) = 500 pixels; the third, at offset 2000, ends the loop.
      const int n = std::min(count - offset, s.x1 - s.x0);
      if (s.usable) {
         try {
            render_row(s.rows, y, out + offset, n);
            continue;
         } catch (const std::bad_alloc &) {
            s.usable = false; // this row and the rest pixel by pixel
            s.rows = ROW_RENDERER();
         }
      }
      // Starts again at the strip's first column, overwriting whatever render_row() wrote before
      // it threw.
      write_exact_pixels(list_, s.x0, y, format_, out + offset, n);
   }
}

void render_region(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
                   const ROW_KERNELS *kernels, ROW_SINK &sink)
{
   if (region.x0 >= region.x1 || region.y0 >= region.y1)
      return;
   // Such a sink gets one begin_row() per row, so the strips must all exist at once.
   if (!sink.rows_in_any_order()) {
      REGION_ROWS rows(list, region, format, kernels);
      for (int y = region.y0; y < region.y1; y++) {
         int count = 0;
         std::uint32_t *out = sink.begin_row(y, &count);
         rows.write_row(y, out, count);
      }
      return;
   }
   // One strip at a time, its memory freed before the next.
   for (std::int64_t x = region.x0; x < region.x1; x += MAX_ROW_WIDTH) {
      const REGION strip = {int(x), int(std::min<std::int64_t>(region.x1, x + MAX_ROW_WIDTH)),
                            region.y0, region.y1};
      const int offset = strip.x0 - region.x0;
      // At most MAX_ROW_WIDTH columns wide, so it holds a single strip at most.
      REGION_ROWS rows(list, strip, format, kernels);
      for (int y = region.y0; y < region.y1; y++) {
         int count = 0;
         std::uint32_t *out = sink.begin_row(y, &count);
         // The sink's count is for the whole region's row: a row cut off at or before this strip's
         // first column gets nothing here.
         if (count > offset)
            rows.write_row(y, out + offset, std::min(count - offset, strip.x1 - strip.x0));
      }
   }
}

} // namespace velmora
