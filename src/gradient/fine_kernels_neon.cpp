// Fine kernels for AArch64 with Advanced SIMD (NEON): two doubles at a time,
// separate multiplies and adds (the engine is built with -ffp-contract=off).
// Compiled for AArch64 only; it also says which fine kernels this processor
// runs.

#include "gradient/fine_kernels_impl.h"

#if !defined(__aarch64__)
#error "the Advanced SIMD fine kernels are built for AArch64 only"
#endif

#include <arm_neon.h>

namespace {

struct Neon {
   using V = float64x2_t;
   static constexpr int LANES = 2, TILE_VECTORS = 8;

   static V load(const double *p) { return vld1q_f64(p); }
   static void store(double *p, V v) { vst1q_f64(p, v); }
   static V set1(double x) { return vdupq_n_f64(x); }
   static V reverse(V a) { return vextq_f64(a, a, 1); }
   static V add(V a, V b) { return vaddq_f64(a, b); }
   static V mul(V a, V b) { return vmulq_f64(a, b); }
   static V min(V a, V b) { return vminq_f64(a, b); }
   static V max(V a, V b) { return vmaxq_f64(a, b); } // FMAX: +0.0 of -0.0 and +0.0
   // Toward zero in 64 bits, then narrowed: exact for values in int range.
   static void store_truncated(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtq_s64_f64(v))); }
   // FCVTNS: to nearest, ties to even.
   static void store_nearest(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtnq_s64_f64(v))); }
   static V encode(V x) { return velmora::fine_kernels_impl::encode_by_lanes<Neon>(x); }
};

} // namespace

namespace velmora {

const FINE_KERNELS fine_kernels_neon = fine_kernels_impl::Kernels<Neon>::table("neon", KERNELS_NEON);

const FINE_KERNELS *simd_fine_kernels(int level)
{
   return level == KERNELS_NEON ? &fine_kernels_neon : nullptr;
}

} // namespace velmora
