// Row kernels in plain C++, for every processor: the kernels of
// row_kernels_impl.h over arrays of four doubles, one plain operation per
// element. No intrinsics: the compiler may turn the loops into whatever vector
// instructions the target has, which round exactly as the scalar operations
// do (contraction into fused multiply-adds is off for the engine).

#include "row_kernels_impl.h"

#include <cmath>
#include <cstdint>

namespace {

struct Portable {
   static constexpr int LANES = 4, INT_LANES = 4;
   struct V {
      double x[LANES];
   };
   struct VI {
      std::uint32_t x[INT_LANES];
   };

   // r.x[i] = f(i) for every lane.
   template <class F> static V lanes(F f)
   {
      V r;
      for (int i = 0; i < LANES; i++)
         r.x[i] = f(i);
      return r;
   }
   template <class F> static VI words(F f)
   {
      VI r;
      for (int i = 0; i < INT_LANES; i++)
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
   static V load_sums(const std::int32_t *p)
   {
      return lanes([p](int i) { return double(p[i]); });
   }
   static void store_sums(std::int32_t *p, V v)
   {
      for (int i = 0; i < LANES; i++)
         p[i] = static_cast<std::int32_t>(v.x[i]);
   }
   static V set1(double x)
   {
      return lanes([x](int) { return x; });
   }
   static V iota()
   {
      return lanes([](int i) { return double(i); });
   }
   static V reverse(V a)
   {
      return lanes([&a](int i) { return a.x[LANES - 1 - i]; });
   }
   static V add(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] + b.x[i]; });
   }
   static V sub(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] - b.x[i]; });
   }
   static V mul(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] * b.x[i]; });
   }
   static V div(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] / b.x[i]; });
   }
   static V sqrt(V a)
   {
      return lanes([&a](int i) { return std::sqrt(a.x[i]); });
   }
   static V abs(V a)
   {
      return lanes([&a](int i) { return std::fabs(a.x[i]); });
   }
   static V round_to_float(V a)
   {
      return lanes([&a](int i) { return double(static_cast<float>(a.x[i])); });
   }
   static V zero_where_greater(V d, V r, V w)
   {
      return lanes([&](int i) { return d.x[i] > r.x[i] ? 0.0 : w.x[i]; });
   }

   static VI load_channels(const std::int32_t *p)
   {
      return words([p](int i) { return velmora::row_kernels_impl::scalar_channel(p[i]); });
   }
   static VI shift_left(VI a, int count)
   {
      return words([&a, count](int i) { return a.x[i] << count; });
   }
   static VI bit_or(VI a, VI b)
   {
      return words([&](int i) { return a.x[i] | b.x[i]; });
   }
   static VI set1_bits(std::uint32_t x)
   {
      return words([x](int) { return x; });
   }
   static void store_bits(std::uint32_t *p, VI a)
   {
      for (int i = 0; i < INT_LANES; i++)
         p[i] = a.x[i];
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_portable =
   row_kernels_impl::Kernels<Portable>::table("portable", true);
} // namespace velmora
