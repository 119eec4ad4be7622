// The renderer's inner loops over one row of pixels, in several sets: a
// portable one in plain C++ that every processor runs, and vector sets for the
// instruction sets this build knows (SSE2, AVX2 and AVX-512 on x86-64; Advanced
// SIMD on AArch64), chosen at run time. Every set performs the same IEEE double
// operations, one rounding each, in the same order as the per-pixel arithmetic
// (source_math.h), so all give the same bits. They are written once, in
// row_kernels_impl.h.
//
// Sums are ints, as in the per-pixel arithmetic; the callers make sure that no sum can
// leave int range, so every conversion to int is an exact truncation.
#ifndef VELMORA_ROW_KERNELS_H
#define VELMORA_ROW_KERNELS_H

#include <cstdint>

namespace velmora {

struct ROW_KERNELS {
   const char *name;

   // Whether copying a weight costs less than computing it (a square root and
   // a division): then weight tables take what their symmetry gives.
   bool copy_weights;

   // sum[i] = (int)(w_i * c + sum[i]) with w_i = weight[i * step], step 1 or -1
   // (tables stored by |dx| are read backwards left of their source).
   void (*add_weighted)(std::int32_t *sum, const double *weight, int step, double c, int n);

   // sum[i] = (int)(w_i * c + base): the first source on sums that are all base.
   void (*set_weighted)(std::int32_t *sum, const double *weight, int step, double c,
                        std::int32_t base, int n);

   // sum[i] = (int)(product + sum[i]), for a weight that is the same for the whole row.
   void (*add_product)(std::int32_t *sum, double product, int n);

   // sum[i] = value.
   void (*fill)(std::int32_t *sum, std::int32_t value, int n);

   // Point weights: for dx = first_dx + i, held as a float, d = sqrt(dx*dx + dy2)
   // and weight[i] = d > radius ? 0 : 1 - d / radius. radius > 0.
   void (*point_weights)(double *weight, double first_dx, double dy2, double radius, int n);

   // Line weights: for d = |first_dx + i|, weight[i] = d > radius ? 0 : 1 - d / radius. radius > 0.
   void (*line_weights)(double *weight, double first_dx, double radius, int n);

   // out[i] = red << red_shift | green << green_shift | blue << blue_shift | fill,
   // each channel clamped to 0..255.
   void (*pack)(std::uint32_t *out, const std::int32_t *red, const std::int32_t *green,
                const std::int32_t *blue, int n, int red_shift, int green_shift, int blue_shift,
                std::uint32_t fill);
};

// Every set of kernels there is, on any processor, from the plainest to the
// widest of each processor family. A build has the portable set and the sets of
// the processor it is built for (none more with -DVELMORA_SIMD=OFF); a
// processor runs the portable set and those of the others it supports.
enum {
   KERNELS_PORTABLE, // plain C++: every processor
   KERNELS_SSE2,     // x86-64: every processor
   KERNELS_AVX2,     // x86-64 with AVX2
   KERNELS_AVX512,   // x86-64 with AVX-512F
   KERNELS_NEON,     // AArch64: every processor (Advanced SIMD)
   KERNEL_LEVELS
};

// The kernels of one level, or nullptr if this build has none for it or this
// processor cannot run them. row_kernels(KERNELS_PORTABLE) is never nullptr.
const ROW_KERNELS *row_kernels(int level);

// The fastest kernels this build has and this processor can run.
const ROW_KERNELS *best_row_kernels();

// The portable kernels (row_kernels_portable.cpp).
extern const ROW_KERNELS row_kernels_portable;

// The vector kernels this processor can run at one level, or nullptr. Defined
// by the processor family's own file (row_kernels_x86.cpp, row_kernels_neon.cpp)
// in builds with vector kernels (VELMORA_SIMD_KERNELS).
const ROW_KERNELS *simd_row_kernels(int level);

} // namespace velmora

#endif // VELMORA_ROW_KERNELS_H
