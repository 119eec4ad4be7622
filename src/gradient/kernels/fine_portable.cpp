// Fine kernels in plain C++, for every processor: fine_impl.h over
// arrays of four doubles, one plain operation per element.

#include "gradient/kernels/fine_impl.h"
#include "gradient/kernels/portable_vectors.h"

#include <cstdint>

namespace {

struct Portable : PortableVectors {
   static void store_nearest(std::int32_t *p, V v)
   {
      for (int i = 0; i < LANES; i++)
         p[i] = static_cast<std::int32_t>((v.x[i] + velmora::ROUNDING_BIAS) - velmora::ROUNDING_BIAS);
   }
   using ENCODER = velmora::fine_kernels_impl::NO_ENCODER;
   static ENCODER encoder() { return {}; }
   static V encode(V x, const ENCODER &) { return velmora::fine_kernels_impl::encode_by_lanes<Portable>(x); }
};

} // namespace

namespace velmora {
const FINE_KERNELS fine_kernels_portable =
   fine_kernels_impl::Kernels<Portable>::table("portable", KERNELS_PORTABLE);
} // namespace velmora
