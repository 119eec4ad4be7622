// The renderer's inner loops over one row of pixels, in one version per
// instruction set (SSE2, the x86-64 baseline; AVX2; AVX-512), chosen at run
// time. Every version performs the same IEEE double operations, one rounding
// each, in the same order as the per-pixel arithmetic (source_math.h), so all
// give the same bits.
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

enum { KERNELS_SSE2, KERNELS_AVX2, KERNELS_AVX512, KERNEL_LEVELS };

// The kernels of one level, or nullptr if this processor cannot run them.
const ROW_KERNELS *row_kernels(int level);

// The fastest kernels this processor can run.
const ROW_KERNELS *best_row_kernels();

// One set of kernels per level, each defined in its own file compiled for it.
extern const ROW_KERNELS row_kernels_sse2;
extern const ROW_KERNELS row_kernels_avx2;
extern const ROW_KERNELS row_kernels_avx512;

} // namespace velmora

#endif // VELMORA_ROW_KERNELS_H
