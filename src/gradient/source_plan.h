// The sources of a list that reach a region, with what their weights depend
// on.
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
   std::uint8_t curve;      // its fall-off curve (GRADIENT_CURVE_...)
   double component[3];
   double weight; // SHAPE_EVERYWHERE
};

// Fills p from source s, the list's index-th, if s reaches any pixel of the
// region; returns whether it does.
bool plan_source(const GRADIENT_SOURCE &s, int index, const REGION &region, PLANNED_SOURCE &p);

// The list's sources that reach the region, in list order. The tests of
// reach are exact: a source left out provably changes no pixel. Tables are
// for plan_tables() to choose (table -1 here).
std::vector<PLANNED_SOURCE> plan_sources(const GRADIENT_LIST &list, const REGION &region);

// Sorts planned sources by their first row, keeping list order among those
// of one row: the order the sweep takes them in.
void sort_by_first_row(std::vector<PLANNED_SOURCE> &sources, const REGION &region);

} // namespace velmora

#endif // VELMORA_SOURCE_PLAN_H
