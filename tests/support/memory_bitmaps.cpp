/*
 * Starts Allegro without a display, then makes, reads and compares 32-bit memory bitmaps for the
 * tests.
 */
#include "support/memory_bitmaps.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

void AllegroWithoutDisplay::SetUp()
{
   ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
   set_color_depth(32);
}

BitmapPtr make_bitmap(int w, int h, int fill)
{
   // create_bitmap_ex() gives NULL on failure; the clearing is then skipped and the caller gets an
   // empty pointer.
   BitmapPtr bmp(create_bitmap_ex(32, w, h));
   if (bmp)
      clear_to_color(bmp.get(), fill);
   return bmp;
}

std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
   return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb pixel_rgb(BITMAP *bmp, int x, int y)
{
   const int c = getpixel(bmp, x, y);
   return {getr32(c), getg32(c), getb32(c)};
}

std::string first_difference(BITMAP *a, BITMAP *b)
{
   std::ostringstream out;
   // Sizes come first because the loops below take their bounds from a alone; equal sizes keep the
   // reads of b inside it.
   if (a->w != b->w || a->h != b->h) {
      out << "sizes differ: " << a->w << "x" << a->h << " vs " << b->w << "x" << b->h;
      return out.str();
   }
   for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
         if (getpixel(a, x, y) != getpixel(b, x, y)) {
            out << "pixel (" << x << ", " << y << "): " << pixel_rgb(a, x, y) << " vs "
                << pixel_rgb(b, x, y);
            return out.str();
         }
   return "";
}
