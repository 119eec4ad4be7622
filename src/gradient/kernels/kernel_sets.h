// Every set of row kernels there is, each defined in its own file compiled for
// its instruction set (only that file names its intrinsics); a build has the
// portable set and those of the processor family it is built for.
// kernel_table.cpp says which of them this build has and this processor runs.
#ifndef VELMORA_KERNEL_SETS_H
#define VELMORA_KERNEL_SETS_H

#include "gradient/kernels/row_kernels.h"

namespace velmora {

extern const ROW_KERNELS row_kernels_portable; // portable.cpp: every processor
extern const ROW_KERNELS row_kernels_sse2;     // sse2.cpp: x86-64
extern const ROW_KERNELS row_kernels_avx2;     // avx2.cpp: x86-64 with AVX2
extern const ROW_KERNELS row_kernels_avx512;   // avx512.cpp: x86-64 with AVX-512F
extern const ROW_KERNELS row_kernels_neon;     // neon.cpp: AArch64

// x86_features.cpp (x86-64 builds): whether this processor runs the AVX2 and
// the AVX-512F sets.
bool x86_runs_avx2();
bool x86_runs_avx512f();

} // namespace velmora

#endif // VELMORA_KERNEL_SETS_H
