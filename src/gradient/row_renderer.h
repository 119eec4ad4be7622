// Computes the pixels of a gradient one row at a time, fast and with exactly
// the arithmetic of the per-pixel definition.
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

struct PLANNED_SOURCE;
struct POINT_TABLE;

struct ROW_RENDERER {
   const ROW_KERNELS *kernels = nullptr;
   int x0 = 0, x1 = 0, height = 0; // columns [x0, x1) of rows [0, height)
   int shifts[3] = {16, 8, 0};     // where red, green and blue go in a packed pixel

   std::vector<PLANNED_SOURCE> sources; // in the order they are applied
   std::vector<std::unique_ptr<POINT_TABLE>> point_tables;
   std::vector<std::vector<double>> column_weights; // one per vertical line with a table

   // Per row scratch.
   std::vector<std::int32_t> sums[3];
   std::vector<double> weights, signature, previous_signature;
   std::vector<std::uint32_t> packed;
   const std::uint32_t *last_row = nullptr; // the last whole row packed, or nullptr

   ROW_RENDERER();
   ~ROW_RENDERER();
};

// Prepares the rows of a bitmap height rows high, for columns [x0, x1), from the
// list, packing pixels with the given shifts. Returns false if the list is
// outside what the row renderer can do exactly (components so large that the
// sums could leave int range, or an overly wide bitmap); then the caller
// renders pixel by pixel.
bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, int x0, int x1,
                          int height, const int shifts[3], const ROW_KERNELS *kernels);

// Writes the first `count` packed pixels of row y (columns x0, x0 + 1, ...) to
// out. A whole row is packed straight into out, which must then keep it until
// the next call, when it may serve as the next row if that is the same.
void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count);

#endif // VELMORA_ROW_RENDERER_H
