/*
 * Draws the frames expected of the demo into memory bitmaps and returns them as rows of 0xRRGGBB
 * pixels. example_frame renders an example's sources and puts the prompts on top; busy_frame draws
 * a crossed white screen with its waiting text. Both finish in frame_of.
 */
#include "demo/expected_frames.h"

#include <allegro.h>

#include <gtest/gtest.h>

#include <velmora/gradient.h>
#include "support/expected_examples.h"
#include "support/memory_bitmaps.h"

// The edges are inclusive: 38 characters of 8 pixels make 304, which is 471 - 168 + 1.
const Text BUSY = {"caculating on backbuffer (stand by...)", 168, 240, 471, 247};
const Text NEXT = {"hit spacebar for next example", 204, 235, 435, 242};
const Text QUIT = {"hit escape to quit", 248, 245, 391, 252};

Frame frame_of(BITMAP *bmp)
{
   Frame f;
   f.w = bmp->w;
   f.h = bmp->h;
   for (int y = 0; y < f.h; y++)
      for (int x = 0; x < f.w; x++) {
         const int c = getpixel(bmp, x, y);
         f.pixels.push_back(std::uint32_t(getr32(c) << 16 | getg32(c) << 8 | getb32(c)));
      }
   return f;
}

void render_example(BITMAP *bmp, int n, int missing)
{
   ScopedList list;
   const std::vector<velmora::SOURCE> &sources = expected_example(n);
   for (std::size_t i = 0; i < sources.size(); i++) {
      const velmora::SOURCE &s = sources[i];
      // `missing` counts from 1, so 0 leaves no source out.
      if (int(i) + 1 != missing)
         add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   }
   render_gradient(bmp, &list);
}

void draw_text(BITMAP *bmp, const Text &t, int background)
{
   // A failed ASSERT leaves only draw_text; the caller goes on and returns a frame without this
   // text.
   ASSERT_EQ(text_length(font, t.text), t.right - t.left + 1) << t.text;
   ASSERT_EQ(text_height(font), t.bottom - t.top + 1);
   textout_ex(bmp, font, t.text, t.left, t.top, makecol(0, 0, 0), background);
}

Frame example_frame(int n, int missing_source)
{
   BitmapPtr bmp = make_bitmap(640, 480);
   render_example(bmp.get(), n, missing_source);
   // Example 5 has no next one to offer. The background -1 keeps the picture visible between the
   // letters.
   if (n < 5)
      draw_text(bmp.get(), NEXT, -1);
   draw_text(bmp.get(), QUIT, -1);
   return frame_of(bmp.get());
}

Frame busy_frame()
{
   BitmapPtr bmp = make_bitmap(640, 480, makecol(255, 255, 255));
   line(bmp.get(), 0, 0, 639, 479, makecol(0, 0, 0));
   line(bmp.get(), 0, 479, 639, 0, makecol(0, 0, 0));
   draw_text(bmp.get(), BUSY, makecol(255, 255, 255));
   return frame_of(bmp.get());
}

