// Fine kernels in plain C++, for every processor: fine_kernels_impl.h over
// arrays of four doubles, one plain operation per element.

#include "gradient/fine_kernels_impl.h"

#include <cstdint>

namespace {

// Supplies the vector type and operations that the shared kernel template is instantiated with,
// each a loop over the lanes with no intrinsics.
struct Portable {
   static constexpr int LANES = 4, TILE_VECTORS = 2;
   struct V {
      double x[LANES];
   };

   // Builds a vector by calling f with each lane index in turn; the operations below pass their
   // per-lane expression as a lambda.
   template <class F> static V lanes(F f)
   {
      V r;
      for (int i = 0; i < LANES; i++)
         r.x[i] = f(i);
      return r;
   }

   static V load(const double *p)
   {
      return lanes([p](int i) { return p[i]; });
   }
   static void store(double *p, V v)
   {
      for (int i = 0; i < LANES; i++)
         p[i] = v.x[i];
   }
   static V set1(double x)
   {
      return lanes([x](int) { return x; });
   }
   static V reverse(V a)
   {
      return lanes([&a](int i) { return a.x[LANES - 1 - i]; });
   }
   static V add(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] + b.x[i]; });
   }
   static V mul(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] * b.x[i]; });
   }
   // When the comparison is false, as for equal lanes or a NaN in either, the lane comes from b;
   // max does the same.
   static V min(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] < b.x[i] ? a.x[i] : b.x[i]; });
   }
   static V max(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] > b.x[i] ? a.x[i] : b.x[i]; });
   }
   // The cast drops the fraction, so 2.9 gives 2; the value must fit in int32_t, or the conversion
   // is undefined.
   static void store_truncated(std::int32_t *p, V v)
   {
      for (int i = 0; i < LANES; i++)
         p[i] = static_cast<std::int32_t>(v.x[i]);
   }
   // Adding the bias of 2^52 leaves no bits for a fraction, so the addition itself rounds, ties to
   // even: 2.5 gives 2, 3.5 gives 4. Simplifying the sum away would leave plain truncation.
   static void store_nearest(std::int32_t *p, V v)
   {
      for (int i = 0; i < LANES; i++)
         p[i] = static_cast<std::int32_t>((v.x[i] + velmora::ROUNDING_BIAS) - velmora::ROUNDING_BIAS);
   }
   static V encode(V x) { return velmora::fine_kernels_impl::encode_by_lanes<Portable>(x); }
};

} // namespace

namespace velmora {
// best_fine_kernels() falls back on this table when no higher level offers one.
const FINE_KERNELS fine_kernels_portable =
   fine_kernels_impl::Kernels<Portable>::table("portable", KERNELS_PORTABLE);
} // namespace velmora
