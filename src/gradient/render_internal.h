// Inside the renderers: the ways they can draw, for the tests, the benchmark
// and the fuzz target to compare (with a kernel set of their choosing, or
// pixel by pixel).
#ifndef VELMORA_RENDER_INTERNAL_H
#define VELMORA_RENDER_INTERNAL_H

#include <velmora/gradient.h>
#include "gradient/kernels/fine_kernels.h"
#include "gradient/kernels/row_kernels.h"

namespace velmora {

// Whether render_gradient_canvas() takes the canvas.
bool canvas_valid(const GRADIENT_CANVAS &canvas);

// render_gradient_canvas() with the given row kernels, or pixel by pixel with
// no kernels at all (kernels == nullptr).
int render_canvas_with(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                       const ROW_KERNELS *kernels);

// render_gradient_canvas_options() and render_gradient_canvas16() with the
// given fine kernels (the classic arithmetic with the classic kernels of the
// same level), or pixel by pixel with no kernels at all (kernels == nullptr).
int render_canvas_options_with(const GRADIENT_CANVAS *canvas, const GRADIENT_LIST *list,
                               const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels);
int render_canvas16_with(const GRADIENT_CANVAS16 *canvas, const GRADIENT_LIST *list,
                         const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels);

// render_gradient_over() and render_gradient_layer() with the given fine
// kernels (the classic arithmetic's light with the classic kernels of the
// same level), or pixel by pixel with no kernels at all (kernels == nullptr).
int render_over_with(const GRADIENT_PICTURE *result, const GRADIENT_PICTURE *picture, int left, int top,
                     const GRADIENT_LIST *list, const GRADIENT_OPTIONS *options, int blend,
                     const FINE_KERNELS *kernels);
int render_layer_with(const GRADIENT_PICTURE *result, int left, int top, const GRADIENT_LIST *list,
                      const GRADIENT_OPTIONS *options, const FINE_KERNELS *kernels);

#if VELMORA_GRADIENT_ALLEGRO
// render_gradient() with the given row kernels, or pixel by pixel with no
// kernels at all (kernels == nullptr), which is also what render_gradient()
// falls back to where the row renderer cannot be exact.
void render_gradient_with(struct BITMAP *bitmap, const GRADIENT_LIST *list,
                          const ROW_KERNELS *kernels);
#endif

} // namespace velmora

#endif // VELMORA_RENDER_INTERNAL_H
