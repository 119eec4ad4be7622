// The row kernels, written once over a small set of vector operations (an
// ISA) and instantiated per instruction set by kernels/<isa>.cpp. Each
// vector lane does exactly what the scalar tail does for one pixel, so every
// instruction set gives the same bits as the portable one.
//
// An ISA is a struct of static functions over one vector type, V, of LANES
// doubles: the vector operations of <isa>_vectors.h, which the fine kernels
// share, down to store_truncated, then those of packing; a tile is TILE_VECTORS vectors, an even number (as many as its
// registers hold three times over, with room to spare), a power of two pixels. Loads and stores take any alignment.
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
#ifndef VELMORA_ROW_KERNELS_IMPL_H
#define VELMORA_ROW_KERNELS_IMPL_H

#include "gradient/exact_arithmetic.h"
#include "gradient/kernels/row_kernels.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

// The sums of a tile live in registers only if everything that touches them
// is inlined into the tile loop.
#define VELMORA_TILE_INLINE inline __attribute__((always_inline))

namespace velmora {
namespace row_kernels_impl {
namespace {

inline double scalar_point_weight(double dx, double dy2, double radius)
{
   const double fdx = static_cast<double>(static_cast<float>(dx));
   const double d = std::sqrt(fdx * fdx + dy2);
   return d > radius ? 0.0 : 1.0 - d / radius;
}

inline double scalar_line_weight(double dx, double radius)
{
   const double d = std::fabs(dx);
   return d > radius ? 0.0 : 1.0 - d / radius;
}

// The memory a processor reads at once.
const std::size_t CACHE_LINE_BYTES = 64;

template <class ISA> struct Kernels {
   using V = typename ISA::V;
   static constexpr int L = ISA::LANES, K = ISA::TILE_VECTORS, TILE = L * K;
   static_assert(TILE <= MAX_TILE_WIDTH, "tables are padded for MAX_TILE_WIDTH");
   static_assert(K % 2 == 0, "pixels are packed two vectors at a time");
   static_assert((TILE & (TILE - 1)) == 0, "tiles are a power of two pixels wide");

   // The running sums of one tile, red, green and blue, K vectors each.
   struct Sums {
      V s[3][K];
   };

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

   VELMORA_TILE_INLINE static V point_weight(V dx, V dy2, V radius)
   {
      const V fdx = ISA::round_to_float(dx);
      const V d = ISA::sqrt(ISA::add(ISA::mul(fdx, fdx), dy2));
      return ISA::zero_where_greater(d, radius, ISA::sub(ISA::set1(1.0), ISA::div(d, radius)));
   }

   VELMORA_TILE_INLINE static V line_weight(V dx, V radius)
   {
      const V d = ISA::abs(dx);
      return ISA::zero_where_greater(d, radius, ISA::sub(ISA::set1(1.0), ISA::div(d, radius)));
   }

   // q = w * c; q = q + sum; sum = (int)q on the channels in CHANNELS of vector v.
   template <bool SATURATE, int CHANNELS>
   VELMORA_TILE_INLINE static void add_weighted(Sums &t, int v, V w, const V c[3])
   {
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
      const double *w = it.weights + (it.offset - x - (L - 1));
      for (int v = 0; v < K; v++)
         add_weighted<SATURATE, CHANNELS>(t, v, ISA::reverse(ISA::load(w - v * L)), c);
   }

   template <bool SATURATE> static void add_point(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<7>(it, c);
      const V dy2 = ISA::set1(it.dy2), r = ISA::set1(it.radius), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(it.first_dx + double(x)), ISA::iota());
      for (int v = 0; v < K; v++, dx = ISA::add(dx, step))
         add_weighted<SATURATE, 7>(t, v, point_weight(dx, dy2, r), c);
   }

   template <bool SATURATE> VELMORA_TILE_INLINE static void add_constant(const ROW_ITEM &it, Sums &t)
   {
      for (int ch = 0; ch < 3; ch++)
         if (it.channels >> ch & 1) {
            const V p = ISA::set1(it.value[ch]);
            for (int v = 0; v < K; v++)
               t.s[ch][v] = truncate<SATURATE>(ISA::add(p, t.s[ch][v]));
         }
   }

