// Both renders make a list of only the sources that reach the dirty tiles;
// where memory runs out for it, the exact render takes the whole list and
// the preview is left out.

#include "edit/picture_renders.h"

#include "edit/light_over.h"
#include "edit/list_mirror.h"

#include "common/job_threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

using velmora::SOURCE;
using velmora::run_jobs;

namespace {

const int TILE = DIRTY_TILES::TILE;

// A source as the preview draws it: positions and the radius divided by the
// factor, so that preview pixel i stands for plane pixels i * factor ..
// i * factor + factor - 1 and is drawn as their middle one.
SOURCE shrunk(SOURCE s, int factor)
{
   auto position = [factor](int v) { return int(std::floor((double(v) - factor / 2) / factor + 0.5)); };
   switch (s.kind) {
   case GS_POINT:
      s.x = position(s.x);
      s.y = position(s.y);
      break;
   case GS_HLINE: s.y = position(s.y); break;
   case GS_VLINE: s.x = position(s.x); break;
   default: return s; // reaches everywhere alike
   }
   s.radius = int(std::lround(double(s.radius) / factor));
   return s;
}

GRADIENT_CANVAS canvas_for(std::uint32_t *pixels, int left, int top, int width, int height, const PIXEL_LAYOUT &l)
{
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels;
   canvas.width = canvas.stride = width;
   canvas.height = height;
   canvas.left = left;
   canvas.top = top;
   canvas.red_shift = l.red_shift;
   canvas.green_shift = l.green_shift;
   canvas.blue_shift = l.blue_shift;
   return canvas;
}

// The background under the light, where there is one of the picture's size.
const BACKGROUND_PIXELS *background_of(const RENDER_JOB &job)
{
   const BACKGROUND_PIXELS *b = job.under->pixels.get();
   return b && b->width == job.tiles->width && b->height == job.tiles->height ? b : nullptr;
}

// Renders a region of the plane into its pixels: the light alone, or laid
// over the picture's pixels `under` of the same region.
void render_region(const RENDER_JOB &job, const GRADIENT_LIST &list, std::uint32_t *pixels, int left, int top,
                   int width, int height, const GRADIENT_PICTURE *under)
{
   if (under) {
      render_light_over(pixels, left, top, *under, list, *job.options, job.under->blend, job.layout);
      return;
   }
   const GRADIENT_CANVAS canvas = canvas_for(pixels, left, top, width, height, job.layout);
   render_gradient_canvas_options(&canvas, &list, job.options);
}

// Adds to the list the sources that reach the region, in their order, each
// with its curve, shrunk for a preview by `factor` (1: as they are). False
// when memory runs out.
bool fill_reaching(GRADIENT_LIST *list, const RENDER_JOB &job, const PLANE_RECT &region, int factor)
{
   const LIST_MIRROR &m = *job.mirror;
   for (std::size_t i = 0; i < m.sources.size(); i++) {
      const SOURCE &s = m.sources[i];
      const PLANE_RECT r = reach(m.record(i), job.tiles->width, job.tiles->height);
      if (r.x1 <= region.x0 || r.x0 >= region.x1 || r.y1 <= region.y0 || r.y0 >= region.y1)
         continue; // adds nothing to any pixel of the region
      const SOURCE drawn = factor > 1 ? shrunk(s, factor) : s;
      if (add_gradient_source(list, drawn.kind, drawn.x, drawn.y, drawn.r, drawn.g, drawn.b, drawn.radius) != 0)
         return false;
      set_gradient_source_curve(list->first, drawn.curve); // a curve refused is linear, as in any list
   }
   return true;
}

// Copies rendered pixels into the picture, and the status with them (when
// status is not nullptr), under the picture's lock.
void publish(const RENDER_JOB &job, const TILE_SPAN &span, const std::uint32_t *pixels,
             const PICTURE_STATUS *status = nullptr)
{
   SHOWN_PICTURE &shown = *job.shown;
   const std::size_t picture_width = std::size_t(job.tiles->width);
   std::lock_guard<std::mutex> lock(shown.mutex);
   if (status)
      shown.status = *status;
   for (int y = 0; y < span.rows; y++)
      std::copy(pixels + std::size_t(y) * span.width, pixels + std::size_t(y) * span.width + span.width,
                shown.pixels.begin() + std::ptrdiff_t(std::size_t(span.top + y) * picture_width + span.left));
   shown.generation++;
}

} // namespace

