// The tile kernels (apply_tiles): a row's items applied to its tiles, whose
// sums stay in registers, for tile_index.cpp and row_renderer.cpp.
#ifndef VELMORA_TILE_KERNELS_IMPL_H
#define VELMORA_TILE_KERNELS_IMPL_H

#include "gradient/kernels/lane_steps_impl.h"

#include <cstdint>
#include <cstring>

namespace velmora {
namespace row_kernels_impl {
namespace {

// Renders a row tile by tile, keeping a tile's sums in local vectors while all its items are
// applied. apply_to_tiles() loads the starting sums, updates the set of items that cover the tile,
// sends them in list order through apply(), then stores the sums or packs them into pixels. That
// set carries over from one tile to the next, so tiles must be visited in order from 0. The sums
// are doubles that hold whole numbers: fractional steps are truncated item by item, which makes
// the order of items part of the result.
template <class ISA> struct Kernels<ISA>::Tiles {
   // The running sums of one tile, red, green and blue, K vectors each.
   struct Sums {
      // Lane j of s[ch][v] is column x + v * L + j of the tile at x.
      V s[3][K];
   };

   // q = w * c; q = q + sum; sum = (int)q on the channels in CHANNELS of vector v.
   template <bool SATURATE, int CHANNELS>
   VELMORA_TILE_INLINE static void add_weighted(Sums &t, int v, V w, const V c[3])
   {
      // Truncating after each item leaves the sum as an int would hold it, so the next item starts
      // from the same value as in the passes over int sums.
      for (int ch = 0; ch < 3; ch++)
         if (CHANNELS >> ch & 1)
            t.s[ch][v] = truncate<SATURATE>(ISA::add(ISA::mul(w, c[ch]), t.s[ch][v]));
   }

   // The item's values on the channels in CHANNELS, in every lane.
   template <int CHANNELS> VELMORA_TILE_INLINE static void components(const ROW_ITEM &it, V c[3])
   {
      for (int ch = 0; ch < 3; ch++)
         if (CHANNELS >> ch & 1)
            c[ch] = ISA::set1(it.value[ch]);
   }

   template <bool SATURATE, int CHANNELS>
   VELMORA_TILE_INLINE static void add_table(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<CHANNELS>(it, c);
      // The whole tile is read even where the source reaches only part of it, so the table needs
      // valid weights, 0 beyond the reach, for all K vectors.
      const double *w = it.weights + (it.offset + x);
      for (int v = 0; v < K; v++)
         add_weighted<SATURATE, CHANNELS>(t, v, ISA::load(w + v * L), c);
   }

   // Lane j of vector v takes weights[offset - (x + v * L + j)].
   template <bool SATURATE, int CHANNELS>
   VELMORA_TILE_INLINE static void add_backward(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<CHANNELS>(it, c);
      // Loads go up in memory while the weights are wanted downwards, so each starts L - 1 lower
      // and is reversed. With offset 10, x = 4 and L = 2, w is at weights[5]: the load gives
      // elements 5 and 6, reversed to 6 and 5 for columns 4 and 5.
      const double *w = it.weights + (it.offset - x - (L - 1));
      for (int v = 0; v < K; v++)
         add_weighted<SATURATE, CHANNELS>(t, v, ISA::reverse(ISA::load(w - v * L)), c);
   }

   template <bool SATURATE, int CURVE> static void add_point_of(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<7>(it, c);
      const V dy2 = ISA::set1(it.dy2), r = ISA::set1(it.radius), step = ISA::set1(double(L));
      // With first_dx = -5, x = 8 and L = 2 the lanes hold 3 and 4, then 5 and 6. These are whole
      // numbers, so the repeated additions of step bring no rounding error.
      V dx = ISA::add(ISA::set1(it.first_dx + double(x)), ISA::iota());
      for (int v = 0; v < K; v++, dx = ISA::add(dx, step))
         add_weighted<SATURATE, 7>(t, v, point_weight<CURVE>(dx, dy2, r), c);
   }

   template <bool SATURATE> static void add_point(const ROW_ITEM &it, int x, Sums &t)
   {
      // The curve is picked once per tile, outside the loop over vectors; a value not listed is
      // treated as linear.
      switch (it.curve) {
      case GRADIENT_CURVE_SMOOTH: add_point_of<SATURATE, GRADIENT_CURVE_SMOOTH>(it, x, t); return;
      case GRADIENT_CURVE_SHARP: add_point_of<SATURATE, GRADIENT_CURVE_SHARP>(it, x, t); return;
      case GRADIENT_CURVE_SOFT: add_point_of<SATURATE, GRADIENT_CURVE_SOFT>(it, x, t); return;
      case GRADIENT_CURVE_LIGHT: add_point_of<SATURATE, GRADIENT_CURVE_LIGHT>(it, x, t); return;
      default: add_point_of<SATURATE, GRADIENT_CURVE_LINEAR>(it, x, t); return;
      }
   }

   template <bool SATURATE> VELMORA_TILE_INLINE static void add_constant(const ROW_ITEM &it, Sums &t)
   {
      // The value is already weight times component. It can't be rounded beforehand, as truncation
      // depends on the sum: 2.75 on 4 gives 6, but on -4 gives -1.
      for (int ch = 0; ch < 3; ch++)
         if (it.channels >> ch & 1) {
            const V p = ISA::set1(it.value[ch]);
            for (int v = 0; v < K; v++)
               t.s[ch][v] = truncate<SATURATE>(ISA::add(p, t.s[ch][v]));
         }
   }

   template <bool SATURATE, int CURVE> static void add_line_of(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<7>(it, c);
      const V r = ISA::set1(it.radius), step = ISA::set1(double(L));
      // Signed distances, stepped as in add_point_of(); a line has no dy2 term, so the weight
      // depends on the column alone.
      V dx = ISA::add(ISA::set1(it.first_dx + double(x)), ISA::iota());
      for (int v = 0; v < K; v++, dx = ISA::add(dx, step))
         add_weighted<SATURATE, 7>(t, v, line_weight<CURVE>(dx, r), c);
   }

   template <bool SATURATE> static void add_line(const ROW_ITEM &it, int x, Sums &t)
   {
      switch (it.curve) {
      case GRADIENT_CURVE_SMOOTH: add_line_of<SATURATE, GRADIENT_CURVE_SMOOTH>(it, x, t); return;
      case GRADIENT_CURVE_SHARP: add_line_of<SATURATE, GRADIENT_CURVE_SHARP>(it, x, t); return;
      case GRADIENT_CURVE_SOFT: add_line_of<SATURATE, GRADIENT_CURVE_SOFT>(it, x, t); return;
      case GRADIENT_CURVE_LIGHT: add_line_of<SATURATE, GRADIENT_CURVE_LIGHT>(it, x, t); return;
      default: add_line_of<SATURATE, GRADIENT_CURVE_LINEAR>(it, x, t); return;
      }
   }

   // One item on the tile whose first column is x, by its code (finish_item()).
   VELMORA_TILE_INLINE static void apply(const ROW_ITEM &it, int x, Sums &t)
   {
      switch (it.code) {
      case table_code(1): add_table<false, 1>(it, x, t); return;
      case table_code(2): add_table<false, 2>(it, x, t); return;
      case table_code(3): add_table<false, 3>(it, x, t); return;
      case table_code(4): add_table<false, 4>(it, x, t); return;
      case table_code(5): add_table<false, 5>(it, x, t); return;
      case table_code(6): add_table<false, 6>(it, x, t); return;
      case table_code(7): add_table<false, 7>(it, x, t); return;
      case backward_code(1): add_backward<false, 1>(it, x, t); return;
      case backward_code(2): add_backward<false, 2>(it, x, t); return;
      case backward_code(3): add_backward<false, 3>(it, x, t); return;
      case backward_code(4): add_backward<false, 4>(it, x, t); return;
      case backward_code(5): add_backward<false, 5>(it, x, t); return;
      case backward_code(6): add_backward<false, 6>(it, x, t); return;
      case backward_code(7): add_backward<false, 7>(it, x, t); return;
      // Saturating items have no code per channel set: all three channels are worked out, and one
      // whose value is 0 keeps its sum.
      case CODE_TABLE_SATURATING: add_table<true, 7>(it, x, t); return;
      case CODE_BACKWARD_SATURATING: add_backward<true, 7>(it, x, t); return;
      case CODE_POINT: add_point<false>(it, x, t); return;
      case CODE_POINT_SATURATING: add_point<true>(it, x, t); return;
      case CODE_LINE: add_line<false>(it, x, t); return;
      case CODE_LINE_SATURATING: add_line<true>(it, x, t); return;
      case CODE_CONSTANT: add_constant<false>(it, t); return;
      case CODE_CONSTANT_SATURATING: add_constant<true>(it, t); return;
      case CODE_INTEGER:
         for (int ch = 0; ch < 3; ch++)
            if (it.channels >> ch & 1) {
               // A whole number added to whole sums leaves no fraction, so nothing is truncated
               // here. A value beyond int is still exact as a double.
               const V k = ISA::set1(it.value[ch]);
               for (int v = 0; v < K; v++)
                  t.s[ch][v] = ISA::add(t.s[ch][v], k);
            }
         return;
      default: // CODE_NOTHING
         return;
      }
   }

   template <bool NEGATIVE>
   VELMORA_TILE_INLINE static void pack(std::uint32_t *out, const Sums &t,
                                        const typename ISA::PACKING &packing)
   {
      // pack_pixels() takes two vectors per channel, 2 * L pixels, so K must be even.
      for (int v = 0; v < K; v += 2)
         pack_pixels<NEGATIVE, const V *>(out + v * L, t.s[0] + v, t.s[1] + v, t.s[2] + v, packing);
   }

   // The items that reach the tile, in list order, on its sums.
   VELMORA_TILE_INLINE static void apply_bits(const ROW_ITEM *items, std::uint64_t bits, int x, Sums &t)
   {
      // The lowest bit goes first and is then cleared, which keeps list order: bits 10100 apply
      // items 2 and 4. Testing bits first also matters because __builtin_ctzll is undefined for 0.
      for (; bits; bits &= bits - 1)
         apply(items[__builtin_ctzll(bits)], x, t);
   }

   template <bool NEGATIVE> static void apply_to_tiles(const TILE_ROW &row)
   {
      const int n = row.item_count, words = (n + 63) / 64;
      const ROW_ITEM *const items = row.items;
      const typename ISA::PACKING packing =
         ISA::packing(row.shifts[0], row.shifts[1], row.shifts[2], row.fill);
      alignas(64) double base[3][L]; // broadcast once, loaded at each tile
      for (int ch = 0; ch < 3; ch++)
         ISA::store(base[ch], ISA::set1(row.base[ch]));
      std::uint64_t bits = 0; // with at most 64 items: those that reach the tile
      for (int tile = 0; tile < row.tiles; tile++) {
         Sums t;
         const int x = tile * TILE;
         // In sums_in a tile takes 3 * TILE doubles, one channel after another: with TILE = 8, the
         // green sums of tile 2 start at 48 + 8 = 56. Without it, every vector of a channel loads
         // the same L copies of its base.
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               t.s[ch][v] = ISA::load(row.sums_in ? row.sums_in + (3 * x + ch * TILE + v * L) : base[ch]);

         // The items that start here join, those that end here leave.
         if (n <= 64) {
            // Ends are cleared after starts are set and before anything is applied: range [2, 5)
            // covers tiles 2, 3 and 4, and an empty range, starting and ending at one tile, is
            // never applied.
            bits = (bits | row.start_masks[tile]) & ~row.end_masks[tile];
            apply_bits(items, bits, x, t);
         } else {
            // The same join and leave on a bit set in memory, where item 70 is bit 6 of word 1.
            // Reading entry tile + 1 means start_at and end_at need tiles + 1 entries.
            for (int k = row.start_at[tile]; k < row.start_at[tile + 1]; k++)
               row.active[row.starts[k] >> 6] |= std::uint64_t{1} << (row.starts[k] & 63);
            for (int k = row.end_at[tile]; k < row.end_at[tile + 1]; k++)
               row.active[row.ends[k] >> 6] &= ~(std::uint64_t{1} << (row.ends[k] & 63));
            for (int w = 0; w < words; w++)
               apply_bits(items + 64 * w, row.active[w], x, t);
         }

         if (row.sums_out) {
            // Whole tiles are stored whatever the width, so sums_out needs room for 3 * TILE
            // doubles per tile.
            for (int ch = 0; ch < 3; ch++)
               for (int v = 0; v < K; v++)
                  ISA::store(row.sums_out + (3 * x + ch * TILE + v * L), t.s[ch][v]);
         } else if (x + TILE <= row.width) {
            pack<NEGATIVE>(row.out + x, t, packing);
         } else {
            // A tile that crosses the end of the row is packed aside, so nothing is written past
            // width: with width 21 and TILE = 8, the tile at 16 copies 5 pixels.
            std::uint32_t last[TILE];
            pack<NEGATIVE>(last, t, packing);
            std::memcpy(row.out + x, last, sizeof(std::uint32_t) * (row.width - x));
         }
      }
      // An item whose range ends at or after row.tiles never meets its end in the loop, so its bit
      // is still set here and would leak into the next row that uses this scratch.
      if (n > 64)
         std::memset(row.active, 0, sizeof(std::uint64_t) * words);
   }

   static void apply_tiles(const TILE_ROW &row)
   {
      // Decided once per row. Without the lower clamp a negative sum would spread its sign bits
      // over the other channels, so the flag must be set if any sum can end below 0.
      if (row.negative_sums)
         apply_to_tiles<true>(row);
      else
         apply_to_tiles<false>(row);
   }
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_TILE_KERNELS_IMPL_H
