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
   static constexpr int LANES = 4, TILE_VECTORS = 2;
   struct V {
      double x[LANES];
   };

   // r.x[i] = f(i) for every lane.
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
   static V min(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] < b.x[i] ? a.x[i] : b.x[i]; });
   }
   static V max(V a, V b)
   {
      return lanes([&](int i) { return a.x[i] > b.x[i] ? a.x[i] : b.x[i]; });
   }
   static V abs(V a)
   {
      return lanes([&a](int i) { return std::fabs(a.x[i]); });
   }
   // Through an int, which every processor converts quickly (|a| < 2^31).
   static V trunc(V a)
   {
      return lanes([&a](int i) { return double(static_cast<std::int32_t>(a.x[i])); });
   }
   static V round_to_float(V a)
   {
      return lanes([&a](int i) { return double(static_cast<float>(a.x[i])); });
   }
   static V zero_where_greater(V d, V r, V w)
   {
      return lanes([&](int i) { return d.x[i] > r.x[i] ? 0.0 : w.x[i]; });
   }
   struct PACKING {
      int shifts[3];
      std::uint32_t fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{r_shift, g_shift, b_shift}, fill};
   }
   template <bool NEGATIVE> static std::uint32_t channel(double sum)
   {
      const auto v = static_cast<std::int32_t>(sum);
      return std::uint32_t(v > 255 ? 255 : (NEGATIVE && v < 0 ? 0 : v));
   }
   template <bool NEGATIVE>
   static void store_pixels(std::uint32_t *p, const V r[2], const V g[2], const V b[2],
                            const PACKING &k)
   {
      for (int i = 0; i < 2 * LANES; i++)
         p[i] = channel<NEGATIVE>(r[i / LANES].x[i % LANES]) << k.shifts[0] |
                channel<NEGATIVE>(g[i / LANES].x[i % LANES]) << k.shifts[1] |
                channel<NEGATIVE>(b[i / LANES].x[i % LANES]) << k.shifts[2] | k.fill;
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_portable = row_kernels_impl::Kernels<Portable>::table("portable");
} // namespace velmora
