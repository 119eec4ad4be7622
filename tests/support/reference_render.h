// A deliberately plain second renderer, the yardstick that the engine's pixels
// are held against: one pixel at a time, straight from the arithmetic that
// gradient.h promises, with putpixel() for every pixel. Slow on purpose; never
// used by the programs.
#ifndef VELMORA_REFERENCE_RENDER_H
#define VELMORA_REFERENCE_RENDER_H

#include <velmora/gradient.h>

struct BITMAP;

// The distance from pixel (px, py) to the source, by its kind.
double reference_distance(int px, int py, const GRADIENT_SOURCE *s);

// The colour of plane position (x, y), each channel clamped to 0..255.
struct REFERENCE_RGB {
   int r, g, b;
};
REFERENCE_RGB reference_pixel(const GRADIENT_LIST *list, int x, int y);

// Renders the list into the bitmap exactly as gradient.h says render_gradient()
// does, including the Esc test after every pixel.
void reference_render(BITMAP *bitmap, const GRADIENT_LIST *list);

#endif // VELMORA_REFERENCE_RENDER_H
