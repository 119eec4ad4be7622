// The vector operations of AArch64's Advanced SIMD (NEON): two doubles at a
// time, IEEE double arithmetic with separate multiplies and adds (the engine
// is built with -ffp-contract=off: GCC would otherwise fuse vmulq_f64 and
// vaddq_f64 into one fmla).
// They are the part of an ISA (lane_steps_impl.h, fine_impl.h) that the row
// kernels and the fine kernels share; internal linkage, as theirs.
#ifndef VELMORA_NEON_VECTORS_H
#define VELMORA_NEON_VECTORS_H

#include <arm_neon.h>
#include <cstdint>

namespace {

struct NeonVectors {
   using V = float64x2_t;
   static constexpr int LANES = 2, TILE_VECTORS = 8;

   static V load(const double *p) { return vld1q_f64(p); }
   static void store(double *p, V v) { vst1q_f64(p, v); }
   static V load_ints(const std::int32_t *p) { return vcvtq_f64_s64(vmovl_s32(vld1_s32(p))); }
   // Truncated toward zero in 64 bits, then narrowed: exact for values in int range.
   static void store_truncated(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtq_s64_f64(v))); }
   static V set1(double x) { return vdupq_n_f64(x); }
   static V iota() { return vsetq_lane_f64(1.0, vdupq_n_f64(0.0), 1); }
   static V reverse(V a) { return vextq_f64(a, a, 1); }
   static void transpose(V v[2])
   {
      const V low = vzip1q_f64(v[0], v[1]);
      v[1] = vzip2q_f64(v[0], v[1]);
      v[0] = low;
   }
   static V add(V a, V b) { return vaddq_f64(a, b); }
   static V sub(V a, V b) { return vsubq_f64(a, b); }
   static V mul(V a, V b) { return vmulq_f64(a, b); }
   static V div(V a, V b) { return vdivq_f64(a, b); }
   static V sqrt(V a) { return vsqrtq_f64(a); }
   static V min(V a, V b) { return vminq_f64(a, b); }
   static V max(V a, V b) { return vmaxq_f64(a, b); } // FMAX: +0.0 of -0.0 and +0.0
   static V abs(V a) { return vabsq_f64(a); }
   static V trunc(V a) { return vrndq_f64(a); } // FRINTZ: toward zero
   static V round_to_float(V a) { return vcvt_f64_f32(vcvt_f32_f64(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(w), vcgtq_f64(d, r)));
   }
};

} // namespace

#endif // VELMORA_NEON_VECTORS_H
