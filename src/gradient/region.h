// What the row renderer is asked for: a rectangle of the gradient's plane, and
// how its pixels are packed.
#ifndef VELMORA_REGION_H
#define VELMORA_REGION_H

#include <cstdint>

namespace velmora {

// A rectangle of the gradient's plane: columns [x0, x1) of rows [y0, y1).
struct REGION {
   int x0, x1, y0, y1;
};

// How a pixel is packed: where red, green and blue go, and bits OR-ed into all.
struct PIXEL_FORMAT {
   int shifts[3];
   std::uint32_t fill_bits;
};

} // namespace velmora

#endif // VELMORA_REGION_H
