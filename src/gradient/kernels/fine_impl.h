// The fine kernels, written once over a small set of vector operations (an
// ISA) and instantiated per instruction set by fine_<isa>.cpp. Each
// lane does exactly what fine_arithmetic.h does for one pixel, so every
// instruction set gives the same bits as the portable one.
//
// An ISA is a struct of static functions over one vector type, V, of LANES
// doubles; a tile is TILE_VECTORS vectors (as many as its registers hold
// three times over, with room to spare), a power of two pixels. It is the
// vector operations of <isa>_vectors.h, as the row kernels have them
// (lane_steps_impl.h), of which these are used:
//
//   V load(const double *p), void store(double *p, V v), V set1(double x)
//   V reverse(V a)                   the lanes in the opposite order
//   V add, mul, min, max (V a, V b)  one IEEE operation per lane, rounded to
//                                    nearest, never fused; max(-0.0, +0.0)
//                                    is +0.0 (b where a == b), never a NaN
//   void store_truncated(int32_t *p, V v)  each lane toward zero (in int range)
//
// and these of its own:
//
//   void store_nearest(int32_t *p, V v)    each lane to nearest, ties to even
//                                          (0 <= v < 2^31)
//   ENCODER encoder()                what encode() needs, made once a row
//   V encode(V x, const ENCODER &e)  srgb_encode_255() in each lane (x in [0, 1])
//
// Everything here has internal linkage: each including file is compiled for
// its own instruction set.
#ifndef VELMORA_FINE_KERNELS_IMPL_H
#define VELMORA_FINE_KERNELS_IMPL_H

#include "gradient/dither_tile.h"
#include "gradient/exact_arithmetic.h"
#include "gradient/fine_arithmetic.h"
#include "gradient/kernels/fine_kernels.h"
#include "gradient/srgb_tables.h"

#include <cstdint>

// The sums of a tile live in registers only if everything that touches them
// is inlined into the tile loop.
#define VELMORA_FINE_INLINE inline __attribute__((always_inline))

