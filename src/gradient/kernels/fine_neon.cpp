// Fine kernels for AArch64 with Advanced SIMD (NEON): two doubles at a time,
// separate multiplies and adds (the engine is built with -ffp-contract=off).
// Compiled for AArch64 only.

#include "gradient/kernels/fine_impl.h"

#if !defined(__aarch64__)
#error "the Advanced SIMD fine kernels are built for AArch64 only"
#endif

#include "gradient/kernels/neon_vectors.h"

namespace {

struct Neon : NeonVectors {
   // FCVTNS: to nearest, ties to even.
   static void store_nearest(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtnq_s64_f64(v))); }
   using ENCODER = velmora::fine_kernels_impl::NO_ENCODER;
   static ENCODER encoder() { return {}; }
   static V encode(V x, const ENCODER &) { return velmora::fine_kernels_impl::encode_by_lanes<Neon>(x); }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_neon = fine_kernels_impl::Kernels<Neon>::table("neon", KERNELS_NEON);
} // namespace velmora
