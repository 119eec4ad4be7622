// Which row kernels this build has and this processor runs: one table of the
// sets, each with the test that tells whether the processor runs it.

#include "gradient/kernels/kernel_sets.h"

namespace velmora {

namespace {

bool every_processor()
{
   return true;
}

struct KERNEL_SET {
   int level;
   const ROW_KERNELS *kernels;
   bool (*runs_here)();
};

const KERNEL_SET KERNEL_SETS[] = {
   {KERNELS_PORTABLE, &row_kernels_portable, every_processor},
#if VELMORA_KERNELS_X86
   {KERNELS_SSE2, &row_kernels_sse2, every_processor},
   {KERNELS_AVX2, &row_kernels_avx2, x86_runs_avx2},
   {KERNELS_AVX512, &row_kernels_avx512, x86_runs_avx512f},
#endif
#if VELMORA_KERNELS_NEON
   {KERNELS_NEON, &row_kernels_neon, every_processor}, // Advanced SIMD is part of AArch64
#endif
};

} // namespace

const ROW_KERNELS *row_kernels(int level)
{
   for (const KERNEL_SET &set : KERNEL_SETS)
      if (set.level == level)
         return set.runs_here() ? set.kernels : nullptr;
   return nullptr;
}

const ROW_KERNELS *best_row_kernels()
{
   static const ROW_KERNELS *const best = [] {
      for (int level = KERNEL_LEVELS - 1; level > KERNELS_PORTABLE; level--)
         if (const ROW_KERNELS *k = row_kernels(level))
            return k;
      return &row_kernels_portable;
   }();
   return best;
}

} // namespace velmora
