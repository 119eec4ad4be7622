// Renders a region of the gradient's plane with the fine arithmetic
// (fine_arithmetic.h) into pixel memory, one row at a time from the top: the
// sources that reach the region and their rows, planned and swept as for
// the classic arithmetic (source_plan.h, source_sweep.h), then for each row
// the items its sources add (fine_items.h), in list order, for the fine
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
//   sums (fine_repeated_rows.h).
#ifndef VELMORA_FINE_RENDERER_H
#define VELMORA_FINE_RENDERER_H

#include <velmora/gradient.h>
#include "gradient/fine_target.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/region.h"

#include <cstdint>

namespace velmora {

// Renders the list over the region into the target with the given kernels, or
// pixel by pixel when kernels is nullptr. It always renders (pixel by pixel
// from where scratch memory runs out); all scratch memory is freed before it
// returns. Reads the list, and nothing else of anyone's but the target.
void render_fine_region(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                        const FINE_KERNELS *kernels);

// The same with kernels, but never pixel by pixel: where the kernels'
// scratch memory cannot be had it throws std::bad_alloc (the rows before
// stay written), for a caller that would rather say so than go on hundreds
// of times slower (velmora-render's bands). Frees its scratch memory either
// way.
void render_fine_region_or_throw(const GRADIENT_LIST &list, const REGION &region, const FINE_TARGET &target,
                                 const FINE_KERNELS &kernels);

// The most memory the fine renderer takes over a region `width` columns wide
// for a list of `sources` sources (wider regions are rendered in strips of
// MAX_ROW_WIDTH, one at a time): the weights it keeps for the whole region,
// its sums and a batch of items, its plan of the sources. What a program
// that holds its work to a memory budget counts for each renderer at work.
std::uint64_t fine_renderer_memory(int width, std::uint64_t sources);

} // namespace velmora

#endif // VELMORA_FINE_RENDERER_H
