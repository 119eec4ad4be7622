// Inside the fine calls: the ways they can compute, for the tests, the
// benchmark and the fuzz target to compare.
#ifndef VELMORA_FINE_INTERNAL_H
#define VELMORA_FINE_INTERNAL_H

#include <velmora/gradient.h>
#include "gradient/fine_kernels.h"

namespace velmora {

// render_gradient_canvas_options() and render_gradient_canvas16() with the
// given fine kernels (the classic arithmetic with the classic kernels of the
// same level), or pixel by pixel with no kernels at all (kernels == nullptr).
int render_canvas_options_with(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                               const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels);
int render_canvas16_with(const GRADIENT_CANVAS16 *canvas, const GRADIENT_LIST *list,
                         const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels);

} // namespace velmora

#endif // VELMORA_FINE_INTERNAL_H
