// A deliberately plain second renderer, the yardstick that the engine's pixels
// are held against: one pixel at a time, straight from the definition, with
// putpixel() for every pixel. Slow on purpose; never used by the program.
#ifndef VELMORA_REFERENCE_RENDER_H
#define VELMORA_REFERENCE_RENDER_H

#include "gradient.h"

struct BITMAP;

// Renders the list into the bitmap exactly as render_gradient() is defined to,
// including the Esc test after every pixel.
void reference_render(BITMAP *bitmap, const GRADIENT_LIST *list);

#endif // VELMORA_REFERENCE_RENDER_H
