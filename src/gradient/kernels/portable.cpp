// Row kernels in plain C++, for every processor: the kernels of
// kernels_impl.h over arrays of four doubles, one plain operation per
// element. No intrinsics: the compiler may turn the loops into whatever vector
// instructions the target has, which round exactly as the scalar operations
// do (contraction into fused multiply-adds is off for the engine).

#include "gradient/kernels/kernel_sets.h"
#include "gradient/kernels/kernels_impl.h"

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
   static void transpose(V v[LANES])
   {
      for (int i = 0; i < LANES; i++)
         for (int j = i + 1; j < LANES; j++)
            std::swap(v[i].x[j], v[j].x[i]);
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
   // Plain loops over the lanes, which compilers turn into vector code.
   struct WORDS {
      std::uint32_t x[2 * LANES];
   };
   // Clamped as doubles, then converted.
   template <bool NEGATIVE> static WORDS channel(const V *s, int shift)
   {
      WORDS w;
      for (int i = 0; i < 2 * LANES; i++) {
         double v = s[i / LANES].x[i % LANES];
         v = v < 255.0 ? v : 255.0;
         if (NEGATIVE)
            v = v > 0.0 ? v : 0.0;
         w.x[i] = std::uint32_t(static_cast<std::int32_t>(v)) << shift;
      }
      return w;
   }
   template <bool NEGATIVE> static WORDS channel(const std::int32_t *p, int shift)
   {
      WORDS w;
      for (int i = 0; i < 2 * LANES; i++) {
         std::int32_t v = p[i];
         v = v < 255 ? v : 255;
         if (NEGATIVE)
            v = v > 0 ? v : 0;
         w.x[i] = std::uint32_t(v) << shift;
      }
      return w;
   }
   static void store_words(std::uint32_t *p, const WORDS &r, const WORDS &g, const WORDS &b, const PACKING &k)
   {
      for (int i = 0; i < 2 * LANES; i++)
         p[i] = r.x[i] | g.x[i] | b.x[i] | k.fill;
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_portable = row_kernels_impl::Kernels<Portable>::table("portable", 8, true);
} // namespace velmora
