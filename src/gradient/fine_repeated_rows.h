// Rows of the fine arithmetic that repeat the sums of the rows before: where
// no point and no horizontal line reaches a row, its sources weigh the same
// as on every other such row. Their sums are added up once and kept; each
// such row is made from them, or copied from an earlier one with the same
// codes (for dithered codes, one of the same cell of the dither tile, a
// multiple of 64 rows above).
#ifndef VELMORA_FINE_REPEATED_ROWS_H
#define VELMORA_FINE_REPEATED_ROWS_H

#include "gradient/dither_tile.h"
#include "gradient/fine_target.h"
#include "gradient/kernels/fine_kernels.h"

#include <vector>

namespace velmora {

struct REPEATED_ROWS {
   std::vector<double> kept_sums; // empty until the first such row
   int last = -1;                 // the last repeated row written, or -1
   int of_cell[DITHER_TILE_SIZE]; // the last written in each cell of the dither tile, or -1

   REPEATED_ROWS();
};

// Whether the sums are kept yet.
inline bool has_kept_sums(const REPEATED_ROWS &rows)
{
   return !rows.kept_sums.empty();
}

// Makes room for the sums of every repeated row (`values` doubles), for the
// kernels to store there (FINE_OUTPUT::SUMS). May throw std::bad_alloc.
double *keep_sums(REPEATED_ROWS &rows, std::size_t values);

// Writes row y of the strip from the kept sums, or copies it from an earlier
// repeated row with the same codes.
void write_repeated_row(REPEATED_ROWS &rows, const FINE_TARGET &target, const REGION &strip, int y,
                        const FINE_KERNELS &kernels);

} // namespace velmora

#endif // VELMORA_FINE_REPEATED_ROWS_H
