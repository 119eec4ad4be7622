// Rendering a region of the gradient's plane into rows of 32-bit pixels: the
// core that the canvas call and the Allegro layer share. Nothing here reads
// global state.
#ifndef VELMORA_RENDER_REGION_H
#define VELMORA_RENDER_REGION_H

#include "gradient.h"
#include "row_kernels.h"
#include "row_renderer.h"

#include <cstdint>

namespace velmora {

// Receives the rows of a region, from the top.
class ROW_SINK {
 public:
   // Called once for each row y, before any of its pixels is computed: returns
   // where the row's pixels go (column x0 first) and sets *count to how many of
   // them to write, from the left (0 .. x1 - x0).
   virtual std::uint32_t *begin_row(int y, int *count) = 0;

 protected:
   ~ROW_SINK() = default;
};

// The three channels of one pixel, each clamped to 0..255, computed source by
// source with the per-pixel arithmetic.
struct RGB_CHANNELS {
   int r, g, b;
};
RGB_CHANNELS exact_channels(const GRADIENT_LIST &list, int x, int y);

// Renders the list over the region into the sink, packing pixels in the given
// format, with the given row kernels, or pixel by pixel when kernels is
// nullptr. Pixel by pixel is also the fallback where the row renderer cannot be
// exact or its scratch memory cannot be had, so this always renders; all
// scratch memory is freed before it returns.
void render_region(const GRADIENT_LIST &list, const REGION &region, const PIXEL_FORMAT &format,
                   const ROW_KERNELS *kernels, ROW_SINK &sink);

} // namespace velmora

#endif // VELMORA_RENDER_REGION_H
