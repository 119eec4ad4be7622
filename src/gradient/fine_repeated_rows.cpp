// Repeated rows: one set of kept sums, rows copied where their codes are
// the same.

#include "gradient/fine_repeated_rows.h"

#include <algorithm>

namespace velmora {

namespace {

// The last repeated row whose codes row y's are: with the dither, one of
// the same cell of the tile. -1 if there is none, or if copying a row would
// also copy values the canvas must not have written.
int row_to_copy(const REPEATED_ROWS &rows, const FINE_TARGET &target, int y)
{
   if (!rows_copy_whole(target))
      return -1;
   return target.mode.codes == FINE_CODES::DITHER_8 ? rows.of_cell[dither_cell(y)] : rows.last;
}

} // namespace

REPEATED_ROWS::REPEATED_ROWS()
{
   std::fill(of_cell, of_cell + DITHER_TILE_SIZE, -1);
}

double *keep_sums(REPEATED_ROWS &rows, std::size_t values)
{
   rows.kept_sums.resize(values);
   return rows.kept_sums.data();
}

void write_repeated_row(REPEATED_ROWS &rows, const FINE_TARGET &target, const REGION &strip, int y,
                        const FINE_KERNELS &kernels)
{
   const int from = row_to_copy(rows, target, y);
   if (from >= 0) {
      copy_target_row(target, strip, from, y);
   } else {
      FINE_ROW row = FINE_ROW();
      row.tiles = int(rows.kept_sums.size() / (3 * std::size_t(kernels.tile_width)));
      row.width = strip.x1 - strip.x0;
      row.sums_in = rows.kept_sums.data();
      set_row_output(row, target, strip, y);
      kernels.render_tiles(row);
   }
   rows.last = y;
   rows.of_cell[dither_cell(y)] = y;
}

} // namespace velmora
