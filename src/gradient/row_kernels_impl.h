// The row kernels, written once over a small set of vector operations (an
// ISA) and instantiated per instruction set by row_kernels_<isa>.cpp. Each
// vector lane does exactly what the scalar tail does for one pixel, so every
// instruction set gives the same bits as the portable one.
//
// An ISA is a struct of static functions over two vector types: V, LANES
// doubles, and VI, INT_LANES 32-bit words. Loads and stores take any alignment.
//
//   V load(const double *p)            p[0 .. LANES - 1]
//   void store(double *p, V v)
//   V load_sums(const int32_t *p)      LANES ints, each converted to double (exact)
//   void store_sums(int32_t *p, V v)   each lane truncated toward zero to an int
//                                      (the callers keep it in int range)
//   V set1(double x)                   x in every lane
//   V iota()                           0, 1, ..., LANES - 1
//   V reverse(V a)                     the lanes of a in the opposite order
//   V add, sub, mul, div (V a, V b)    one IEEE operation per lane, rounded to
//   V sqrt(V a)                        nearest; never fused with another
//   V abs(V a)                         the sign bit cleared
//   V round_to_float(V a)              each lane rounded to float (to nearest)
//                                      and back to double
//   V zero_where_greater(V d, V r, V w)   d > r ? +0.0 : w, lane by lane
//
//   VI load_channels(const int32_t *p) INT_LANES ints, each clamped to 0..255
//   VI shift_left(VI a, int count)     each word shifted left by count (0..24)
//   VI bit_or(VI a, VI b)
//   VI set1_bits(uint32_t x)           x in every word
//   void store_bits(uint32_t *p, VI a)
//
// Everything here has internal linkage: each including file is compiled for
// its own instruction set, and the linker must never swap one file's copy of a
// helper for another's.
#ifndef VELMORA_ROW_KERNELS_IMPL_H
#define VELMORA_ROW_KERNELS_IMPL_H

#include "exact_arithmetic.h"
#include "row_kernels.h"

#include <cmath>
#include <cstdint>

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

inline std::uint32_t scalar_channel(std::int32_t v)
{
   return static_cast<std::uint32_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

template <class ISA> struct Kernels {
   using V = typename ISA::V;
   using VI = typename ISA::VI;
   static constexpr int L = ISA::LANES;

   // The weights of pixels i .. i + L - 1, read forwards or backwards.
   template <bool BACKWARDS> static V weights_at(const double *weight, int i)
   {
      if constexpr (BACKWARDS)
         return ISA::reverse(ISA::load(weight - i - (L - 1)));
      else
         return ISA::load(weight + i);
   }

   // sum[i] = (int)(w_i * c + (SET ? base : sum[i])).
   template <bool BACKWARDS, bool SET>
   static void weighted(std::int32_t *sum, const double *weight, double c, std::int32_t base, int n)
   {
      const int step = BACKWARDS ? -1 : 1;
      const V vc = ISA::set1(c), vbase = ISA::set1(double(base));
      int i = 0;
      for (; i + L <= n; i += L) {
         V q = ISA::mul(weights_at<BACKWARDS>(weight, i), vc);
         q = ISA::add(q, SET ? vbase : ISA::load_sums(sum + i));
         ISA::store_sums(sum + i, q);
      }
      for (; i < n; i++)
         sum[i] = static_cast<std::int32_t>(weight[i * step] * c + double(SET ? base : sum[i]));
   }

   static void add_weighted(std::int32_t *sum, const double *weight, int step, double c, int n)
   {
      if (step < 0)
         weighted<true, false>(sum, weight, c, 0, n);
      else
         weighted<false, false>(sum, weight, c, 0, n);
   }

   static void set_weighted(std::int32_t *sum, const double *weight, int step, double c,
                            std::int32_t base, int n)
   {
      if (step < 0)
         weighted<true, true>(sum, weight, c, base, n);
      else
         weighted<false, true>(sum, weight, c, base, n);
   }

   static void add_product(std::int32_t *sum, double product, int n)
   {
      const V vp = ISA::set1(product);
      int i = 0;
      for (; i + L <= n; i += L)
         ISA::store_sums(sum + i, ISA::add(vp, ISA::load_sums(sum + i)));
      for (; i < n; i++)
         sum[i] = static_cast<std::int32_t>(product + double(sum[i]));
   }

   static void fill(std::int32_t *sum, std::int32_t value, int n)
   {
      for (int i = 0; i < n; i++)
         sum[i] = value;
   }

   static void point_weights(double *weight, double first_dx, double dy2, double radius, int n)
   {
      const V vr = ISA::set1(radius), vdy2 = ISA::set1(dy2), one = ISA::set1(1.0);
      const V step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step)) {
         const V fdx = ISA::round_to_float(dx);
         const V d = ISA::sqrt(ISA::add(ISA::mul(fdx, fdx), vdy2));
         const V w = ISA::sub(one, ISA::div(d, vr));
         ISA::store(weight + i, ISA::zero_where_greater(d, vr, w));
      }
      for (; i < n; i++)
         weight[i] = scalar_point_weight(first_dx + i, dy2, radius);
   }

   static void line_weights(double *weight, double first_dx, double radius, int n)
   {
      const V vr = ISA::set1(radius), one = ISA::set1(1.0);
      const V step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step)) {
         const V d = ISA::abs(dx);
         const V w = ISA::sub(one, ISA::div(d, vr));
         ISA::store(weight + i, ISA::zero_where_greater(d, vr, w));
      }
      for (; i < n; i++)
         weight[i] = scalar_line_weight(first_dx + i, radius);
   }

   static void pack(std::uint32_t *out, const std::int32_t *red, const std::int32_t *green,
                    const std::int32_t *blue, int n, int red_shift, int green_shift, int blue_shift,
                    std::uint32_t fill)
   {
      constexpr int P = ISA::INT_LANES;
      const VI vfill = ISA::set1_bits(fill);
      int i = 0;
      for (; i + P <= n; i += P) {
         const VI r = ISA::shift_left(ISA::load_channels(red + i), red_shift);
         const VI g = ISA::shift_left(ISA::load_channels(green + i), green_shift);
         const VI b = ISA::shift_left(ISA::load_channels(blue + i), blue_shift);
         ISA::store_bits(out + i, ISA::bit_or(ISA::bit_or(ISA::bit_or(r, g), b), vfill));
      }
      for (; i < n; i++)
         out[i] = scalar_channel(red[i]) << red_shift | scalar_channel(green[i]) << green_shift |
                  scalar_channel(blue[i]) << blue_shift | fill;
   }

   static constexpr ROW_KERNELS table(const char *name, bool copy_weights)
   {
      return {name, copy_weights,  add_weighted, set_weighted, add_product,
              fill, point_weights, line_weights, pack};
   }
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_ROW_KERNELS_IMPL_H
