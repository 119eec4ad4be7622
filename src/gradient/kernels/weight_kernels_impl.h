// The weight kernels (point and line weights, mirror, transpose_block): rows
// of weight tables, for weight_tables.cpp and the fine renderer.
#ifndef VELMORA_WEIGHT_KERNELS_IMPL_H
#define VELMORA_WEIGHT_KERNELS_IMPL_H

#include "gradient/kernels/lane_steps_impl.h"
#include "gradient/source_math.h"

#include <cmath>

namespace velmora {
namespace row_kernels_impl {
namespace {

// Fills rows of weights a whole vector at a time and finishes the last n % L elements with the
// scalar functions, so exactly n values are written and n = 0 writes none. point_weights and
// line_weights pick the curve, then hand over to a loop compiled for it; transpose_block and
// mirror only move values already computed. A distance beyond the radius weighs 0, while one equal
// to it still goes through the curve. The radius must be above 0, since distances are divided by
// it.
inline double scalar_point_weight(double dx, double dy2, double radius, int curve)
{
   // dx passes through float before it is squared in double, so a value float cannot hold is
   // rounded here: 16777217 becomes 16777216. The line weight has no such step.
   const double fdx = static_cast<double>(static_cast<float>(dx));
   const double d = std::sqrt(fdx * fdx + dy2);
   return d > radius ? 0.0 : curve_weight(d / radius, curve);
}

inline double scalar_line_weight(double dx, double radius, int curve)
{
   const double d = std::fabs(dx);
   return d > radius ? 0.0 : curve_weight(d / radius, curve);
}

template <class ISA> struct Kernels<ISA>::Weights {
   template <int CURVE> static void point_weights_of(double *weight, double first_dx, double dy2, double radius, int n)
   {
      const V vr = ISA::set1(radius), vdy2 = ISA::set1(dy2), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step))
         ISA::store(weight + i, point_weight<CURVE>(dx, vdy2, vr));
      // With L = 4 and n = 10 the vectors fill 0 to 7 and this loop 8 and 9. Its dx is first_dx +
      // i afresh, equal to the stepped lanes as long as the additions are exact, as with whole
      // numbers of moderate size.
      for (; i < n; i++)
         weight[i] = scalar_point_weight(first_dx + i, dy2, radius, CURVE);
   }

   template <int CURVE> static void line_weights_of(double *weight, double first_dx, double radius, int n)
   {
      const V vr = ISA::set1(radius), step = ISA::set1(double(L));
      V dx = ISA::add(ISA::set1(first_dx), ISA::iota());
      int i = 0;
      for (; i + L <= n; i += L, dx = ISA::add(dx, step))
         ISA::store(weight + i, line_weight<CURVE>(dx, vr));
      for (; i < n; i++)
         weight[i] = scalar_line_weight(first_dx + i, radius, CURVE);
   }

   // The curve chosen once a call, each looped over on its own.
   static void point_weights(double *weight, double first_dx, double dy2, double radius, int n, int curve)
   {
      switch (curve) {
      case GRADIENT_CURVE_SMOOTH: point_weights_of<GRADIENT_CURVE_SMOOTH>(weight, first_dx, dy2, radius, n); return;
      case GRADIENT_CURVE_SHARP: point_weights_of<GRADIENT_CURVE_SHARP>(weight, first_dx, dy2, radius, n); return;
      case GRADIENT_CURVE_SOFT: point_weights_of<GRADIENT_CURVE_SOFT>(weight, first_dx, dy2, radius, n); return;
      case GRADIENT_CURVE_LIGHT: point_weights_of<GRADIENT_CURVE_LIGHT>(weight, first_dx, dy2, radius, n); return;
      // A curve value not listed above is drawn as linear, not refused.
      default: point_weights_of<GRADIENT_CURVE_LINEAR>(weight, first_dx, dy2, radius, n); return;
      }
   }

   static void line_weights(double *weight, double first_dx, double radius, int n, int curve)
   {
      switch (curve) {
      case GRADIENT_CURVE_SMOOTH: line_weights_of<GRADIENT_CURVE_SMOOTH>(weight, first_dx, radius, n); return;
      case GRADIENT_CURVE_SHARP: line_weights_of<GRADIENT_CURVE_SHARP>(weight, first_dx, radius, n); return;
      case GRADIENT_CURVE_SOFT: line_weights_of<GRADIENT_CURVE_SOFT>(weight, first_dx, radius, n); return;
      case GRADIENT_CURVE_LIGHT: line_weights_of<GRADIENT_CURVE_LIGHT>(weight, first_dx, radius, n); return;
      default: line_weights_of<GRADIENT_CURVE_LINEAR>(weight, first_dx, radius, n); return;
      }
   }

   // Each L x L block of the 8 x 8 at once, through the vectors.
   static void transpose_block(double *const out[TRANSPOSE_BLOCK], const double *const in[TRANSPOSE_BLOCK])
   {
      static_assert(TRANSPOSE_BLOCK % L == 0, "blocks are whole vectors");
      // With L = 4, i = 0 and j = 4, columns 0..3 of in[4..7] become columns 4..7 of out[0..3].
      // Where L is below 8, blocks are stored before later ones are loaded, so out must not
      // overlap in.
      for (int i = 0; i < TRANSPOSE_BLOCK; i += L)
         for (int j = 0; j < TRANSPOSE_BLOCK; j += L) {
            V v[L];
            for (int k = 0; k < L; k++)
               v[k] = ISA::load(in[j + k] + i);
            ISA::transpose(v);
            for (int k = 0; k < L; k++)
               ISA::store(out[i + k] + j, v[k]);
         }
   }

   // in points at the element that comes out first, and the n - 1 values before it must be
   // readable. With L = 4 the first load covers in[-3] to in[0], reversed so that in[0] lands in
   // out[0].
   static void mirror(double *out, const double *in, int n)
   {
      int i = 0;
      for (; i + L <= n; i += L)
         ISA::store(out + i, ISA::reverse(ISA::load(in - i - (L - 1))));
      for (; i < n; i++)
         out[i] = in[-i];
   }
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_WEIGHT_KERNELS_IMPL_H