void render_exact(const RENDER_JOB &job)
{
   DIRTY_TILES &tiles = *job.tiles;
   const std::vector<TILE_SPAN> spans = tiles.dirty_spans();
   std::size_t all_pixels = 0;
   for (const TILE_SPAN &s : spans)
      all_pixels += std::size_t(s.width) * s.rows;
   std::vector<unsigned char> done(spans.size(), 0);
   std::atomic<std::size_t> finished{0};
   // The sources that reach the region, in their order: the same pixels as
   // the whole list gives there, without the engine going through every
   // other source for every tile row. Without the memory for it, the whole list.
   GRADIENT_LIST reaching;
   init_gradient_list(&reaching);
   bool own_list = false;
   try {
      own_list = fill_reaching(&reaching, job, tiles.dirty_bounds(), 1);
   } catch (const std::bad_alloc &) {
   }
   if (!own_list)
      free_gradient_list(&reaching);
   const GRADIENT_LIST &list = own_list ? reaching : job.mirror->list;
   PICTURE_STATUS exact = job.shown->status; // read unlocked: only the picture's renders change it
   exact.refining = false;
   exact.rendered_pixels = all_pixels;
   const BACKGROUND_PIXELS *const background = background_of(job);
   const auto start = RENDER_CLOCK::now();
   run_jobs(job.threads, int(spans.size()), [&](int j) {
      if (job.stop())
         return; // stopped between tile rows: the rest waits for the next round
      const TILE_SPAN &s = spans[std::size_t(j)];
      std::vector<std::uint32_t> band(std::size_t(s.width) * s.rows);
      GRADIENT_PICTURE under;
      if (background)
         under = background_region(*background, s.left, s.top, s.width, s.rows);
      render_region(job, list, band.data(), s.left, s.top, s.width, s.rows, background ? &under : nullptr);
      done[std::size_t(j)] = 1;
      // The last tile row and the news that the picture is exact are shown together.
      const bool last = ++finished == spans.size();
      PICTURE_STATUS now = exact;
      now.render_ms = milliseconds_since(start);
      publish(job, s, band.data(), last ? &now : nullptr);
   });
   const double ms = milliseconds_since(start);
   std::size_t pixels = 0;
   for (std::size_t j = 0; j < spans.size(); j++) {
      if (!done[j])
         continue;
      pixels += std::size_t(spans[j].width) * spans[j].rows;
      tiles.mark_clean(spans[j]);
   }
   if (pixels > 0)
      job.costs->exact_rendered(ms, double(pixels));
   free_gradient_list(&reaching);
}

void render_preview(const RENDER_JOB &job)
{
   const DIRTY_TILES &tiles = *job.tiles;
   const std::size_t sources = job.mirror->sources.size();
   const int f = job.costs->preview_factor(sources, double(tiles.count) * TILE * TILE);

   // The preview's region: the dirty tiles' bounds, in preview pixels.
   const PLANE_RECT bounds = tiles.dirty_bounds();
   const int tx0 = int(bounds.x0 / TILE), ty0 = int(bounds.y0 / TILE);
   const int tx1 = int((bounds.x1 - 1) / TILE), ty1 = int((bounds.y1 - 1) / TILE);
   const int left = int(bounds.x0) / f, top = int(bounds.y0) / f;
   const int right = int(bounds.x1 - 1) / f + 1, bottom = int(bounds.y1 - 1) / f + 1;
   const int width = right - left, height = bottom - top;

   GRADIENT_LIST list;
   init_gradient_list(&list);
   std::vector<std::uint32_t> preview;
   const BACKGROUND_PIXELS *const background = background_of(job);
   BACKGROUND_PIXELS sampled; // the background at the preview's scale
   const auto start = RENDER_CLOCK::now();
   bool filled = false;
   try {
      preview.resize(std::size_t(width) * height);
      if (background)
         sampled = sampled_background(*background, f, left, top, width, height);
      filled = fill_reaching(&list, job, bounds, f);
   } catch (const std::bad_alloc &) {
   }
   if (!filled) {
      free_gradient_list(&list);
      return; // no preview: the exact tiles follow
   }
   if (sources > 0)
      job.costs->list_made(milliseconds_since(start), double(sources));
   const auto rendering = RENDER_CLOCK::now();
   const int bands = std::min(height, job.threads * 4);
   run_jobs(job.threads, bands, [&](int band) {
      const int y0 = height * band / bands, y1 = height * (band + 1) / bands;
      GRADIENT_PICTURE under;
      if (background)
         under = background_region(sampled, 0, y0, width, y1 - y0);
      render_region(job, list, preview.data() + std::size_t(y0) * width, left, top + y0, width, y1 - y0,
                    background ? &under : nullptr);
   });
   free_gradient_list(&list);
   job.costs->preview_rendered(milliseconds_since(rendering), double(width) * height);

   // Each preview pixel fills its block, in the dirty tiles only.
   SHOWN_PICTURE &shown = *job.shown;
   std::lock_guard<std::mutex> lock(shown.mutex);
   for (int ty = ty0; ty <= ty1; ty++)
      for (int tx = tx0; tx <= tx1; tx++) {
         if (!tiles.is_dirty(tx, ty))
            continue;
         for (int y = ty * TILE; y < std::min((ty + 1) * TILE, tiles.height); y++) {
            const std::uint32_t *from = preview.data() + std::size_t(y / f - top) * width;
            std::uint32_t *to = shown.pixels.data() + std::size_t(y) * tiles.width;
            for (int x = tx * TILE; x < std::min((tx + 1) * TILE, tiles.width); x++)
               to[x] = from[x / f - left];
         }
      }
   shown.status.refining = true;
   shown.generation++;
}
