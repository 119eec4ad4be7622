// What the engine's arithmetic needs from the compiler and the processor, so
// that every step is one IEEE double operation rounded on its own: no
// fast-math, no excess precision (as x87 arithmetic has), and IEEE doubles.
// The one thing no macro shows is contraction of a multiply and an add into a
// fused multiply-add, which GCC does by default where the processor has one
// (AArch64, x86-64 with FMA): the engine's CMake file passes -ffp-contract=off,
// and the tests run every set of row kernels on values where fusing would
// change the result.
#ifndef VELMORA_EXACT_ARITHMETIC_H
#define VELMORA_EXACT_ARITHMETIC_H

#include <cfloat>
#include <limits>

#if defined(__FAST_MATH__)
#error "the gradient engine must not be built with -ffast-math: its pixels depend on exact rounding"
#endif
#if FLT_EVAL_METHOD != 0
#error "the gradient engine needs each double operation rounded to double, without excess precision (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the gradient engine needs IEEE 754 float and double");

#endif // VELMORA_EXACT_ARITHMETIC_H
