// The row kernels, written once over a small set of vector operations (ISA)
// and instantiated per instruction set by row_kernels_<isa>.cpp. Each vector
// lane does exactly what the scalar tail does for one pixel.
//
// Everything here has internal linkage: each including file is compiled for
// its own instruction set, and the linker must never swap one file's copy of a
// helper for another's.
#ifndef VELMORA_ROW_KERNELS_IMPL_H
#define VELMORA_ROW_KERNELS_IMPL_H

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
      constexpr int P = ISA::PACK_LANES;
      int i = 0;
      for (; i + P <= n; i += P)
         ISA::pack(out + i, red + i, green + i, blue + i, red_shift, green_shift, blue_shift, fill);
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
