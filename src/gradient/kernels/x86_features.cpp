// Which x86 instruction sets this processor runs, for the kernel table: a
// file compiled for plain x86-64 (as the rest of the library), so that the
// test itself uses no instruction it is asking about.

#include "gradient/kernels/kernel_sets.h"

namespace velmora {

// Where the processor has them and the operating system saves their
// registers, as the compiler's run-time check reports.
bool x86_runs_avx2()
{
   return __builtin_cpu_supports("avx2");
}

bool x86_runs_avx512f()
{
   return __builtin_cpu_supports("avx512f");
}

} // namespace velmora
