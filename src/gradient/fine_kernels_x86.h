// The x86-64 fine kernels, each in its own file compiled for its instruction
// set (as the classic row kernels: row_kernels_x86.h).
#ifndef VELMORA_FINE_KERNELS_X86_H
#define VELMORA_FINE_KERNELS_X86_H

#include "gradient/fine_kernels.h"
#include "gradient/row_kernels_x86.h"

namespace velmora {

extern const FINE_KERNELS fine_kernels_sse2;
extern const FINE_KERNELS fine_kernels_avx2;
extern const FINE_KERNELS fine_kernels_avx512;

} // namespace velmora

#endif // VELMORA_FINE_KERNELS_X86_H
