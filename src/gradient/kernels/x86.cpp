// Which x86-64 row kernels this processor can run: SSE2 always; AVX2 and
// AVX-512 where the processor has them and the operating system saves their
// registers, as the compiler's run-time check reports.

#include "gradient/kernels/x86.h"

namespace velmora {

const ROW_KERNELS *simd_row_kernels(int level)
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

} // namespace velmora
