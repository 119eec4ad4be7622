// Computes the pixels of a gradient one row at a time, fast and with exactly
// the per-pixel arithmetic of source_math.h.
//
// What makes it fast, without changing a single rounding:
// - Cost follows the work. A source that reaches no pixel of the region is
//   dropped before the first row (its reach is tested exactly, whatever its
//   position, radius or components). The others are sorted by the first row
//   they reach and swept down the region: a source joins the rows at its first
//   row and leaves after its last, and on a row it is applied to the columns it
//   reaches and no others.
// - A source's weight depends on less than the whole pixel: ambient sources
//   and unknown kinds on nothing, horizontal lines on the row, vertical lines
//   on the column, points on (|dx|, |dy|). Vertical lines of one radius share
//   one table of weights by dx; points of one radius share one by |dy| and
//   |dx|, read forwards right of a point and backwards left of it, and where
//   copying costs less than computing, made from its own symmetry. Tables
//   fit a memory budget and are made where their weights are read at least
//   twice; other points have each row's weights computed as it comes, the
//   left half mirrored from the right.
// - While only row-wide sources have been applied, all pixels of a row hold
//   the same sums: they are worked out once. A row-wide source after that adds
//   the same product to every pixel, and where that provably truncates to
//   adding a whole number (see fold_row_wide() for when), it is that addition.
// - The rest runs in the row kernels (row_kernels.h): a row with many sources
//   to a pixel in tiles, with the sums in registers; one with few in passes
//   over int sums, each source over its own columns; both only on a source's
//   non-zero channels.
// - Every sum is bounded row by row from the components applied so far; only
//   from the first source where a sum could leave int range on do the
//   kernels saturate each step at INT_MIN and INT_MAX, so lists of any
//   components take the same road.
// - A row whose items equal the previous row's is the same row: it is copied,
//   without even making its items where its sources all weigh the same on
//   every row. Where the same sources reach row after row, a row's items are
//   the last row's: each point reads another row of its table, or of weights
//   computed for the row, and horizontal lines change the sums and the
//   products or whole numbers of the row-wide sources after them.
#ifndef VELMORA_ROW_RENDERER_H
#define VELMORA_ROW_RENDERER_H

#include <velmora/gradient.h>
#include "gradient/kernels/row_kernels.h"

#include <cstdint>
#include <memory>

namespace velmora {

// The widest row the row renderer takes; wider regions are rendered in strips.
const int MAX_ROW_WIDTH = 1 << 15;

// A rectangle of the gradient's plane: columns [x0, x1) of rows [y0, y1).
struct REGION {
   int x0, x1, y0, y1;
};

// How a pixel is packed: where red, green and blue go, and bits OR-ed into all.
struct PIXEL_FORMAT {
   int shifts[3];
   std::uint32_t fill_bits;
};

struct ROW_PLAN; // row_renderer.cpp

struct ROW_RENDERER {
   std::unique_ptr<ROW_PLAN> plan;

   ROW_RENDERER();
   ROW_RENDERER(ROW_RENDERER &&) noexcept;
   ROW_RENDERER &operator=(ROW_RENDERER &&) noexcept;
   ~ROW_RENDERER();
};

// Prepares the rows of a region from the list, packing pixels in the given
// format. Returns false if the region is empty or wider than MAX_ROW_WIDTH;
// then the caller renders pixel by pixel. Reads the list now and never again.
// Takes memory in proportion to the sources that reach the region, its width
// and a fixed budget for tables. May throw std::bad_alloc.
bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels);

// Writes the first `count` packed pixels of row y (columns x0, x0 + 1, ...) to
// out. Rows are cheapest from the top down, each once: the sources are swept
// along (going back up starts the sweep again). A whole row is kept in out,
// which must then hold it until the next call, when it may serve as the next
// row if that is the same. May throw std::bad_alloc; the row is then unfinished
// and the renderer must not be used again.
void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count);

// Whether adding the product p to a sum s and truncating ((int)(p + s), two
// roundings) is the same as adding a whole number k for every whole s in
// [lo, hi] whose results stay within +-(2^31 - 1); if so, sets *k. Exported for the
// tests; row_renderer.cpp says when it holds and why.
bool fold_row_wide(double p, std::int64_t lo, std::int64_t hi, double *k);

} // namespace velmora

#endif // VELMORA_ROW_RENDERER_H
