// Row kernels for AArch64 with Advanced SIMD (NEON), which every AArch64
// processor has: two doubles at a time, IEEE double arithmetic with separate
// multiplies and adds (the engine is built with -ffp-contract=off: GCC would
// otherwise fuse vmulq_f64 and vaddq_f64 into one fmla). Compiled for AArch64
// only; it also says which kernels this processor runs.

#include "row_kernels_impl.h"

#if !defined(__aarch64__)
#error "the Advanced SIMD row kernels are built for AArch64 only"
#endif

#include <arm_neon.h>

namespace {

struct Neon {
   using V = float64x2_t;
   using VI = uint32x4_t;
   static constexpr int LANES = 2, INT_LANES = 4;

   static V load(const double *p) { return vld1q_f64(p); }
   static void store(double *p, V v) { vst1q_f64(p, v); }
   static V load_sums(const std::int32_t *p) { return vcvtq_f64_s64(vmovl_s32(vld1_s32(p))); }
   // Truncated toward zero in 64 bits, then narrowed: exact for values in int range.
   static void store_sums(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtq_s64_f64(v))); }
   static V set1(double x) { return vdupq_n_f64(x); }
   static V iota() { return vsetq_lane_f64(1.0, vdupq_n_f64(0.0), 1); }
   static V reverse(V a) { return vextq_f64(a, a, 1); }
   static V add(V a, V b) { return vaddq_f64(a, b); }
   static V sub(V a, V b) { return vsubq_f64(a, b); }
   static V mul(V a, V b) { return vmulq_f64(a, b); }
   static V div(V a, V b) { return vdivq_f64(a, b); }
   static V sqrt(V a) { return vsqrtq_f64(a); }
   static V abs(V a) { return vabsq_f64(a); }
   static V round_to_float(V a) { return vcvt_f64_f32(vcvt_f32_f64(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(w), vcgtq_f64(d, r)));
   }

   static VI load_channels(const std::int32_t *p)
   {
      const int32x4_t v = vminq_s32(vmaxq_s32(vld1q_s32(p), vdupq_n_s32(0)), vdupq_n_s32(255));
      return vreinterpretq_u32_s32(v);
   }
   static VI shift_left(VI a, int count) { return vshlq_u32(a, vdupq_n_s32(count)); }
   static VI bit_or(VI a, VI b) { return vorrq_u32(a, b); }
   static VI set1_bits(std::uint32_t x) { return vdupq_n_u32(x); }
   static void store_bits(std::uint32_t *p, VI a) { vst1q_u32(p, a); }
};

} // namespace

namespace velmora {

const ROW_KERNELS row_kernels_neon = row_kernels_impl::Kernels<Neon>::table("neon", true);

const ROW_KERNELS *simd_row_kernels(int level)
{
   return level == KERNELS_NEON ? &row_kernels_neon : nullptr;
}

} // namespace velmora
