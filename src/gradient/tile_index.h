// A row's items applied in tiles: which items each tile of the row gets,
// indexed by the tiles where their columns start and end (TILE_ROW).
#ifndef VELMORA_TILE_INDEX_H
#define VELMORA_TILE_INDEX_H

#include "gradient/kernels/row_kernels.h"
#include "gradient/row_items.h"

#include <cstdint>
#include <vector>

namespace velmora {

struct TILE_INDEX {
   int tile_shift = 0; // log2 of the kernels' tile width
   std::vector<std::uint64_t> start_masks, end_masks; // per tile, for batches of 64 items at most
   std::vector<std::int32_t> start_at, starts, end_at, ends; // for larger ones
   std::vector<std::uint64_t> active_bits;
};

// Makes room for batches of up to `batch` items over rows of `width` pixels.
void reserve_tile_index(TILE_INDEX &index, std::size_t batch, int width, int tile_width);

// Applies the items made so far to the tiles of a row: indexes them into
// row (items, item_count, the masks or lists, active, tiles) and runs the
// kernels. The rest of row, set by the caller, says where the sums start
// and where they go.
void apply_in_tiles(TILE_INDEX &index, const ROW_ITEMS &items, const ROW_KERNELS &kernels, TILE_ROW &row);

} // namespace velmora

#endif // VELMORA_TILE_INDEX_H
