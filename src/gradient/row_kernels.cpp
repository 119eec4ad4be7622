// Chooses the row kernels by what the processor (and the operating system,
// which must save the wider registers) supports.

#include "row_kernels.h"

namespace velmora {

const ROW_KERNELS *row_kernels(int level)
{
   switch (level) {
   case KERNELS_SSE2:
      return &row_kernels_sse2;
   case KERNELS_AVX2:
      return __builtin_cpu_supports("avx2") ? &row_kernels_avx2 : nullptr;
   case KERNELS_AVX512:
      return __builtin_cpu_supports("avx512f") ? &row_kernels_avx512 : nullptr;
   default:
      return nullptr;
   }
}

const ROW_KERNELS *best_row_kernels()
{
   static const ROW_KERNELS *const best = [] {
      for (int level = KERNEL_LEVELS - 1; level > KERNELS_SSE2; level--)
         if (const ROW_KERNELS *k = row_kernels(level))
            return k;
      return &row_kernels_sse2;
   }();
   return best;
}

} // namespace velmora
