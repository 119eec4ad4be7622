// Chooses the fine kernels: those of the levels whose classic kernels this
// build has and this processor runs (row_kernels()).

#include "gradient/fine_kernels.h"

namespace velmora {

const FINE_KERNELS *fine_kernels(int level)
{
   if (!row_kernels(level))
      return nullptr;
   if (level == KERNELS_PORTABLE)
      return &fine_kernels_portable;
#if VELMORA_SIMD_KERNELS
   return simd_fine_kernels(level);
#else
   return nullptr;
#endif
}

const FINE_KERNELS *best_fine_kernels()
{
   static const FINE_KERNELS *const best = [] {
      for (int level = KERNEL_LEVELS - 1; level > KERNELS_PORTABLE; level--)
         if (const FINE_KERNELS *k = fine_kernels(level))
            return k;
      return &fine_kernels_portable;
   }();
   return best;
}

} // namespace velmora
