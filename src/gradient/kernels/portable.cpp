// Row kernels in plain C++, for every processor: the kernels of
// kernels_impl.h over arrays of four doubles (portable_vectors.h), one plain
// operation per element.

#include "gradient/kernels/kernel_sets.h"
#include "gradient/kernels/kernels_impl.h"
#include "gradient/kernels/portable_vectors.h"

#include <cmath>
#include <cstdint>

namespace {

struct Portable : PortableVectors {
   struct PACKING {
      int shifts[3];
      std::uint32_t fill;
   };
   static PACKING packing(int r_shift, int g_shift, int b_shift, std::uint32_t fill)
   {
      return {{r_shift, g_shift, b_shift}, fill};
   }
   // Plain loops over the lanes, which compilers turn into vector code.
   struct WORDS {
      std::uint32_t x[2 * LANES];
   };
   // Clamped as doubles, then converted.
   template <bool NEGATIVE> static WORDS channel(const V *s, int shift)
   {
      WORDS w;
      for (int i = 0; i < 2 * LANES; i++) {
         double v = s[i / LANES].x[i % LANES];
         v = v < 255.0 ? v : 255.0;
         if (NEGATIVE)
            v = v > 0.0 ? v : 0.0;
         w.x[i] = std::uint32_t(static_cast<std::int32_t>(v)) << shift;
      }
      return w;
   }
   template <bool NEGATIVE> static WORDS channel(const std::int32_t *p, int shift)
   {
      WORDS w;
      for (int i = 0; i < 2 * LANES; i++) {
         std::int32_t v = p[i];
         v = v < 255 ? v : 255;
         if (NEGATIVE)
            v = v > 0 ? v : 0;
         w.x[i] = std::uint32_t(v) << shift;
      }
      return w;
   }
   static void store_words(std::uint32_t *p, const WORDS &r, const WORDS &g, const WORDS &b, const PACKING &k)
   {
      for (int i = 0; i < 2 * LANES; i++)
         p[i] = r.x[i] | g.x[i] | b.x[i] | k.fill;
   }
};

} // namespace

namespace velmora {
const ROW_KERNELS row_kernels_portable = row_kernels_impl::Kernels<Portable>::table("portable", 8, true);
} // namespace velmora
