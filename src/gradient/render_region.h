// Rendering a region of the gradient's plane into rows of 32-bit pixels: the
// core that the canvas call and the Allegro layer share. Nothing here reads
// global state.
#ifndef VELMORA_RENDER_REGION_H
#define VELMORA_RENDER_REGION_H

#include <velmora/gradient.h>
#include "gradient/kernels/row_kernels.h"
#include "gradient/row_renderer.h"

#include <cstdint>
#include <vector>

namespace velmora {

// Receives the rows of a region.
class ROW_SINK {
 public:
   // Called for each row y before any of its pixels is computed: returns where
   // the row's pixels go (column x0 first) and sets *count to how many of them
   // to write, from the left (0 .. x1 - x0). Called once per row, from the top,
   // unless rows_in_any_order().
   virtual std::uint32_t *begin_row(int y, int *count) = 0;

   // Whether begin_row() may be called for the rows any number of times, in
   // any order, to the same effect: then a region wider than the row
   // renderer's rows is rendered one strip of columns at a time, from the top
   // each, which needs the memory of one strip only.
   virtual bool rows_in_any_order() const { return false; }

 protected:
   ~ROW_SINK() = default;
};

// The three channels of one pixel, each clamped to 0..255, computed source by
// source with the per-pixel arithmetic.
struct RGB_CHANNELS {
   int r, g, b;
};
RGB_CHANNELS exact_channels(const GRADIENT_LIST &list, int x, int y);

// The rows of a region, computed from the top down, each once: by the row
// renderer in strips of at most MAX_ROW_WIDTH columns, or pixel by pixel with
// no kernels (kernels == nullptr). Pixel by pixel is also the fallback for a
// strip whose scratch memory cannot be had, from the row where it ran out: the
// rows always come out right. The constructor never throws.
class REGION_ROWS {
 public:
   REGION_ROWS(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
               const ROW_KERNELS *kernels);

   // Writes the first `count` pixels of row y (columns x0, x0 + 1, ...) to out.
   void write_row(int y, std::uint32_t *out, int count);

 private:
   struct STRIP {
      ROW_RENDERER rows;
      int x0, x1;
      bool usable;
   };
   const GRADIENT_LIST &list_;
   REGION region_;
   PIXEL_FORMAT format_;
   std::vector<STRIP> strips_; // none: pixel by pixel
};

// Renders the list over the region into the sink, packing pixels in the given
// format, with the given row kernels, or pixel by pixel when kernels is
// nullptr. It always renders; all scratch memory is freed before it returns.
void render_region(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
                   const ROW_KERNELS *kernels, ROW_SINK &sink);

} // namespace velmora

#endif // VELMORA_RENDER_REGION_H
