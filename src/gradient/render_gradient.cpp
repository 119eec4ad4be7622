// render_gradient(): the engine's Allegro 4 layer, drawing into a BITMAP.
//
// Every pixel gets makecol() of its colour at the current colour depth, and
// Esc cuts the drawing short as reading key[KEY_ESC] after every pixel would,
// as gradient.h promises. A plain 32-bit memory bitmap in solid drawing mode
// has the rows of its clipping rectangle rendered straight into its lines by
// the core (render_region.h), with one read of Esc a row while it is up (see
// pixels_before_escape()); every other bitmap (screen, video, other depths,
// other drawing modes, a wrapped vtable) gets makecol() and putpixel() for
// each pixel, and a read after each.

#include <velmora/gradient.h>
#include "gradient/render_internal.h"
#include "gradient/render_region.h"
#include "gradient/source_math.h"

#include <allegro.h>
#include <allegro/internal/aintern.h> // _drawing_mode

#include <algorithm>
#include <new>
#include <vector>

namespace velmora {

namespace {

bool escape_down()
{
   return key[KEY_ESC] != 0;
}

void put_exact_pixel(BITMAP *bitmap, const GRADIENT_LIST &list, int x, int y)
{
   const RGB_CHANNELS c = exact_channels(list, x, y);
   putpixel(bitmap, x, y, makecol(c.r, c.g, c.b));
}

// Where putpixel() would store a makecol() colour unchanged into the bitmap's
// lines, so that writing the lines directly gives the same pixels.
bool lines_can_be_written_directly(BITMAP *bitmap)
{
   return bitmap_color_depth(bitmap) == 32 && get_color_depth() == 32 &&
          is_memory_bitmap(bitmap) && bitmap->vtable->putpixel == __linear_vtable32.putpixel &&
          _drawing_mode == DRAW_MODE_SOLID;
}

// Esc on the direct path. Reading key[KEY_ESC] after every pixel, a row ends
// with the pixel after which it is first seen down. Here the reads come
// before the row's pixels are stored rather than between them, and fewer.
//
// key[KEY_ESC] is a state that the keyboard driver sets and clears at moments
// of its own, and a read only samples it. Per pixel, a row ends after pixel k
// exactly when the reads after pixels 1 .. k - 1 see it up and the read after
// pixel k sees it down. Here one read comes first:
// - If it sees Esc up, the whole row is drawn. That is what per-pixel reads
//   give whenever they all see it up, which they can: between these stores no
//   other code runs, so nothing can tell when they took place, and they may
//   all be taken to have happened at this read's moment.
// - If it sees Esc down, the per-pixel reads follow, as many as needed, just
//   as per-pixel reading makes them: the row ends at the first that sees it
//   down (mostly the first: Esc held draws one pixel a row), and any other
//   row end remains possible, for the key may come up again in between.
// So every row end that per-pixel reading can produce can still come out, and
// no other can. Fewer reads cannot do: Esc down before a row begins must end
// that row after its first pixel, as that row's first read would see it, and
// only a read made for that row can tell. The putpixel() path keeps a read
// after every pixel, since putpixel() runs the bitmap's own code, which might
// change key[] itself (the tests' wrapped putpixel() does).
//
// The per-pixel reads, once Esc has been seen down: how many of n pixels get drawn.
int pixels_before_escape(int n)
{
   for (int x = 0; x < n; x++)
      if (escape_down())
         return x + 1;
   return n;
}

// The lines of a memory bitmap's clipping rectangle, with the Esc reads.
class BITMAP_LINES final : public ROW_SINK {
 public:
   BITMAP_LINES(BITMAP *bitmap, int x0, int x1) : bitmap_(bitmap), x0_(x0), x1_(x1) {}

   std::uint32_t *begin_row(int y, int *count) override
   {
      auto *line = reinterpret_cast<std::uint32_t *>(bmp_write_line(bitmap_, y)) + x0_;
      if (!escape_down())
         *count = x1_ - x0_;
      // Pixels left of the clip draw nothing, and the reads after them are one
      // read: seen down there, Esc ends the row before anything is drawn.
      else if (x0_ > 0 && escape_down())
         *count = 0;
      else
         *count = pixels_before_escape(x1_ - x0_);
      return line;
   }

 private:
   BITMAP *bitmap_;
   int x0_, x1_;
};

void render_lines_directly(BITMAP *bitmap, const GRADIENT_LIST &list, const ROW_KERNELS *kernels)
{
   int x0 = 0, y0 = 0, x1 = bitmap->w, y1 = bitmap->h;
   if (bitmap->clip) {
      x0 = std::max(x0, bitmap->cl);
      y0 = std::max(y0, bitmap->ct);
      x1 = std::min(x1, bitmap->cr);
      y1 = std::min(y1, bitmap->cb);
   }
   if (x0 >= x1 || y0 >= y1)
      return; // every pixel is clipped away

   const PIXEL_FORMAT format = {{_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32}, 0};
   BITMAP_LINES lines(bitmap, x0, x1);
   bmp_select(bitmap);
   render_region(list, {x0, x1, y0, y1}, format, kernels, lines);
   bmp_unwrite_line(bitmap);
}

void render_pixel_by_pixel(BITMAP *bitmap, const GRADIENT_LIST &list)
{
   for (int y = 0; y < bitmap->h; y++)
      for (int x = 0; x < bitmap->w; x++) {
         put_exact_pixel(bitmap, list, x, y);
         if (escape_down())
            break;
      }
}

// Any other bitmap: makecol() and putpixel() for every pixel, rows computed by
// the row renderer where it can, and Esc read after every pixel.
void render_with_putpixel(BITMAP *bitmap, const GRADIENT_LIST &list, const ROW_KERNELS *kernels)
{
   std::vector<std::uint32_t> row(std::size_t(bitmap->w));
   const PIXEL_FORMAT format = {{16, 8, 0}, 0};
   REGION_ROWS rows(list, {0, bitmap->w, 0, bitmap->h}, format, kernels);
   for (int y = 0; y < bitmap->h; y++) {
      int x = 0;
      if (escape_down()) {
         put_exact_pixel(bitmap, list, 0, y);
         if (escape_down())
            continue;
         x = 1;
      }
      rows.write_row(y, row.data(), bitmap->w);
      for (; x < bitmap->w; x++) {
         const std::uint32_t c = row[std::size_t(x)];
         putpixel(bitmap, x, y, makecol(c >> 16 & 255, c >> 8 & 255, c & 255));
         if (escape_down())
            break;
      }
   }
}

} // namespace

void render_gradient_with(BITMAP *bitmap, const GRADIENT_LIST *list, const ROW_KERNELS *kernels)
{
   if (!bitmap || !list)
      return;
   if (lines_can_be_written_directly(bitmap)) {
      render_lines_directly(bitmap, *list, kernels);
      return;
   }
   try {
      render_with_putpixel(bitmap, *list, kernels);
   } catch (const std::bad_alloc &) {
      // The row renderer's scratch memory is all taken before the first pixel
      // is drawn; without it, the pixels come one by one, needing none.
      render_pixel_by_pixel(bitmap, *list);
   }
}

} // namespace velmora

void render_gradient(BITMAP *bitmap, const GRADIENT_LIST *list)
{
   velmora::render_gradient_with(bitmap, list, velmora::best_row_kernels());
}
