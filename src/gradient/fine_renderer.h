// Renders a region of the gradient's plane with the fine arithmetic
// (fine_arithmetic.h) into pixel memory, one row at a time from the top:
// which sources reach the region and from which row to which, then for each
// row the items its sources add (fine_kernels.h), in list order, for the
// kernels to add up tile by tile.
//
// What it saves, without changing a rounding:
// - A source that reaches no pixel of the region is dropped before the first
//   row; the others join the rows at their first row and leave after their
//   last, and on a row add to the tiles they reach and no others.
// - A source whose weight is the same all along the row (ambient light,
//   unknown kinds, horizontal lines) before any that varies along it is
//   added once for the whole row, to the sums every tile starts from.
// - Vertical lines' weights depend on the column alone: computed once for
//   the region (within a budget), not on every row.
// - Rows that no point and no horizontal line reaches all hold the same
//   sums: they are added up once and kept, and each such row is made from
//   them, or copied from an earlier one with the same codes (for dithered
//   codes, one a multiple of 64 rows above).
#ifndef VELMORA_FINE_RENDERER_H
#define VELMORA_FINE_RENDERER_H

#include <velmora/gradient.h>
#include "gradient/fine_arithmetic.h"
#include "gradient/fine_kernels.h"
#include "gradient/row_renderer.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

// Where a region's codes go: pixel (i, j) of the region is
// pixels[j * stride + i] (32-bit pixels, 8-bit codes), or the values
// channels + j * stride + i * step (16-bit codes), as the mode says.
struct FINE_TARGET {
   FINE_MODE mode;
   std::ptrdiff_t stride;
   std::uint32_t *pixels;
   int shifts[3];
   std::uint32_t fill;
   std::uint16_t *channels;
   int step, offsets[3];
};

// Renders the list over the region into the target with the given kernels, or
// pixel by pixel when kernels is nullptr. It always renders (pixel by pixel
// from where scratch memory runs out); all scratch memory is freed before it
// returns. Reads the list, and nothing else of anyone's but the target.
void render_fine_region(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                        const FINE_KERNELS *kernels);

} // namespace velmora

#endif // VELMORA_FINE_RENDERER_H
