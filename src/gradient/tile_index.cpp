// The tile index: for each tile of a row, the items whose columns start or
// end there, as bit masks for batches of up to 64 items, as lists beyond.

#include "gradient/tile_index.h"

#include <algorithm>

namespace velmora {

// Sizes the index once for the largest batch, then turns each batch of item spans into per-tile
// start and end entries for the kernels. Reserving must come first, since apply_in_tiles() writes
// into the vectors without growing them. Up to 64 items become one bit each in a mask per tile;
// larger batches go through a counting sort into lists.
void reserve_tile_index(TILE_INDEX &index, std::size_t batch, int width, int tile_width)
{
   const std::size_t tiles = std::size_t((width + tile_width - 1) / tile_width);
   index.tile_shift = 0;
   while (1 << index.tile_shift < tile_width)
      index.tile_shift++;
   index.starts.resize(batch);
   index.ends.resize(batch);
   // Tiles are numbered 0 to tiles, the last taking items that start or end past the row; one more
   // slot closes its range.
   index.start_at.resize(tiles + 2);
   index.end_at.resize(tiles + 2);
   index.start_masks.resize(tiles + 1);
   index.end_masks.resize(tiles + 1);
   index.active_bits.assign((batch + 63) / 64, 0);
}

void apply_in_tiles(TILE_INDEX &index, const ROW_ITEMS &items, const ROW_KERNELS &kernels, TILE_ROW &row)
{
   const int tiles = (row.width + kernels.tile_width - 1) / kernels.tile_width;
   const int n = int(items.count);
   const std::vector<SPAN> &spans = items.spans;
   // The tiles of item i: first_tile(i) .. end_tile(i) - 1, those beyond the
   // tiles rendered in the last.
   auto first_tile = [&](int i) { return std::min(spans[std::size_t(i)].lo >> index.tile_shift, tiles); };
   // The last column is inclusive: with tiles of 8, hi = 15 gives end tile 2 and hi = 16 gives 3.
   auto end_tile = [&](int i) { return std::min((spans[std::size_t(i)].hi >> index.tile_shift) + 1, tiles); };
   if (n <= 64) {
      std::fill(index.start_masks.begin(), index.start_masks.begin() + tiles + 1, 0);
      std::fill(index.end_masks.begin(), index.end_masks.begin() + tiles + 1, 0);
      for (int i = 0; i < n; i++) {
         index.start_masks[std::size_t(first_tile(i))] |= std::uint64_t{1} << i;
         index.end_masks[std::size_t(end_tile(i))] |= std::uint64_t{1} << i;
      }
   } else {
      // The items by first and by end tile.
      std::fill(index.start_at.begin(), index.start_at.begin() + tiles + 2, 0);
      std::fill(index.end_at.begin(), index.end_at.begin() + tiles + 2, 0);
      for (int i = 0; i < n; i++) {
         // Counting one slot up makes the running sum below give where each tile's items begin:
         // first tiles 0, 2, 2 of 3 tiles give 0, 1, 1, 3, 3.
         index.start_at[std::size_t(first_tile(i)) + 1]++;
         index.end_at[std::size_t(end_tile(i)) + 1]++;
      }
      for (int t = 1; t < tiles + 2; t++) {
         index.start_at[std::size_t(t)] += index.start_at[std::size_t(t) - 1];
         index.end_at[std::size_t(t)] += index.end_at[std::size_t(t) - 1];
      }
      // Going through the items in order keeps those of one tile in order.
      for (int i = 0; i < n; i++) {
         index.starts[std::size_t(index.start_at[std::size_t(first_tile(i))]++)] = i;
         index.ends[std::size_t(index.end_at[std::size_t(end_tile(i))]++)] = i;
      }
      // Placing moved each offset to its tile's end, which is the next tile's beginning, so
      // shifting up restores them; downwards, so none is overwritten before it is read.
      for (int t = tiles + 1; t > 0; t--) {
         index.start_at[std::size_t(t)] = index.start_at[std::size_t(t) - 1];
         index.end_at[std::size_t(t)] = index.end_at[std::size_t(t) - 1];
      }
      index.start_at[0] = index.end_at[0] = 0;
   }
   row.items = items.items.data();
   row.item_count = n;
   row.start_masks = index.start_masks.data();
   row.end_masks = index.end_masks.data();
   row.start_at = index.start_at.data();
   row.starts = index.starts.data();
   row.end_at = index.end_at.data();
   row.ends = index.ends.data();
   row.active = index.active_bits.data();
   row.tiles = tiles;
   kernels.apply_tiles(row);
}

} // namespace velmora
