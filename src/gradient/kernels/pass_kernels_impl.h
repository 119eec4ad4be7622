// The pass kernels (weighted, product, fill, pack): passes over a row of int
// sums, for row_passes.cpp.
#ifndef VELMORA_PASS_KERNELS_IMPL_H
#define VELMORA_PASS_KERNELS_IMPL_H

#include "gradient/exact_arithmetic.h"
#include "gradient/kernels/lane_steps_impl.h"

#include <cstddef>
#include <cstdint>

namespace velmora {
namespace row_kernels_impl {
namespace {

// The memory a processor reads at once.
const std::size_t CACHE_LINE_BYTES = 64;

template <class ISA> struct Kernels<ISA>::Passes {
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
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_PASS_KERNELS_IMPL_H
