// A row's items applied in passes over int sums, for rows of few sources to a
// pixel: each item over the columns it reaches, on each of its channels.
#ifndef VELMORA_ROW_PASSES_H
#define VELMORA_ROW_PASSES_H

#include "gradient/kernels/row_kernels.h"
#include "gradient/region.h"
#include "gradient/row_items.h"
#include "gradient/sum_bounds.h"

#include <cstdint>
#include <memory>

namespace velmora {

struct PASS_SUMS {
   std::unique_ptr<std::int32_t[]> memory;
   std::int32_t *sums[3] = {nullptr, nullptr, nullptr}; // in memory, each on a whole vector
   std::unique_ptr<double[]> weights;                   // weights computed for an item
};

// Makes room for rows of `width` pixels.
void reserve_passes(PASS_SUMS &passes, int width);

// Whether the items are few enough per pixel of a row `width` pixels wide for
// passes to cost less than tiles.
bool few_items(const ROW_ITEMS &items, const ROW_KERNELS &kernels, int width);

// Applies the items to a row from the sums' base, and packs the first `count`
// pixels into out.
void apply_in_passes(PASS_SUMS &passes, const ROW_ITEMS &items, const ROW_SUMS &sums, const ROW_KERNELS &kernels,
                     const PIXEL_FORMAT &format, std::uint32_t *out, int count);

} // namespace velmora

#endif // VELMORA_ROW_PASSES_H
