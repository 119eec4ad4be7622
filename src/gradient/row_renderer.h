// Computes the pixels of a gradient one row at a time, fast and with exactly
// the per-pixel arithmetic of source_math.h.
//
// What makes it fast, without changing a single rounding:
// - The running sums stay below 2^31 whenever the components' sizes add up to
//   less than that; then no sum saturates, and a source of weight 0 (out of
//   reach) provably changes nothing, so it is skipped.
// - A source's weight depends on less than the whole pixel: ambient sources
//   and unknown kinds on nothing, horizontal lines on the row, vertical lines
//   on the column, points on (|dx|, |dy|). Weights are computed once per
//   row, column or table entry; point sources of the same radius share one
//   table of weights by |dx| and |dy|.
// - While only row-wide sources have been applied, all pixels of a row hold
//   the same sums; they are worked out once.
// - A row whose row-dependent inputs equal the previous row's is the same row.
// - The per-pixel work runs in vector kernels (row_kernels.h).
#ifndef VELMORA_ROW_RENDERER_H
#define VELMORA_ROW_RENDERER_H

#include "gradient.h"
#include "row_kernels.h"

#include <cstdint>
#include <memory>
#include <vector>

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

struct PLANNED_SOURCE;
struct POINT_TABLE;

struct ROW_RENDERER {
   const ROW_KERNELS *kernels = nullptr;
   int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // columns [x0, x1) of rows [y0, y1)
   PIXEL_FORMAT format = {{16, 8, 0}, 0};

   std::vector<PLANNED_SOURCE> sources; // in the order they are applied
   std::vector<std::unique_ptr<POINT_TABLE>> point_tables;
   std::vector<std::vector<double>> column_weights; // one per vertical line with a table

   // Per row scratch.
   std::vector<std::int32_t> sums[3];
   std::vector<double> weights, signature, previous_signature;
   std::vector<std::uint32_t> packed;
   const std::uint32_t *last_row = nullptr; // the last whole row packed, or nullptr

   ROW_RENDERER();
   ROW_RENDERER(ROW_RENDERER &&) noexcept; // what points into it moves along
   ROW_RENDERER &operator=(ROW_RENDERER &&) noexcept;
   ~ROW_RENDERER();
};

// Prepares the rows of a region from the list, packing pixels in the given
// format. Returns false if the list is outside what the row renderer can do
// exactly (components so large that the sums could leave int range), or the
// region is empty or wider than MAX_ROW_WIDTH; then the caller renders pixel by
// pixel. May throw std::bad_alloc.
bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels);

// Writes the first `count` packed pixels of row y (columns x0, x0 + 1, ...) to
// out. A whole row is packed straight into out, which must then keep it until
// the next call, when it may serve as the next row if that is the same.
void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count);

} // namespace velmora

#endif // VELMORA_ROW_RENDERER_H
