// The five examples of the demonstration, as data: one table of sources each.
#ifndef VELMORA_SOURCES_EXAMPLES_H
#define VELMORA_SOURCES_EXAMPLES_H

#include "sources/source.h"

#include <vector>

namespace velmora {

// An example: its sources in the order in which they are added.
struct EXAMPLE {
   const SOURCE *sources;
   int count;
};

// How many examples there are.
enum { EXAMPLE_COUNT = 5 };

// The examples, first to last. Their coordinates are fixed for a 640x480 image.
extern const EXAMPLE examples[EXAMPLE_COUNT];

// The sources of example `number` (1 .. EXAMPLE_COUNT) in the order they are
// added; empty for any other number.
std::vector<SOURCE> example_sources(int number);

// Starts the list afresh (init_gradient_list, so it must be empty) and adds the
// sources of examples[index] in table order. Returns 0, or -1 if a source could
// not be added (the others are still in the list).
int fill_example_list(GRADIENT_LIST *list, int index);

} // namespace velmora

#endif // VELMORA_SOURCES_EXAMPLES_H
