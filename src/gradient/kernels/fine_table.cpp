// Which fine kernels this build has: one table of the sets, beside the
// portable one those of the processor family it is built for; whether this
// processor runs a set, its classic kernels say (kernel_table.cpp).

#include "gradient/kernels/fine_kernels.h"

namespace velmora {

namespace {

const FINE_KERNELS *const FINE_SETS[] = {
   &fine_kernels_portable,
#if VELMORA_KERNELS_X86
   &fine_kernels_sse2,
   &fine_kernels_avx2,
   &fine_kernels_avx512,
#endif
#if VELMORA_KERNELS_NEON
   &fine_kernels_neon,
#endif
};

} // namespace

const FINE_KERNELS *fine_kernels(int level)
{
   for (const FINE_KERNELS *set : FINE_SETS)
      if (set->level == level)
         return row_kernels(level) ? set : nullptr;
   return nullptr;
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
