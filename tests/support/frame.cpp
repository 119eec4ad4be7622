/*
 * Compares and hashes pictures, and has the engine render into them. The overload taking sources
 * builds a list and passes it to the overload taking a list, which allocates a Frame, wraps it
 * with xrgb_canvas() and renders straight into its pixels. A nonzero result from filling or
 * rendering becomes an exception.
 */
#include "support/frame.h"

#include <sstream>
#include <stdexcept>

std::string frame_difference(const Frame &got, const Frame &expected)
{
   std::ostringstream out;
   if (got.w != expected.w || got.h != expected.h) {
      out << "size " << got.w << "x" << got.h << ", expected " << expected.w << "x" << expected.h;
      return out.str();
   }
   // Raised only for unequal pixels, since && tests them first; its old value 0 marks the first
   // one in row order.
   long differing = 0;
   int fx = -1, fy = -1;
   for (int y = 0; y < got.h; y++)
      for (int x = 0; x < got.w; x++)
         if (got.at(x, y) != expected.at(x, y) && differing++ == 0) {
            fx = x;
            fy = y;
         }
   if (differing == 0)
      return "";
   // std::hex stays in force on the stream, so the decimal count and position go out before it.
   out << differing << " pixels differ, first at (" << fx << ", " << fy << "): 0x" << std::hex
       << got.at(fx, fy) << ", expected 0x" << expected.at(fx, fy);
   return out.str();
}

std::uint64_t frame_hash(const Frame &frame)
{
   std::uint64_t h = 0xcbf29ce484222325u;
   for (std::uint32_t word : frame.pixels)
      for (int byte = 0; byte < 4; byte++) {
         h ^= (word >> (8 * byte)) & 0xff;
         h *= 0x100000001b3u;
      }
   return h;
}

GRADIENT_CANVAS xrgb_canvas(Frame &frame, int left, int top)
{
   GRADIENT_CANVAS canvas = {};
   // Borrowed, not copied: the frame must outlive the canvas and its vector must not be resized
   // meanwhile.
   canvas.pixels = frame.pixels.data();
   canvas.width = canvas.stride = frame.w;
   canvas.height = frame.h;
   canvas.left = left;
   canvas.top = top;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   return canvas;
}

Frame canvas_frame(const GRADIENT_LIST &list, int width, int height, int left, int top)
{
   Frame frame(width, height);
   const GRADIENT_CANVAS canvas = xrgb_canvas(frame, left, top);
   if (render_gradient_canvas(&canvas, &list) != 0)
      throw std::invalid_argument("the canvas call refused a valid canvas");
   return frame;
}

Frame canvas_frame(const std::vector<velmora::SOURCE> &sources, int width, int height, int left, int top)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   const int filled = velmora::fill_gradient_list(&list, sources);
   Frame frame;
   if (filled == 0)
      frame = canvas_frame(list, width, height, left, top);
   // Freed before the throw below, so that a failed fill gives up its list too.
   free_gradient_list(&list);
   if (filled != 0)
      throw std::runtime_error("the sources did not fit in a list");
   return frame;
}
