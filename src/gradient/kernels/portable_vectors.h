// The vector operations in plain C++, for every processor: arrays of four
// doubles, one plain operation per element. No intrinsics: the compiler may
// turn the loops into whatever vector instructions the target has, which
// round exactly as the scalar operations do (contraction into fused
// multiply-adds is off for the engine).
// They are the part of an ISA (lane_steps_impl.h, fine_impl.h) that the row
// kernels and the fine kernels share; internal linkage, as theirs.
#ifndef VELMORA_PORTABLE_VECTORS_H
#define VELMORA_PORTABLE_VECTORS_H

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

struct PortableVectors {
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
   static V load_ints(const std::int32_t *p)
   {
      return lanes([p](int i) { return double(p[i]); });
   }
   static void store_truncated(std::int32_t *p, V v)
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
};

} // namespace

#endif // VELMORA_PORTABLE_VECTORS_H
