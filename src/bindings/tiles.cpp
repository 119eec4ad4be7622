// vb_next_tile(): the pieces a picture is rendered in, so that a piece fits
// in scratch memory that stays in the cache, or takes a short while.
//
// A picture may hold up to INT_MAX * INT_MAX pixels and a row INT_MAX of
// them: where the next tile begins is worked out in 64 bits from the pixel
// after the last one, never by adding a step to an int.

#include "bindings/bindings.h"

#include <algorithm>
#include <cstdint>

int vb_next_tile(int width, int height, unsigned long long most, VB_TILE *tile)
{
   if (!tile || width <= 0 || height <= 0 || most == 0)
      return 0;
   const std::uint64_t w = std::uint64_t(width), h = std::uint64_t(height);
   const std::uint64_t next =
      tile->width == 0 ? 0 : tile->first + std::uint64_t(tile->width) * std::uint64_t(tile->height);
   const std::uint64_t row = next / w, column = next % w;
   if (row >= h)
      return 0;
   tile->x = int(column);
   tile->y = int(row);
   tile->first = next;
   if (column == 0 && most >= w) {
      tile->width = width;
      tile->height = int(std::min<std::uint64_t>(most / w, h - row));
   } else {
      tile->width = int(std::min<std::uint64_t>(most, w - column));
      tile->height = 1;
   }
   return 1;
}
