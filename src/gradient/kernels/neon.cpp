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

#include "gradient/kernels/neon_vectors.h"

namespace {

struct Neon : NeonVectors {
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
