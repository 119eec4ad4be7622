// The live picture's light over the background (background.h): a region
// rendered with render_gradient_over() over the background's pixels there,
// and shown as the canvas's 32-bit pixels (a picture's alpha is not shown:
// the window shows the colours the file gets).
#ifndef VELMORA_EDIT_LIGHT_OVER_H
#define VELMORA_EDIT_LIGHT_OVER_H

#include "edit/background.h"
#include "edit/picture_renders.h"

#include <velmora/gradient.h>

#include <cstdint>

// Lays the list's light over `under` at plane position (left, top) by the
// blend, into under's width x height pixels, a row after another. Returns
// false (the pixels black) where the engine refused, or memory ran out.
bool render_light_over(std::uint32_t *pixels, int left, int top, const GRADIENT_PICTURE &under,
                       const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int blend,
                       const PIXEL_LAYOUT &layout);

// The background as the coarse preview draws it (picture_renders.h): a
// width x height picture whose pixel (i, j) stands for the block of
// `factor` plane pixels a side at preview position (left + i, top + j),
// drawn as its middle pixel (the nearest one within the background). May
// throw std::bad_alloc.
BACKGROUND_PIXELS sampled_background(const BACKGROUND_PIXELS &background, int factor, int left, int top, int width,
                                     int height);

#endif // VELMORA_EDIT_LIGHT_OVER_H
