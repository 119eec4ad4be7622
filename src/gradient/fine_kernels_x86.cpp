// Which x86-64 fine kernels there are at each level; whether this processor
// runs them, the classic kernels' choice says (fine_kernels.cpp).

#include "gradient/fine_kernels_x86.h"

namespace velmora {

const FINE_KERNELS *simd_fine_kernels(int level)
{
   switch (level) {
   case KERNELS_SSE2: return &fine_kernels_sse2;
   case KERNELS_AVX2: return &fine_kernels_avx2;
   case KERNELS_AVX512: return &fine_kernels_avx512;
   default: return nullptr;
   }
}

} // namespace velmora