   template <bool SATURATE> static void add_line(const ROW_ITEM &it, int x, Sums &t)
   {
      V c[3];
      components<7>(it, c);
      const V r = ISA::set1(it.radius), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(it.first_dx + double(x)), ISA::iota());
      for (int v = 0; v < K; v++, dx = ISA::add(dx, step))
         add_weighted<SATURATE, 7>(t, v, line_weight(dx, r), c);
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
               const V k = ISA::set1(it.value[ch]);
               for (int v = 0; v < K; v++)
                  t.s[ch][v] = ISA::add(t.s[ch][v], k);
            }
         return;
      default: // CODE_NOTHING
         return;
      }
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

   template <bool NEGATIVE>
   VELMORA_TILE_INLINE static void pack(std::uint32_t *out, const Sums &t,
                                        const typename ISA::PACKING &packing)
   {
      for (int v = 0; v < K; v += 2)
         pack_pixels<NEGATIVE, const V *>(out + v * L, t.s[0] + v, t.s[1] + v, t.s[2] + v, packing);
   }

   // The items that reach the tile, in list order, on its sums.
   VELMORA_TILE_INLINE static void apply_bits(const ROW_ITEM *items, std::uint64_t bits, int x, Sums &t)
   {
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
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < K; v++)
               t.s[ch][v] = ISA::load(row.sums_in ? row.sums_in + (3 * x + ch * TILE + v * L) : base[ch]);

         // The items that start here join, those that end here leave.
         if (n <= 64) {
            bits = (bits | row.start_masks[tile]) & ~row.end_masks[tile];
            apply_bits(items, bits, x, t);
         } else {
            for (int k = row.start_at[tile]; k < row.start_at[tile + 1]; k++)
               row.active[row.starts[k] >> 6] |= std::uint64_t{1} << (row.starts[k] & 63);
            for (int k = row.end_at[tile]; k < row.end_at[tile + 1]; k++)
               row.active[row.ends[k] >> 6] &= ~(std::uint64_t{1} << (row.ends[k] & 63));
            for (int w = 0; w < words; w++)
               apply_bits(items + 64 * w, row.active[w], x, t);
         }

