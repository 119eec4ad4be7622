/*
 * Keeps a grid of dirty flags over the picture and a count of those set. Regions in plane pixels
 * come in, are clipped to the picture and widened to whole tiles; bounds and row spans go out to
 * the renders, and each finished span comes back to be cleared. start() has to run first, since it
 * sizes the grid that the rest index into.
 */
#include "edit/picture_tiles.h"

#include <algorithm>

PLANE_RECT reach(const GRADIENT_SOURCE *record, int width, int height)
{
   int x0, y0, x1, y1;
   if (!record)
      return {0, 0, width, height};
   if (get_source_bounds(record, &x0, &y0, &x1, &y1) != 1)
      return {0, 0, 0, 0};
   // The engine's last column and row are still inside its bounds, hence the one added, in long
   // long so that the largest int cannot overflow.
   return {x0, y0, (long long)x1 + 1, (long long)y1 + 1};
}

void DIRTY_TILES::start(int picture_width, int picture_height)
{
   width = picture_width;
   height = picture_height;
   // Rounded up: a width of 100 gives 7 tiles, the last only 4 pixels wide.
   across = (width + TILE - 1) / TILE;
   down = (height + TILE - 1) / TILE;
   dirty.assign(std::size_t(across) * down, 0);
   count = 0;
}

void DIRTY_TILES::mark_dirty(const PLANE_RECT &rect)
{
   const long long x0 = std::max(rect.x0, 0LL), y0 = std::max(rect.y0, 0LL);
   const long long x1 = std::min(rect.x1, (long long)width), y1 = std::min(rect.y1, (long long)height);
   if (x0 >= x1 || y0 >= y1)
      return;
   for (long long ty = y0 / TILE; ty <= (y1 - 1) / TILE; ty++)
      for (long long tx = x0 / TILE; tx <= (x1 - 1) / TILE; tx++) {
         unsigned char &tile = dirty[std::size_t(ty) * across + std::size_t(tx)];
         // Adds one only for a clean tile, so overlapping regions are not counted twice.
         count += !tile;
         tile = 1;
      }
}

void DIRTY_TILES::mark_all_dirty()
{
   mark_dirty({0, 0, width, height});
}

void DIRTY_TILES::forget_all()
{
   std::fill(dirty.begin(), dirty.end(), 0);
   count = 0;
}

bool DIRTY_TILES::is_dirty(int tx, int ty) const
{
   return dirty[std::size_t(ty) * across + tx];
}

PLANE_RECT DIRTY_TILES::dirty_bounds() const
{
   // With nothing dirty, x1 and y1 come out as 0: a region without pixels.
   int tx0 = across, ty0 = down, tx1 = -1, ty1 = -1;
   for (int ty = 0; ty < down; ty++)
      for (int tx = 0; tx < across; tx++)
         if (is_dirty(tx, ty)) {
            tx0 = std::min(tx0, tx);
            tx1 = std::max(tx1, tx);
            ty0 = std::min(ty0, ty);
            ty1 = std::max(ty1, ty);
         }
   return {(long long)tx0 * TILE, (long long)ty0 * TILE, std::min((long long)(tx1 + 1) * TILE, (long long)width),
           std::min((long long)(ty1 + 1) * TILE, (long long)height)};
}

std::vector<TILE_SPAN> DIRTY_TILES::dirty_spans() const
{
   std::vector<TILE_SPAN> spans;
   for (int ty = 0; ty < down; ty++) {
      int first = -1, last = -1;
      for (int tx = 0; tx < across; tx++)
         if (is_dirty(tx, ty)) {
            first = first < 0 ? tx : first;
            last = tx;
         }
      // Clean tiles between the two are drawn as well: dirty tiles 2 and 5 give left 32 and width
      // 64.
      if (first >= 0)
         spans.push_back({ty * TILE, std::min(TILE, height - ty * TILE), first * TILE,
                          std::min((last + 1) * TILE, width) - first * TILE});
   }
   return spans;
}

void DIRTY_TILES::mark_clean(const TILE_SPAN &span)
{
   const int ty = span.top / TILE;
   for (int tx = span.left / TILE; tx * TILE < span.left + span.width; tx++) {
      unsigned char &tile = dirty[std::size_t(ty) * across + tx];
      // A clean tile within the span holds 0 and leaves the count alone.
      count -= tile;
      tile = 0;
   }
}
