// Where the fine renderer's codes go, and how a row of them is written: the
// target's memory, the row kernels' output fields, the thresholds of 8-bit
// codes, and rows copied whole.
#ifndef VELMORA_FINE_TARGET_H
#define VELMORA_FINE_TARGET_H

#include "gradient/fine_arithmetic.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/region.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

// Where a region's codes go: pixel (i, j) of the region is
// pixels[j * stride + i] (32-bit pixels, 8-bit codes), or the values
// channels + j * stride + i * step (16-bit codes), or the sums
// sums[j * stride + 3 * i] (red, then green and blue: FINE_CODES::SUMS), as
// the mode says.
struct FINE_TARGET {
   FINE_MODE mode;
   std::ptrdiff_t stride;
   std::uint32_t *pixels;
   int shifts[3];
   std::uint32_t fill;
   std::uint16_t *channels;
   int step, offsets[3];
   double *sums;
};

// The target moved on by `columns` pixels: where a strip of the region
// starting that far right has its first pixel.
FINE_TARGET target_from_column(const FINE_TARGET &target, std::ptrdiff_t columns);

// Sets the row's output fields so that the kernels write row y of the strip
// (the strip's first row at the target's first) as the target's mode asks.
void set_row_output(FINE_ROW &row, const FINE_TARGET &target, const REGION &strip, int y);

// Whether row `from` of the strip may be copied whole for a later row with
// the same sums: 16-bit codes with other values between the pixels (alpha,
// padding) must not be written.
bool rows_copy_whole(const FINE_TARGET &target);

// Copies row `from`'s codes to row y (rows of the strip, as set_row_output()).
void copy_target_row(const FINE_TARGET &target, const REGION &strip, int from, int y);

// Writes the sums of a row as the kernels stored them (tile by tile: a
// tile's red, then its green, then its blue, tile_width each) to row y of a
// FINE_CODES::SUMS target, three a pixel.
void write_row_sums(const FINE_TARGET &target, const REGION &strip, int y, const double *tile_sums, int tile_width);

} // namespace velmora

#endif // VELMORA_FINE_TARGET_H
