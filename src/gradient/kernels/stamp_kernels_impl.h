// The stamp kernels: small points stamped on a band of rows of int sums, for
// point_stamps.cpp.
#ifndef VELMORA_STAMP_KERNELS_IMPL_H
#define VELMORA_STAMP_KERNELS_IMPL_H

#include "gradient/kernels/lane_steps_impl.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace velmora {
namespace row_kernels_impl {
namespace {

// Adds small weighted points straight onto int sums in memory, one stamp after another. stamp()
// turns a stamp's nonzero channels and its saturate flag into an index from 0 to 15 and calls the
// stamp_rows() instance made for that case, so the loops need no run-time tests of either. A
// vector of sums is loaded, changed and stored before the next stamp sees it, and each step
// truncates, so overlapping stamps must keep their order.
template <class ISA> struct Kernels<ISA>::Stamps {
   // A stamp's rows on the channels in CHANNELS, each weight loaded once.
   template <bool SATURATE, int CHANNELS>
   static void stamp_rows(const STAMP &s, std::int32_t *sum, const double *weight, std::ptrdiff_t row_stride,
                          std::ptrdiff_t plane)
   {
      V c[3];
      for (int ch = 0; ch < 3; ch++)
         if (CHANNELS >> ch & 1)
            c[ch] = ISA::set1(double(s.value[ch]));
      // Rounded up to whole vectors: 5 columns with L = 2 give 3 vectors, so a sixth sum is loaded
      // and stored back, and both it and its weight must be valid memory.
      const int vectors = (s.columns + L - 1) / L;
      for (int row = 0; row < s.rows; row++, sum += row_stride, weight += s.weight_stride)
         for (int v = 0; v < vectors; v++) {
            const V w = ISA::load(weight + v * L);
            for (int ch = 0; ch < 3; ch++)
               if (CHANNELS >> ch & 1) {
                  std::int32_t *p = sum + ch * plane + v * L;
                  ISA::store_truncated(p, clamp<SATURATE>(ISA::add(ISA::mul(w, c[ch]), ISA::load_ints(p))));
               }
         }
   }

   using STAMP_ROWS = void (*)(const STAMP &, std::int32_t *, const double *, std::ptrdiff_t, std::ptrdiff_t);
   // stamp_rows by saturate << 3 | channels.
   template <std::size_t... CODE>
   static constexpr std::array<STAMP_ROWS, sizeof...(CODE)> stamp_rows_table(std::index_sequence<CODE...>)
   {
      return {{&stamp_rows<(CODE >> 3) != 0, int(CODE & 7)>...}};
   }

   static void stamp(const STAMP *stamps, std::size_t n, std::int32_t *sums, const double *stencils,
                     std::ptrdiff_t row_stride, std::ptrdiff_t plane)
   {
      static constexpr std::array<STAMP_ROWS, 16> by_code = stamp_rows_table(std::make_index_sequence<16>());
      for (std::size_t i = 0; i < n; i++) {
         const STAMP &s = stamps[i];
         // Red, green and blue are bits 0, 1 and 2: values 5, 0, -3 give 5, or index 13 when
         // saturating.
         const int channels = (s.value[0] != 0) | (s.value[1] != 0) << 1 | (s.value[2] != 0) << 2;
         by_code[std::size_t(s.saturate) << 3 | std::size_t(channels)](s, sums + s.sums, stencils + s.weights,
                                                                          row_stride, plane);
      }
   }
};

} // namespace
} // namespace row_kernels_impl
} // namespace velmora

#endif // VELMORA_STAMP_KERNELS_IMPL_H
