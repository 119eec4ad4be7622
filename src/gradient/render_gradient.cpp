// The renderer: every pixel of a bitmap from a source list.
//
// Pixels are computed a row at a time (row_renderer.h) and then written in
// order, reading key[KEY_ESC] after every pixel as the definition does. A
// plain 32-bit memory bitmap in solid drawing mode has its lines written
// directly, within its clipping rectangle; every other bitmap (screen, video,
// other depths, other drawing modes, a wrapped vtable) gets makecol() and
// putpixel() for each pixel, exactly as defined. Lists the row renderer cannot
// do exactly are drawn pixel by pixel with the scalar definition.

#include "gradient.h"
#include "render_internal.h"
#include "row_renderer.h"
#include "source_math.h"

#include <allegro.h>
#include <allegro/internal/aintern.h> // _drawing_mode

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct RGB_SUMS {
   int r, g, b;
};

// One pixel straight from the definition.
RGB_SUMS exact_pixel(const GRADIENT_LIST &list, int x, int y)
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

void put_exact_pixel(BITMAP *bitmap, const GRADIENT_LIST &list, int x, int y)
{
   const RGB_SUMS c = exact_pixel(list, x, y);
   putpixel(bitmap, x, y, makecol(c.r, c.g, c.b));
}

bool escape_down()
{
   return key[KEY_ESC] != 0;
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

// Where putpixel() would store a makecol() colour unchanged into the bitmap's
// lines, so that writing the lines directly gives the same pixels.
bool lines_can_be_written_directly(BITMAP *bitmap)
{
   return bitmap_color_depth(bitmap) == 32 && get_color_depth() == 32 &&
          is_memory_bitmap(bitmap) && bitmap->vtable->putpixel == __linear_vtable32.putpixel &&
          _drawing_mode == DRAW_MODE_SOLID;
}

// How many of a row's n pixels get drawn: key[KEY_ESC] is read once for each
// pixel, and the row ends with the pixel after which it was first seen down.
//
// The reads are made before the row's pixels are stored rather than between
// them. Nothing can tell the difference: Esc changes at a moment of its own,
// no other code runs between the stores, and the bitmap ends up holding
// exactly the pixels that storing and reading in turn would have left.
int pixels_before_escape(int n)
{
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      const char seen[8] = {key[KEY_ESC], key[KEY_ESC], key[KEY_ESC], key[KEY_ESC],
                            key[KEY_ESC], key[KEY_ESC], key[KEY_ESC], key[KEY_ESC]};
      if ((seen[0] | seen[1] | seen[2] | seen[3] | seen[4] | seen[5] | seen[6] | seen[7]) == 0)
         continue;
      for (int i = 0;; i++)
         if (seen[i])
            return x + i + 1;
   }
   for (; x < n; x++)
      if (escape_down())
         return x + 1;
   return n;
}

std::uint32_t packed_exact_pixel(const GRADIENT_LIST &list, int x, int y)
{
   const RGB_SUMS c = exact_pixel(list, x, y);
   return makecol32(c.r, c.g, c.b);
}

// Writes the visible part of each row straight into the bitmap's lines.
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

   ROW_RENDERER rows;
   const int shifts[3] = {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32};
   if (!prepare_row_renderer(rows, list, x0, x1, bitmap->h, shifts, kernels)) {
      render_pixel_by_pixel(bitmap, list);
      return;
   }

   bmp_select(bitmap);
   for (int y = y0; y < y1; y++) {
      auto *line = reinterpret_cast<std::uint32_t *>(bmp_write_line(bitmap, y)) + x0;
      // Pixels left of the clip draw nothing; Esc read after them ends the row.
      if (x0 > 0 && escape_down())
         continue;
      const int drawn = pixels_before_escape(x1 - x0);
      if (drawn == 1) // Esc is held: this row's work is one pixel
         line[0] = packed_exact_pixel(list, x0, y);
      else
         render_row(rows, y, line, drawn);
   }
   bmp_unwrite_line(bitmap);
}

// Any other bitmap: makecol() and putpixel() for every pixel.
void render_with_putpixel(BITMAP *bitmap, const GRADIENT_LIST &list, const ROW_KERNELS *kernels)
{
   ROW_RENDERER rows;
   const int shifts[3] = {16, 8, 0};
   if (!prepare_row_renderer(rows, list, 0, bitmap->w, bitmap->h, shifts, kernels)) {
      render_pixel_by_pixel(bitmap, list);
      return;
   }
   std::vector<std::uint32_t> row(bitmap->w);
   for (int y = 0; y < bitmap->h; y++) {
      int x = 0;
      if (escape_down()) {
         put_exact_pixel(bitmap, list, 0, y);
         if (escape_down())
            continue;
         x = 1;
      }
      render_row(rows, y, row.data(), bitmap->w);
      for (; x < bitmap->w; x++) {
         const std::uint32_t c = row[x];
         putpixel(bitmap, x, y, makecol(c >> 16 & 255, c >> 8 & 255, c & 255));
         if (escape_down())
            break;
      }
   }
}

} // namespace

double get_source_distance(int px, int py, const GRADIENT_SOURCE *source)
{
   return source_distance(px, py, *source);
}

void render_gradient_with(BITMAP *bitmap, const GRADIENT_LIST *list, const ROW_KERNELS *kernels)
{
   if (!bitmap || !list)
      return;
   try {
      if (!kernels)
         render_pixel_by_pixel(bitmap, *list);
      else if (lines_can_be_written_directly(bitmap))
         render_lines_directly(bitmap, *list, kernels);
      else
         render_with_putpixel(bitmap, *list, kernels);
   } catch (const std::bad_alloc &) {
      // The row renderer's scratch memory is all taken before the first pixel
      // is drawn; without it, the pixels come one by one, needing none.
      render_pixel_by_pixel(bitmap, *list);
   }
}

void render_gradient(BITMAP *bitmap, const GRADIENT_LIST *list)
{
   render_gradient_with(bitmap, list, best_row_kernels());
}
