// The sources of a list that reach a region, with what their weights depend
// on, in the order the sweep down the rows takes them (source_sweep.h).
#ifndef VELMORA_SOURCE_PLAN_H
#define VELMORA_SOURCE_PLAN_H

#include <velmora/gradient.h>
#include "gradient/region.h"

#include <cstdint>
#include <vector>

namespace velmora {

// What a source's weight depends on.
enum SHAPE : std::uint8_t {
   SHAPE_EVERYWHERE, // one weight for every pixel (ambient, unknown kinds)
   SHAPE_ROW,        // one weight per row (horizontal lines)
   SHAPE_COLUMN,     // one weight per column (vertical lines)
   SHAPE_POINT       // a weight per (|dx|, |dy|) (points)
};

// One source of the list that reaches the region.
struct PLANNED_SOURCE {
   int x, y, radius;
   int first_row, last_row; // the region's rows it reaches
   int index;               // its place in the list: sources apply in this order
   int table;               // its weight table (weight_tables.h), or -1
   SHAPE shape;
   double component[3];
   double weight; // SHAPE_EVERYWHERE
};

// The list's sources that reach the region, sorted by their first row (and
// by their place in the list among those of one row). The tests of reach are
// exact: a source left out provably changes no pixel. Tables are for
// plan_tables() to choose (table -1 here).
std::vector<PLANNED_SOURCE> plan_sources(const GRADIENT_LIST &list, const REGION &region);

} // namespace velmora

#endif // VELMORA_SOURCE_PLAN_H
