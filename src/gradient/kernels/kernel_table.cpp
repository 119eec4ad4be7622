// Chooses the row kernels: the portable ones, or the vector kernels of the
// processor family this build is for, which know what this processor runs.

#include "gradient/kernels/row_kernels.h"

namespace velmora {

const ROW_KERNELS *row_kernels(int level)
{
   if (level == KERNELS_PORTABLE)
      return &row_kernels_portable;
#if VELMORA_SIMD_KERNELS
   if (level > KERNELS_PORTABLE && level < KERNEL_LEVELS)
      return simd_row_kernels(level);
#endif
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
