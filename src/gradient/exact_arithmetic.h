// The engine's arithmetic: what it needs from the compiler and the processor,
// and the steps that the per-pixel arithmetic, the row renderer and the row
// kernels share.
//
// Every step is one IEEE double operation rounded on its own: no
// fast-math, no excess precision (as x87 arithmetic has), and IEEE doubles.
// The one thing no macro shows is contraction of a multiply and an add into a
// fused multiply-add, which GCC does by default where the processor has one
// (AArch64, x86-64 with FMA): the engine's CMake file passes -ffp-contract=off,
// and the tests run every set of row kernels on values where fusing would
// change the result.
#ifndef VELMORA_EXACT_ARITHMETIC_H
#define VELMORA_EXACT_ARITHMETIC_H

#include <cfloat>
#include <cstdint>
#include <limits>

#if defined(__FAST_MATH__)
#error "the gradient engine must not be built with -ffast-math: its pixels depend on exact rounding"
#endif
#if FLT_EVAL_METHOD != 0
#error "the gradient engine needs each double operation rounded to double, without excess precision (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the gradient engine needs IEEE 754 float and double");

namespace velmora {
// Internal linkage: the kernels' files are each compiled for their own
// instruction set, and the linker must never take one file's copy of these for
// another's.
namespace {

// Truncates toward zero; values beyond int saturate instead of being undefined.
inline std::int32_t truncate_sum(double q)
{
   if (q >= 2147483648.0)
      return INT32_MAX;
   if (q <= -2147483649.0)
      return INT32_MIN;
   return static_cast<std::int32_t>(q);
}

// A channel of a pixel: at most 255, and never negative, so that one channel
// cannot spill into another.
inline std::int32_t clamp_channel(std::int32_t sum)
{
   return sum > 255 ? 255 : (sum < 0 ? 0 : sum);
}

// A pixel from the sums of its channels: each clamped, shifted into place
// (shifts[0] red, [1] green, [2] blue), with the fill bits.
inline std::uint32_t pack_pixel(std::int32_t red, std::int32_t green, std::int32_t blue, const int shifts[3],
                                std::uint32_t fill)
{
   return std::uint32_t(clamp_channel(red)) << shifts[0] | std::uint32_t(clamp_channel(green)) << shifts[1] |
          std::uint32_t(clamp_channel(blue)) << shifts[2] | fill;
}

} // namespace
} // namespace velmora

#endif // VELMORA_EXACT_ARITHMETIC_H
