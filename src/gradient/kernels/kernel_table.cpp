// Which kernels this build has and this processor runs: one table of the
// instruction sets, each with its row kernels, its fine kernels and the test
// that tells whether the processor runs it; and which of them the engine
// takes, the widest or the one VELMORA_KERNELS names (docs/library.md).

#include "gradient/kernels/fine_kernels.h"
#include "gradient/kernels/kernel_sets.h"

#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

bool every_processor()
{
   return true;
}

// One instruction set's kernels, of both arithmetics.
struct KERNEL_SET {
   int level;
   const char *name;
   const ROW_KERNELS *row;
   const FINE_KERNELS *fine;
   bool (*runs_here)();
};

const KERNEL_SET KERNEL_SETS[] = {
   {KERNELS_PORTABLE, "portable", &row_kernels_portable, &fine_kernels_portable, every_processor},
#if VELMORA_KERNELS_X86
   {KERNELS_SSE2, "sse2", &row_kernels_sse2, &fine_kernels_sse2, every_processor},
   {KERNELS_AVX2, "avx2", &row_kernels_avx2, &fine_kernels_avx2, x86_runs_avx2},
   {KERNELS_AVX512, "avx512", &row_kernels_avx512, &fine_kernels_avx512, x86_runs_avx512f},
#endif
#if VELMORA_KERNELS_NEON
   {KERNELS_NEON, "neon", &row_kernels_neon, &fine_kernels_neon, every_processor}, // Advanced SIMD is part of AArch64
#endif
};

const KERNEL_SET &PORTABLE_SET = KERNEL_SETS[0];

// The set of a level, or nullptr if this build has none or this processor
// cannot run it.
const KERNEL_SET *kernel_set(int level)
{
   for (const KERNEL_SET &set : KERNEL_SETS)
      if (set.level == level)
         return set.runs_here() ? &set : nullptr;
   return nullptr;
}

const KERNEL_SET &widest_kernel_set()
{
   for (int level = KERNEL_LEVELS - 1; level > KERNELS_PORTABLE; level--)
      if (const KERNEL_SET *set = kernel_set(level))
         return *set;
   return PORTABLE_SET;
}

// The set VELMORA_KERNELS names, exactly as the table spells it, where this
// build has it and this processor runs it; else nullptr.
const KERNEL_SET *named_kernel_set()
{
   const char *name = std::getenv("VELMORA_KERNELS");
   if (!name)
      return nullptr;
   for (const KERNEL_SET &set : KERNEL_SETS)
      if (std::strcmp(set.name, name) == 0)
         return set.runs_here() ? &set : nullptr;
   return nullptr;
}

const KERNEL_SET &chosen_kernel_set()
{
   const KERNEL_SET *named = named_kernel_set();
   return named ? *named : widest_kernel_set();
}

// Chosen once, for both arithmetics.
const KERNEL_SET &best_kernel_set()
{
   static const KERNEL_SET &best = chosen_kernel_set();
   return best;
}

} // namespace

const ROW_KERNELS *row_kernels(int level)
{
   const KERNEL_SET *set = kernel_set(level);
   return set ? set->row : nullptr;
}

const ROW_KERNELS *best_row_kernels()
{
   return best_kernel_set().row;
}

const FINE_KERNELS *fine_kernels(int level)
{
   const KERNEL_SET *set = kernel_set(level);
   return set ? set->fine : nullptr;
}

const FINE_KERNELS *best_fine_kernels()
{
   return best_kernel_set().fine;
}

} // namespace velmora
