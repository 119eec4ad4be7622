// Small points, stamped a band of rows at a time. Where every source that
// reaches a region is a point of a radius up to MAX_STAMP_RADIUS, each band's
// points, in list order, add their weights to the band's int sums over their
// squares, from a stencil shared by the points of one radius; then each row
// is packed. Every pixel still takes its sources in list order, one rounding
// at a time, so its sums are those of the per-pixel arithmetic; the time
// follows the pixels the points cover, with no bookkeeping per row.
#ifndef VELMORA_POINT_STAMPS_H
#define VELMORA_POINT_STAMPS_H

#include "gradient/kernels/row_kernels.h"
#include "gradient/region.h"
#include <velmora/gradient.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// The largest radius of a point that is stamped.
const int MAX_STAMP_RADIUS = 32;

struct POINT_STAMPS {
   REGION region = {0, 0, 0, 0};
   int band_rows = 0;
   // The points of band b, in list order: stamps[band_start[b] .. band_start[b + 1] - 1].
   std::vector<std::size_t> band_start;
   std::vector<STAMP> stamps;
   std::vector<std::uint8_t> band_negative; // whether a sum of the band may be below 0
   // Per row of the region, the columns its points reach (in whole vectors),
   // or lo > hi: no other sums are set.
   std::vector<std::int32_t> row_lo, row_hi;
   // The stencil of radius r and curve c, from stencils + stencil_at[c *
   // (MAX_STAMP_RADIUS + 1) + r]: the weight at (dx, dy) is in row dy + r,
   // column dx + r; rows are stencil_stride(r) apart, with zeros after the
   // first 2r + 1 columns.
   std::vector<std::int32_t> stencil_at;
   std::unique_ptr<double[]> stencil_memory;
   const double *stencils = nullptr;
   // The band in the sums (-1: none yet): three planes of band_rows rows,
   // column 0 of the region at sums.
   int band = -1;
   std::unique_ptr<std::int32_t[]> sums_memory;
   std::int32_t *sums = nullptr;
   std::ptrdiff_t row_stride = 0, plane = 0;
};

// Prepares the points of the list over the region, in bands, with their
// stencils, where every source that reaches the region is a point of a
// radius up to MAX_STAMP_RADIUS, and at least one does; else returns false.
bool prepare_stamps(POINT_STAMPS &stamps, const GRADIENT_LIST &list, const REGION &region,
                    const ROW_KERNELS &kernels);

// Writes the first `count` packed pixels of row y to out, stamping the band
// that holds the row first where it is not the band in the sums.
void write_stamped_row(POINT_STAMPS &stamps, const ROW_KERNELS &kernels, const PIXEL_FORMAT &format, int y,
                       std::uint32_t *out, int count);

} // namespace velmora

#endif // VELMORA_POINT_STAMPS_H