         if (row.sums_out) {
            for (int ch = 0; ch < 3; ch++)
               for (int v = 0; v < K; v++)
                  ISA::store(row.sums_out + (3 * x + ch * TILE + v * L), t.s[ch][v]);
         } else if (x + TILE <= row.width) {
            pack<NEGATIVE>(row.out + x, t, packing);
         } else {
            std::uint32_t last[TILE];
            pack<NEGATIVE>(last, t, packing);
            std::memcpy(row.out + x, last, sizeof(std::uint32_t) * (row.width - x));
         }
      }
      if (n > 64)
         std::memset(row.active, 0, sizeof(std::uint64_t) * words);
   }

   static void apply_tiles(const TILE_ROW &row)
   {
      if (row.negative_sums)
         apply_to_tiles<true>(row);
      else
         apply_to_tiles<false>(row);
   }

   // The passes: each lane as the scalar tail does it, one pixel at a time.
   template <bool SET, bool SATURATE, bool BACKWARD>
   VELMORA_TILE_INLINE static V weighted_sums(const std::int32_t *sum, const double *weight, int i, V vc,
                                              V vbase)
   {
      const V w = BACKWARD ? ISA::reverse(ISA::load(weight - i - (L - 1))) : ISA::load(weight + i);
      return clamp<SATURATE>(ISA::add(ISA::mul(w, vc), SET ? vbase : ISA::load_ints(sum + i)));
   }

   // The first i from which the loads of weights fall on whole vectors.
   template <bool BACKWARD> static int first_aligned(const double *weight)
   {
      const auto at = static_cast<int>(reinterpret_cast<std::uintptr_t>(weight) / sizeof(double) % L);
      return BACKWARD ? (at + 1) % L : (L - at) % L;
   }

   template <bool SET, bool SATURATE, bool BACKWARD>
   static void weighted(std::int32_t *sum, const double *weight, double c, std::int32_t base, int n)
   {
      const V vc = ISA::set1(c), vbase = ISA::set1(double(base));
      int i = 0;
      // A vector as wide as a cache line, loaded from anywhere but the start
      // of one, is loaded from two (narrower ones only now and then, and
      // there this costs more than it saves, measured): the first L sums are
      // worked out where they are, then the rest from the first aligned load
      // on. The sums both cover are worked out twice from the same values,
      // both read before either is stored, so they come out the same.
      const int skew = first_aligned<BACKWARD>(weight);
      if (L * sizeof(double) >= CACHE_LINE_BYTES && skew != 0 && n >= skew + L) {
         const V head = weighted_sums<SET, SATURATE, BACKWARD>(sum, weight, 0, vc, vbase);
         const V next = weighted_sums<SET, SATURATE, BACKWARD>(sum, weight, skew, vc, vbase);
         ISA::store_truncated(sum, head);
         ISA::store_truncated(sum + skew, next);
         i = skew + L;
      }
      for (; i + L <= n; i += L)
         ISA::store_truncated(sum + i, weighted_sums<SET, SATURATE, BACKWARD>(sum, weight, i, vc, vbase));
      for (; i < n; i++)
         sum[i] = truncate_sum(weight[BACKWARD ? -i : i] * c + double(SET ? base : sum[i]));
   }

   template <bool BACKWARD>
   static void weighted_by_flags(std::int32_t *sum, const double *weight, double c, std::int32_t base,
                                 int n, int flags)
   {
      switch (flags & (PASS_SET | PASS_SATURATE)) {
      case 0: weighted<false, false, BACKWARD>(sum, weight, c, base, n); return;
      case PASS_SET: weighted<true, false, BACKWARD>(sum, weight, c, base, n); return;
      case PASS_SATURATE: weighted<false, true, BACKWARD>(sum, weight, c, base, n); return;
      default: weighted<true, true, BACKWARD>(sum, weight, c, base, n); return;
      }
   }

   static void weighted_pass(std::int32_t *sum, const double *weight, double c, std::int32_t base,
                             int n, int flags)
   {
      if (flags & PASS_BACKWARD)
         weighted_by_flags<true>(sum, weight, c, base, n, flags);
      else
         weighted_by_flags<false>(sum, weight, c, base, n, flags);
   }

   template <bool SATURATE> static void product(std::int32_t *sum, double p, int n)
   {
      const V vp = ISA::set1(p);
      int i = 0;
      for (; i + L <= n; i += L)
         ISA::store_truncated(sum + i, clamp<SATURATE>(ISA::add(vp, ISA::load_ints(sum + i))));
      for (; i < n; i++)
         sum[i] = truncate_sum(p + double(sum[i]));
   }

   static void product_pass(std::int32_t *sum, double p, int n, bool saturate)
   {
      if (saturate)
         product<true>(sum, p, n);
      else
         product<false>(sum, p, n);
   }

   static void fill_pass(std::int32_t *sum, std::int32_t value, int n)
   {
      const V v = ISA::set1(double(value));
      int i = 0;
      for (; i + L <= n; i += L)
         ISA::store_truncated(sum + i, v);
      for (; i < n; i++)
         sum[i] = value;
   }

   template <bool NEGATIVE>
   static void pack_ints(std::uint32_t *out, const std::int32_t *r, const std::int32_t *g,
                         const std::int32_t *b, int n, const int shifts[3], std::uint32_t fill)
   {
      constexpr int P = 2 * L;
      const typename ISA::PACKING k = ISA::packing(shifts[0], shifts[1], shifts[2], fill);
      int i = 0;
      for (; i + P <= n; i += P)
         pack_pixels<NEGATIVE, const std::int32_t *>(out + i, r + i, g + i, b + i, k);
      for (; i < n; i++)
         out[i] = pack_pixel(r[i], g[i], b[i], shifts, fill);
   }

   static void pack_pass(std::uint32_t *out, const std::int32_t *r, const std::int32_t *g,
                         const std::int32_t *b, int n, const int shifts[3], std::uint32_t fill,
                         bool negative)
   {
      if (negative)
         pack_ints<true>(out, r, g, b, n, shifts, fill);
      else
         pack_ints<false>(out, r, g, b, n, shifts, fill);
   }

   // A stamp's rows on the channels in CHANNELS, each weight loaded once.
   template <bool SATURATE, int CHANNELS>
   static void stamp_rows(const STAMP &s, std::int32_t *sum, const double *weight, std::ptrdiff_t row_stride,
                          std::ptrdiff_t plane)
   {
      V c[3];
      for (int ch = 0; ch < 3; ch++)
         if (CHANNELS >> ch & 1)
            c[ch] = ISA::set1(double(s.value[ch]));
      const int vectors = (s.columns + L - 1) / L;
      for (int row = 0; row < s.rows; row++, sum += row_stride, weight += s.weight_stride)
         for (int v = 0; v < vectors; v++) {
            const V w = ISA::load(weight + v * L);
            for (int ch = 0; ch < 3; ch++)
               if (CHANNELS >> ch & 1) {
                  std::int32_t *p = sum + ch * plane + v * L;
                  ISA::store_truncated(p, clamp<SATURATE>(ISA::add(ISA::mul(w, c[ch]), ISA::load_ints(p))));
               }
         }
   }

   using STAMP_ROWS = void (*)(const STAMP &, std::int32_t *, const double *, std::ptrdiff_t, std::ptrdiff_t);
   // stamp_rows by saturate << 3 | channels.
   template <std::size_t... CODE>
   static constexpr std::array<STAMP_ROWS, sizeof...(CODE)> stamp_rows_table(std::index_sequence<CODE...>)
   {
      return {{&stamp_rows<(CODE >> 3) != 0, int(CODE & 7)>...}};
   }

   static void stamp(const STAMP *stamps, std::size_t n, std::int32_t *sums, const double *stencils,
                     std::ptrdiff_t row_stride, std::ptrdiff_t plane)
   {
      static constexpr std::array<STAMP_ROWS, 16> by_code = stamp_rows_table(std::make_index_sequence<16>());
      for (std::size_t i = 0; i < n; i++) {
         const STAMP &s = stamps[i];
         const int channels = (s.value[0] != 0) | (s.value[1] != 0) << 1 | (s.value[2] != 0) << 2;
         by_code[std::size_t(s.saturate) << 3 | std::size_t(channels)](s, sums + s.sums, stencils + s.weights,
                                                                          row_stride, plane);
      }
   }

   static void point_weights(double *weight, double first_dx, double dy2, double radius, int n)
   {
      const V vr = ISA::set1(radius), vdy2 = ISA::set1(dy2), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step))
         ISA::store(weight + i, point_weight(dx, vdy2, vr));
      for (; i < n; i++)
         weight[i] = scalar_point_weight(first_dx + i, dy2, radius);
   }

   static void line_weights(double *weight, double first_dx, double radius, int n)
   {
      const V vr = ISA::set1(radius), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step))
         ISA::store(weight + i, line_weight(dx, vr));
      for (; i < n; i++)
         weight[i] = scalar_line_weight(first_dx + i, radius);
   }

   // Each L x L block of the 8 x 8 at once, through the vectors.
   static void transpose_block(double *const out[TRANSPOSE_BLOCK], const double *const in[TRANSPOSE_BLOCK])
   {
      static_assert(TRANSPOSE_BLOCK % L == 0, "blocks are whole vectors");
      for (int i = 0; i < TRANSPOSE_BLOCK; i += L)
         for (int j = 0; j < TRANSPOSE_BLOCK; j += L) {
            V v[L];
            for (int k = 0; k < L; k++)
               v[k] = ISA::load(in[j + k] + i);
            ISA::transpose(v);
            for (int k = 0; k < L; k++)
               ISA::store(out[i + k] + j, v[k]);
         }
   }

   static void mirror(double *out, const double *in, int n)
   {
      int i = 0;
      for (; i + L <= n; i += L)
         ISA::store(out + i, ISA::reverse(ISA::load(in - i - (L - 1))));
      for (; i < n; i++)
         out[i] = in[-i];
   }

   static constexpr ROW_KERNELS table(const char *name, double pass_density, bool copy_weights)
   {
      return {name,         TILE,      pass_density, copy_weights,  apply_tiles,  weighted_pass,
              product_pass, fill_pass, pack_pass,    stamp,         point_weights, line_weights,
              mirror,       transpose_block};
   }
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#undef VELMORA_TILE_INLINE

#endif // VELMORA_ROW_KERNELS_IMPL_H
