// The region renderer: the row renderer over strips of at most MAX_ROW_WIDTH
// columns, or the per-pixel arithmetic where the row renderer cannot serve.

#include "render_region.h"

#include "source_math.h"

#include <algorithm>
#include <new>
#include <vector>

namespace velmora {

namespace {

std::uint32_t pack_channels(const RGB_CHANNELS &c, const PIXEL_FORMAT &f)
{
   return std::uint32_t(c.r) << f.shifts[0] | std::uint32_t(c.g) << f.shifts[1] |
          std::uint32_t(c.b) << f.shifts[2] | f.fill_bits;
}

void render_exact_pixels(const GRADIENT_LIST &list, int x0, int y, const PIXEL_FORMAT &format,
                         std::uint32_t *out, int count)
{
   for (int i = 0; i < count; i++)
      out[i] = pack_channels(exact_channels(list, x0 + i, y), format);
}

// One row renderer per strip of the region, or none where they cannot serve
// (the caller then goes pixel by pixel).
std::vector<ROW_RENDERER> prepare_strips(const GRADIENT_LIST &list, const REGION &region,
                                         const PIXEL_FORMAT &format, const ROW_KERNELS *kernels)
{
   std::vector<ROW_RENDERER> strips;
   if (!kernels)
      return strips;
   try {
      for (std::int64_t x = region.x0; x < region.x1; x += MAX_ROW_WIDTH) {
         const int end = int(std::min<std::int64_t>(region.x1, x + MAX_ROW_WIDTH));
         strips.emplace_back();
         if (!prepare_row_renderer(strips.back(), list, {int(x), end, region.y0, region.y1},
                                   format, kernels))
            return {};
      }
   } catch (const std::bad_alloc &) {
      return {}; // without scratch memory the pixels come one by one, needing none
   }
   return strips;
}

} // namespace

RGB_CHANNELS exact_channels(const GRADIENT_LIST &list, int x, int y)
{
   int sum[3] = {0, 0, 0};
   int visited = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      const double d = source_distance(x, y, *s);
      if (source_out_of_reach(d, s->radius))
         continue;
      const double weight = source_weight(d, s->radius);
      sum[0] = add_weighted(sum[0], weight, s->r);
      sum[1] = add_weighted(sum[1], weight, s->g);
      sum[2] = add_weighted(sum[2], weight, s->b);
   }
   return {clamp_channel(sum[0]), clamp_channel(sum[1]), clamp_channel(sum[2])};
}

void render_region(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
                   const ROW_KERNELS *kernels, ROW_SINK &sink)
{
   if (region.x0 >= region.x1 || region.y0 >= region.y1)
      return;
   std::vector<ROW_RENDERER> strips = prepare_strips(list, region, format, kernels);
   for (int y = region.y0; y < region.y1; y++) {
      int count = 0;
      std::uint32_t *out = sink.begin_row(y, &count);
      // A single pixel (as while Esc is held) costs less on its own than a row.
      if (strips.empty() || count == 1) {
         render_exact_pixels(list, region.x0, y, format, out, count);
         continue;
      }
      for (ROW_RENDERER &strip : strips) {
         const int offset = strip.x0 - region.x0;
         if (offset >= count)
            break;
         render_row(strip, y, out + offset, std::min(count - offset, strip.x1 - strip.x0));
      }
   }
}

} // namespace velmora
