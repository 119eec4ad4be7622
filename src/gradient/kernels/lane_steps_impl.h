// The steps the row kernels' families share, lane by lane, over an ISA.
//
// An ISA is a struct of static functions over one vector type, V, of LANES
// doubles: the vector operations of <isa>_vectors.h, which the fine kernels
// share, down to store_truncated, then those of packing; a tile is
// TILE_VECTORS vectors, an even number (as many as its registers hold three
// times over, with room to spare), a power of two pixels. Loads and stores
// take any alignment.
//
//   V load(const double *p)            p[0 .. LANES - 1]
//   void store(double *p, V v)
//   V set1(double x)                   x in every lane
//   V iota()                           0, 1, ..., LANES - 1
//   V reverse(V a)                     the lanes of a in the opposite order
//   void transpose(V v[LANES])         lane j of v[i] becomes lane i of v[j]
//   V add, sub, mul, div (V a, V b)    one IEEE operation per lane, rounded to
//   V sqrt(V a)                        nearest; never fused with another
//   V min, max (V a, V b)              lane by lane (never given a NaN)
//   V abs(V a)                         the sign bit cleared
//   V trunc(V a)                       each lane rounded toward zero to a whole
//                                      number; |a| < 2^31 (the callers see to it)
//   V round_to_float(V a)              each lane rounded to float (to nearest)
//                                      and back to double
//   V zero_where_greater(V d, V r, V w)   d > r ? +0.0 : w, lane by lane
//   V load_ints(const int32_t *p)      LANES ints, each converted to double (exact)
//   void store_truncated(int32_t *p, V v)
//                                      each lane rounded toward zero, as an int;
//                                      the results are in int range (the callers
//                                      see to it)
//   PACKING packing(int r_shift, int g_shift, int b_shift, uint32_t fill)
//                                      what packing needs, made once a row
//   template <bool NEGATIVE> W channel(const V s[2], shift)
//   template <bool NEGATIVE> W channel(const int32_t *p, shift)
//                                      PIXEL_LANES (2 * LANES) values of one
//                                      channel, from two vectors of sums that
//                                      are whole numbers in int range, or from
//                                      ints: each clamped to 0..255 (where
//                                      !NEGATIVE, every sum is >= 0 already)
//                                      and shifted into place (shift: one of
//                                      PACKING::shifts)
//   void store_words(uint32_t *p, W r, W g, W b, const PACKING &k)
//                                      PIXEL_LANES pixels: the channels or-ed
//                                      with the fill bits
//
// Everything here has internal linkage: each including file is compiled for
// its own instruction set, and the linker must never swap one file's copy of a
// helper for another's.
//
// Kernels<ISA> holds the per-lane steps that every family of kernels takes;
// each family is a struct nested in it, in a header of its own, so that the
// steps are in scope there as they are here.
#ifndef VELMORA_LANE_STEPS_IMPL_H
#define VELMORA_LANE_STEPS_IMPL_H

#include "gradient/kernels/row_kernels.h"
#include <velmora/gradient.h>

// The sums of a tile live in registers only if everything that touches them
// is inlined into the tile loop.
#define VELMORA_TILE_INLINE inline __attribute__((always_inline))

namespace velmora {
namespace row_kernels_impl {
namespace {

template <class ISA> struct Kernels {
   using V = typename ISA::V;
   static constexpr int L = ISA::LANES, K = ISA::TILE_VECTORS, TILE = L * K;
   static_assert(TILE <= MAX_TILE_WIDTH, "tables are padded for MAX_TILE_WIDTH");
   static_assert(K % 2 == 0, "pixels are packed two vectors at a time");
   static_assert((TILE & (TILE - 1)) == 0, "tiles are a power of two pixels wide");

   // q clamped to INT_MIN .. INT_MAX where SATURATE: then truncated, it is
   // (int)q saturated, as the per-pixel arithmetic makes it (clamping to the
   // nearest int first gives the same whole number as truncating first).
   template <bool SATURATE> VELMORA_TILE_INLINE static V clamp(V q)
   {
      if constexpr (SATURATE)
         q = ISA::min(ISA::max(q, ISA::set1(-2147483648.0)), ISA::set1(2147483647.0));
      return q;
   }

   // sum = (int)q, saturated at INT_MIN and INT_MAX where SATURATE.
   template <bool SATURATE> VELMORA_TILE_INLINE static V truncate(V q)
   {
      return ISA::trunc(clamp<SATURATE>(q));
   }

   // A fall-off curve's weight at q = d / radius, lane by lane, each step
   // one rounding in the order of curve_weight() (source_math.h).
   template <int CURVE> VELMORA_TILE_INLINE static V curve(V q)
   {
      const V one = ISA::set1(1.0);
      if constexpr (CURVE == GRADIENT_CURVE_SMOOTH) {
         const V w = ISA::sub(one, q);
         return ISA::mul(ISA::mul(w, w), ISA::sub(ISA::set1(3.0), ISA::mul(ISA::set1(2.0), w)));
      } else if constexpr (CURVE == GRADIENT_CURVE_SHARP) {
         const V w = ISA::sub(one, q);
         return ISA::mul(w, w);
      } else if constexpr (CURVE == GRADIENT_CURVE_SOFT) {
         return ISA::sub(one, ISA::mul(q, q));
      } else if constexpr (CURVE == GRADIENT_CURVE_LIGHT) {
         const V a = ISA::mul(q, q);
         const V b = ISA::sub(one, a);
         return ISA::div(ISA::mul(b, b), ISA::add(one, ISA::mul(ISA::set1(15.0), a)));
      } else {
         return ISA::sub(one, q);
      }
   }

   template <int CURVE = GRADIENT_CURVE_LINEAR> VELMORA_TILE_INLINE static V point_weight(V dx, V dy2, V radius)
   {
      const V fdx = ISA::round_to_float(dx);
      const V d = ISA::sqrt(ISA::add(ISA::mul(fdx, fdx), dy2));
      return ISA::zero_where_greater(d, radius, curve<CURVE>(ISA::div(d, radius)));
   }

   template <int CURVE = GRADIENT_CURVE_LINEAR> VELMORA_TILE_INLINE static V line_weight(V dx, V radius)
   {
      const V d = ISA::abs(dx);
      return ISA::zero_where_greater(d, radius, curve<CURVE>(ISA::div(d, radius)));
   }

   // PIXEL_LANES pixels from their sums: two vectors of each channel, or ints.
   template <bool NEGATIVE, class SUMS>
   VELMORA_TILE_INLINE static void pack_pixels(std::uint32_t *out, SUMS r, SUMS g, SUMS b,
                                               const typename ISA::PACKING &k)
   {
      ISA::store_words(out, ISA::template channel<NEGATIVE>(r, k.shifts[0]),
                       ISA::template channel<NEGATIVE>(g, k.shifts[1]),
                       ISA::template channel<NEGATIVE>(b, k.shifts[2]), k);
   }

   struct Tiles;   // tile_kernels_impl.h
   struct Passes;  // pass_kernels_impl.h
   struct Stamps;  // stamp_kernels_impl.h
   struct Weights; // weight_kernels_impl.h

   static constexpr ROW_KERNELS table(const char *name, double pass_density, bool copy_weights);
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_LANE_STEPS_IMPL_H
