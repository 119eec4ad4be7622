// One colour source as velmora's programs, files and tests hold it: the
// arguments of one add_gradient_source() call. The engine keeps its own
// linked records (GRADIENT_SOURCE); this is the plain value that a sources
// file's line, an example's table row and the editor's document hold.
#ifndef VELMORA_SOURCES_SOURCE_H
#define VELMORA_SOURCES_SOURCE_H

#include <velmora/gradient.h>

#include <cstddef>
#include <vector>

namespace velmora {

// kind is GS_AMBIENT, GS_POINT, GS_HLINE, GS_VLINE or any other code; for
// GS_AMBIENT, x is the intensity in percent and radius is ignored. curve is
// the fall-off curve (GRADIENT_CURVE_...; linear for ambient light, which
// has none).
struct SOURCE {
   int kind, x, y, r, g, b, radius;
   int curve = GRADIENT_CURVE_LINEAR;
};

// Whether two sources are the same in every field.
bool operator==(const SOURCE &a, const SOURCE &b);
bool operator!=(const SOURCE &a, const SOURCE &b);

// Adds the sources to the list in the order given (so the last one is
// applied first), each with its curve, after what it holds already. Returns
// 0, or -1 if any of them could not be added (memory ran out, or the list is
// full) or its curve was refused (one the engine does not know, or one on
// ambient light; that source is added linear): the list then holds every
// source that could be added, and a picture of it is incomplete.
int fill_gradient_list(GRADIENT_LIST *list, const SOURCE *sources, std::size_t count);
int fill_gradient_list(GRADIENT_LIST *list, const std::vector<SOURCE> &sources);

} // namespace velmora

#endif // VELMORA_SOURCES_SOURCE_H
