// Inside the renderer: the ways it can draw, for the tests to compare.
#ifndef VELMORA_RENDER_INTERNAL_H
#define VELMORA_RENDER_INTERNAL_H

#include "gradient.h"
#include "row_kernels.h"

struct BITMAP;

// render_gradient() with the given row kernels, or pixel by pixel with no
// kernels at all (kernels == nullptr), which is also what render_gradient()
// falls back to where the row renderer cannot be exact.
void render_gradient_with(BITMAP *bitmap, const GRADIENT_LIST *list, const ROW_KERNELS *kernels);

#endif // VELMORA_RENDER_INTERNAL_H
