// Row kernels for AArch64 with Advanced SIMD (NEON), which every AArch64
// processor has: two doubles at a time, IEEE double arithmetic with separate
// multiplies and adds (the engine is built with -ffp-contract=off: GCC would
// otherwise fuse vmulq_f64 and vaddq_f64 into one fmla). Compiled for AArch64
// only.

#include "gradient/kernels/kernel_sets.h"
#include "gradient/kernels/kernels_impl.h"

#if !defined(__aarch64__)
#error "the Advanced SIMD row kernels are built for AArch64 only"
#endif

#include <arm_neon.h>

namespace {

struct Neon {
   using V = float64x2_t;
   static constexpr int LANES = 2, TILE_VECTORS = 8;

   static V load(const double *p) { return vld1q_f64(p); }
   static void store(double *p, V v) { vst1q_f64(p, v); }
   static V load_sums(const std::int32_t *p) { return vcvtq_f64_s64(vmovl_s32(vld1_s32(p))); }
   // Truncated toward zero in 64 bits, then narrowed: exact for values in int range.
   static void store_sums(std::int32_t *p, V v) { vst1_s32(p, vmovn_s64(vcvtq_s64_f64(v))); }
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
   static V max(V a, V b) { return vmaxq_f64(a, b); }
   static V abs(V a) { return vabsq_f64(a); }
   static V trunc(V a) { return vrndq_f64(a); } // FRINTZ: toward zero
   static V round_to_float(V a) { return vcvt_f64_f32(vcvt_f32_f64(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(w), vcgtq_f64(d, r)));
   }

   using SHIFT = int32x4_t; // a count for the shifts of 32-bit lanes
   struct PACKING {
      SHIFT shifts[3];
      uint32x4_t fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{vdupq_n_s32(r_shift), vdupq_n_s32(g_shift), vdupq_n_s32(b_shift)}, vdupq_n_u32(fill)};
   }

   // Ints clamped to 0..255 (where !NEGATIVE, none is below 0) and shifted into place.
   template <bool NEGATIVE> static uint32x4_t clamp_and_shift(int32x4_t v, int32x4_t shift)
   {
      const int32x4_t c = vminq_s32(NEGATIVE ? vmaxq_s32(v, vdupq_n_s32(0)) : v, vdupq_n_s32(255));
      return vshlq_u32(vreinterpretq_u32_s32(c), shift);
   }
   // Four pixels from their channels in place, with the fill bits.
   static void store_words(std::uint32_t *p, uint32x4_t r, uint32x4_t g, uint32x4_t b, const PACKING &k)
   {
      vst1q_u32(p, vorrq_u32(vorrq_u32(r, g), vorrq_u32(b, k.fill)));
   }
   // Four ints from two vectors (converted in 64 bits, narrowed: exact in int
   // range), or loaded.
   static int32x4_t ints(const V s[2])
   {
      return vcombine_s32(vmovn_s64(vcvtq_s64_f64(s[0])), vmovn_s64(vcvtq_s64_f64(s[1])));
   }
   static int32x4_t ints(const std::int32_t *p) { return vld1q_s32(p); }
   template <bool NEGATIVE, class SUMS> static auto channel(SUMS s, SHIFT shift)
   {
      return clamp_and_shift<NEGATIVE>(ints(s), shift);
   }
};

} // namespace

namespace velmora {

const ROW_KERNELS row_kernels_neon = row_kernels_impl::Kernels<Neon>::table("neon", 5, true);

} // namespace velmora
