// The live picture's tiles (live_picture.h): the canvas cut into squares of
// TILE pixels a side, each marked dirty while it waits to be rendered again.
// A change marks the tiles its source can reach; the exact render takes the
// dirty tiles a tile row at a time and marks clean the rows it finished.
#ifndef VELMORA_EDIT_PICTURE_TILES_H
#define VELMORA_EDIT_PICTURE_TILES_H

#include <velmora/gradient.h>

#include <cstddef>
#include <vector>

// A region of the plane, in plane pixels (x1 and y1 beyond).
struct PLANE_RECT {
   long long x0, y0, x1, y1;
};

// Where the engine says the record may change pixels: everywhere on a
// width x height picture for none (a list that memory ran out for).
PLANE_RECT reach(const GRADIENT_SOURCE *record, int width, int height);

// The dirty tiles of one tile row, from the first to the last, in pixels:
// what one render call draws.
struct TILE_SPAN {
   int top, rows, left, width;
};

struct DIRTY_TILES {
   static constexpr int TILE = 16;

   int width = 0, height = 0;         // the picture's
   int across = 0, down = 0;          // the tiles'
   std::vector<unsigned char> dirty;  // a row of tiles after another
   std::size_t count = 0;             // how many are dirty

   // The tiles of a width x height picture, none dirty. May throw
   // std::bad_alloc.
   void start(int width, int height);

   // Marks dirty the tiles the region touches (none beyond the picture).
   void mark_dirty(const PLANE_RECT &region);
   void mark_all_dirty();
   // Marks every tile clean, with nothing rendered.
   void forget_all();

   bool is_dirty(int tile_x, int tile_y) const;

   // The smallest region that holds every dirty tile, within the picture.
   PLANE_RECT dirty_bounds() const;

   // The dirty tiles as spans, one a tile row that has any, top to bottom.
   std::vector<TILE_SPAN> dirty_spans() const;

   // Marks clean the tiles of a span that was rendered.
   void mark_clean(const TILE_SPAN &span);
};

#endif // VELMORA_EDIT_PICTURE_TILES_H