namespace velmora {
namespace fine_kernels_impl {
namespace {

// srgb_encode_255() lane by lane, for the ISAs without a vector table lookup.
struct NO_ENCODER {};
template <class ISA> VELMORA_FINE_INLINE typename ISA::V encode_by_lanes(typename ISA::V x)
{
   alignas(64) double lanes[ISA::LANES];
   ISA::store(lanes, x);
   for (int i = 0; i < ISA::LANES; i++)
      lanes[i] = srgb_encode_255(lanes[i]);
   return ISA::load(lanes);
}

template <class ISA> struct Kernels {
   using V = typename ISA::V;
   static constexpr int L = ISA::LANES, K = ISA::TILE_VECTORS, TILE = L * K;
   static_assert(TILE <= MAX_TILE_WIDTH, "items are laid out for MAX_TILE_WIDTH");
   static_assert(DITHER_TILE_SIZE % TILE == 0, "a tile's thresholds follow one another");

   struct Sums {
      V s[3][K];
   };

   // s = s + w * c on every channel of vector v.
   VELMORA_FINE_INLINE static void add_weighted(Sums &t, int v, V w, const V c[3])
   {
      for (int ch = 0; ch < 3; ch++)
         t.s[ch][v] = ISA::add(t.s[ch][v], ISA::mul(w, c[ch]));
   }

   // One item on the tile whose first column is x.
   VELMORA_FINE_INLINE static void apply(const FINE_ITEM &it, int x, Sums &t)
   {
      if (!it.weights) {
         for (int ch = 0; ch < 3; ch++) {
            const V p = ISA::set1(it.value[ch]);
            for (int v = 0; v < K; v++)
               t.s[ch][v] = ISA::add(t.s[ch][v], p);
         }
         return;
      }
      const V c[3] = {ISA::set1(it.value[0]), ISA::set1(it.value[1]), ISA::set1(it.value[2])};
      if (!it.backward) {
         const double *w = it.weights + (it.offset + x);
         for (int v = 0; v < K; v++)
            add_weighted(t, v, ISA::load(w + v * L), c);
      } else {
         // Lane j of vector v takes weights[offset - (x + v * L + j)].
         const double *w = it.weights + (it.offset - x - (L - 1));
         for (int v = 0; v < K; v++)
            add_weighted(t, v, ISA::reverse(ISA::load(w - v * L)), c);
      }
   }

   using ENCODER = typename ISA::ENCODER;

   // A sum as a value 0..255 on the sRGB scale (fine_value()).
   template <bool LINEAR> VELMORA_FINE_INLINE static V value(V s, const ENCODER &encoder)
   {
      const V zero = ISA::set1(0.0), top = ISA::set1(255.0);
      if (!LINEAR)
         return ISA::min(ISA::max(s, zero), top);
      const V x = ISA::min(ISA::max(s, zero), ISA::set1(1.0));
      return ISA::min(ISA::encode(x, encoder), top);
   }

   // The tile's codes, channel by channel, then written out.
   template <FINE_OUTPUT OUT, bool LINEAR>
   VELMORA_FINE_INLINE static void finish(const FINE_ROW &row, int x, const Sums &t, const ENCODER &encoder)
   {
      if (OUT == FINE_OUTPUT::SUMS) {
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               ISA::store(row.sums_out + (3 * x + ch * TILE + v * L), t.s[ch][v]);
         return;
      }
      alignas(64) std::int32_t codes[3][TILE];
      if (OUT == FINE_OUTPUT::PIXELS) {
         const double *thresholds = row.thresholds + ((row.phase + x) & (DITHER_TILE_SIZE - 1));
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               ISA::store_truncated(codes[ch] + v * L,
                                    ISA::add(value<LINEAR>(t.s[ch][v], encoder), ISA::load(thresholds + v * L)));
      } else {
         const V scale = ISA::set1(257.0);
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               ISA::store_nearest(codes[ch] + v * L, ISA::mul(value<LINEAR>(t.s[ch][v], encoder), scale));
      }
      const int n = row.width - x < TILE ? row.width - x : TILE;
      if (OUT == FINE_OUTPUT::PIXELS)
         pack(row, x, codes, n);
      else
         interleave(row, x, codes, n);
   }

   static std::uint32_t at_most_255(std::int32_t code) { return std::uint32_t(code < 255 ? code : 255); }

   VELMORA_FINE_INLINE static void pack(const FINE_ROW &row, int x, const std::int32_t (&codes)[3][TILE], int n)
   {
      std::uint32_t *out = row.out + x;
      if (n == TILE) { // whole tiles: a loop of known length, which the compiler vectorises
         for (int i = 0; i < TILE; i++)
            out[i] = at_most_255(codes[0][i]) << row.shifts[0] | at_most_255(codes[1][i]) << row.shifts[1] |
                     at_most_255(codes[2][i]) << row.shifts[2] | row.fill;
         return;
      }
      for (int i = 0; i < n; i++)
         out[i] = at_most_255(codes[0][i]) << row.shifts[0] | at_most_255(codes[1][i]) << row.shifts[1] |
                  at_most_255(codes[2][i]) << row.shifts[2] | row.fill;
   }

   VELMORA_FINE_INLINE static void interleave(const FINE_ROW &row, int x, const std::int32_t (&codes)[3][TILE],
                                              int n)
   {
      std::uint16_t *out = row.out16 + std::ptrdiff_t(x) * row.step;
      if (row.step == 3 && row.offsets[0] == 0 && row.offsets[1] == 1 && row.offsets[2] == 2) {
         for (int i = 0; i < n; i++) { // red, green, blue: the usual layout, in one sweep
            out[3 * i] = std::uint16_t(codes[0][i]);
            out[3 * i + 1] = std::uint16_t(codes[1][i]);
            out[3 * i + 2] = std::uint16_t(codes[2][i]);
         }
         return;
      }
      for (int ch = 0; ch < 3; ch++) {
         std::uint16_t *channel = out + row.offsets[ch];
         for (int i = 0; i < n; i++)
            channel[std::ptrdiff_t(i) * row.step] = std::uint16_t(codes[ch][i]);
      }
   }

   template <FINE_OUTPUT OUT, bool LINEAR> static void render(const FINE_ROW &row)
   {
      alignas(64) double base[3][L]; // broadcast once, loaded at each tile
      for (int ch = 0; ch < 3; ch++)
         ISA::store(base[ch], ISA::set1(row.base[ch]));
      const ENCODER encoder = ISA::encoder();
      for (int tile = 0; tile < row.tiles; tile++) {
         const int x = tile * TILE;
         Sums t;
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               t.s[ch][v] = ISA::load(row.sums_in ? row.sums_in + (3 * x + ch * TILE + v * L) : base[ch]);
         if (row.tile_items)
            for (int k = row.tile_start[tile]; k < row.tile_start[tile + 1]; k++)
               apply(row.items[row.tile_items[k]], x, t);
         finish<OUT, LINEAR>(row, x, t, encoder);
      }
   }

   static void render_tiles(const FINE_ROW &row)
   {
      switch (row.output) {
      case FINE_OUTPUT::SUMS: render<FINE_OUTPUT::SUMS, false>(row); return;
      case FINE_OUTPUT::PIXELS:
         row.linear ? render<FINE_OUTPUT::PIXELS, true>(row) : render<FINE_OUTPUT::PIXELS, false>(row);
         return;
      case FINE_OUTPUT::CHANNELS:
         row.linear ? render<FINE_OUTPUT::CHANNELS, true>(row) : render<FINE_OUTPUT::CHANNELS, false>(row);
         return;
      }
   }

   static constexpr FINE_KERNELS table(const char *name, int level)
   {
      return {name, TILE, level, render_tiles, FINE_WEIGHT_BUDGET, true, FINE_BATCH_WEIGHT_BYTES};
   }
};

} // namespace
} // namespace fine_kernels_impl
} // namespace velmora

#undef VELMORA_FINE_INLINE

#endif // VELMORA_FINE_KERNELS_IMPL_H
