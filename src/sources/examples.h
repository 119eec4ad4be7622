// The five examples of the demonstration, as data: one table of sources each.
#ifndef VELMORA_EXAMPLES_H
#define VELMORA_EXAMPLES_H

#include <velmora/gradient.h>

// One source as it is given to add_gradient_source(); for GS_AMBIENT, x is the
// intensity in percent.
typedef struct EXAMPLE_SOURCE {
   int kind, x, y, r, g, b, radius;
} EXAMPLE_SOURCE;

// An example: its sources in the order in which they are added.
typedef struct EXAMPLE {
   const EXAMPLE_SOURCE *sources;
   int count;
} EXAMPLE;

// How many examples there are.
enum { EXAMPLE_COUNT = 5 };

// The examples, first to last. Their coordinates are fixed for a 640x480 image.
extern const EXAMPLE examples[EXAMPLE_COUNT];

// Starts the list afresh (init_gradient_list, so it must be empty) and adds the
// sources of examples[index] in table order. Returns 0, or -1 if a source could
// not be added (the others are still in the list).
int fill_example_list(GRADIENT_LIST *list, int index);

#endif // VELMORA_EXAMPLES_H
