// The row kernels, written once over a small set of vector operations (an
// ISA) and instantiated per instruction set by kernels/<isa>.cpp. Each
// vector lane does exactly what the scalar tail does for one pixel, so every
// instruction set gives the same bits as the portable one.
//
// The kernels come in families, each in a header of its own over the
// per-lane steps they share (lane_steps_impl.h, which also says what an ISA
// provides); this one gathers them into the table of a set.
#ifndef VELMORA_ROW_KERNELS_IMPL_H
#define VELMORA_ROW_KERNELS_IMPL_H

#include "gradient/kernels/lane_steps_impl.h"
#include "gradient/kernels/pass_kernels_impl.h"
#include "gradient/kernels/stamp_kernels_impl.h"
#include "gradient/kernels/tile_kernels_impl.h"
#include "gradient/kernels/weight_kernels_impl.h"

namespace velmora {
namespace row_kernels_impl {
namespace {

template <class ISA>
constexpr ROW_KERNELS Kernels<ISA>::table(const char *name, double pass_density, bool copy_weights)
{
   return {name,
           TILE,
           pass_density,
           copy_weights,
           Tiles::apply_tiles,
           Passes::weighted_pass,
           Passes::product_pass,
           Passes::fill_pass,
           Passes::pack_pass,
           Stamps::stamp,
           Weights::point_weights,
           Weights::line_weights,
           Weights::mirror,
           Weights::transpose_block};
}

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#undef VELMORA_TILE_INLINE

#endif // VELMORA_ROW_KERNELS_IMPL_H
