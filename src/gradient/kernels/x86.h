// The x86-64 row kernels: SSE2, AVX2 and AVX-512, each defined in its own file
// compiled for its instruction set, and chosen by row_kernels_x86.cpp. These
// files are compiled for x86-64 only, and only they name x86 intrinsics.
#ifndef VELMORA_ROW_KERNELS_X86_H
#define VELMORA_ROW_KERNELS_X86_H

#include "gradient/kernels/row_kernels.h"

#if !defined(__x86_64__)
#error "the x86 row kernels are built for x86-64 only"
#endif

namespace velmora {

extern const ROW_KERNELS row_kernels_sse2;
extern const ROW_KERNELS row_kernels_avx2;
extern const ROW_KERNELS row_kernels_avx512;

} // namespace velmora

#endif // VELMORA_ROW_KERNELS_X86_H
