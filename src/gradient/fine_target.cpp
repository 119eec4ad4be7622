// The fine renderer's target: rows of 32-bit pixels or of 16-bit channels.

#include "gradient/fine_target.h"

#include "gradient/dither_tile.h"

#include <cstring>

namespace velmora {

namespace {

// The thresholds of 8-bit codes, by plane row: the dither tile's rows twice
// over, so that a tile's thresholds follow one another, and a row of halves
// for the nearest codes.
struct THRESHOLD_ROWS {
   // A tile may begin at the last cell of the pattern and still loads its thresholds in one run,
   // hence rows longer than the pattern.
   double dither[DITHER_TILE_SIZE][FINE_THRESHOLD_ROW];
   // The kernels add the threshold and truncate, so a half rounds to nearest: 99.6 + 0.5 = 100.1
   // gives 100.
   double half[FINE_THRESHOLD_ROW];
};

const THRESHOLD_ROWS &threshold_rows()
{
   // Built once, on the first call, and kept until the program ends, so a FINE_ROW may hold
   // pointers into it.
   static const THRESHOLD_ROWS rows = [] {
      THRESHOLD_ROWS t;
      for (int y = 0; y < DITHER_TILE_SIZE; y++)
         for (int x = 0; x < FINE_THRESHOLD_ROW; x++)
            t.dither[y][x] = dither_threshold(x, y);
      for (double &h : t.half)
         h = 0.5;
      return t;
   }();
   return rows;
}

std::uint32_t *pixel_row(const FINE_TARGET &target, const REGION &strip, int y)
{
   // Row strip.y0 lies at the target's start: with y0 = 100, row 103 is three strides on.
   return target.pixels + std::ptrdiff_t(y - strip.y0) * target.stride;
}

std::uint16_t *channel_row(const FINE_TARGET &target, const REGION &strip, int y)
{
   // The stride counts 16-bit values here, not pixels.
   return target.channels + std::ptrdiff_t(y - strip.y0) * target.stride;
}

} // namespace

FINE_TARGET target_from_column(const FINE_TARGET &target, std::ptrdiff_t columns)
{
   FINE_TARGET moved = target;
   // Pointers the mode does not use may be null and stay so; the stride is the same for the moved
   // target.
   if (moved.pixels)
      moved.pixels += columns;
   if (moved.channels)
      moved.channels += columns * moved.step;
   if (moved.sums)
      moved.sums += columns * 3;
   return moved;
}

void set_row_output(FINE_ROW &row, const FINE_TARGET &target, const REGION &strip, int y)
{
   row.linear = target.mode.linear;
   if (target.mode.codes == FINE_CODES::CODE_16) {
      row.output = FINE_OUTPUT::CHANNELS;
      row.out16 = channel_row(target, strip, y);
      row.step = target.step;
      for (int ch = 0; ch < 3; ch++)
         row.offsets[ch] = target.offsets[ch];
      return;
   }
   const THRESHOLD_ROWS &thresholds = threshold_rows();
   row.output = FINE_OUTPUT::PIXELS;
   row.thresholds =
      target.mode.codes == FINE_CODES::DITHER_8 ? thresholds.dither[dither_cell(y)] : thresholds.half;
   // Rows and columns are taken before strip.y0 and strip.x0 are subtracted, so the dither pattern
   // runs on unbroken from strip to strip.
   row.phase = dither_cell(strip.x0);
   row.out = pixel_row(target, strip, y);
   for (int ch = 0; ch < 3; ch++)
      row.shifts[ch] = target.shifts[ch];
   row.fill = target.fill;
}

bool rows_copy_whole(const FINE_TARGET &target)
{
   // At step 4, a run of width * 3 values would overwrite the fourth value of pixels and stop
   // short of the row's end.
   return target.mode.codes != FINE_CODES::CODE_16 || target.step == 3;
}

void copy_target_row(const FINE_TARGET &target, const REGION &strip, int from, int y)
{
   // Callers ask rows_copy_whole() first, as the 16-bit size below holds only for step 3; `from`
   // must differ from y, since memcpy() takes no overlap.
   const std::size_t width = std::size_t(strip.x1 - strip.x0);
   if (target.mode.codes == FINE_CODES::SUMS)
      std::memcpy(target.sums + std::ptrdiff_t(y - strip.y0) * target.stride,
                  target.sums + std::ptrdiff_t(from - strip.y0) * target.stride, width * 3 * sizeof(double));
   else if (target.mode.codes == FINE_CODES::CODE_16)
      std::memcpy(channel_row(target, strip, y), channel_row(target, strip, from),
                  width * 3 * sizeof(std::uint16_t));
   else
      std::memcpy(pixel_row(target, strip, y), pixel_row(target, strip, from), width * sizeof(std::uint32_t));
}

void write_row_sums(const FINE_TARGET &target, const REGION &strip, int y, const double *tile_sums, int tile_width)
{
   double *out = target.sums + std::ptrdiff_t(y - strip.y0) * target.stride;
   const int width = strip.x1 - strip.x0;
   for (int i = 0; i < width; i++) {
      // With tile_width 16, pixel 37 is column 5 of tile 2: red at 2 * 3 * 16 + 5 = 101, green at
      // 117, blue at 133.
      const double *tile = tile_sums + std::ptrdiff_t(i / tile_width) * 3 * tile_width + i % tile_width;
      for (int ch = 0; ch < 3; ch++)
         out[3 * i + ch] = tile[ch * tile_width];
   }
}

} // namespace velmora
