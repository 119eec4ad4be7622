// A deliberately plain second renderer, the yardstick that the engine's pixels
// are held against: one pixel at a time, straight from the arithmetic that
// gradient.h promises, with putpixel() for every pixel. Slow on purpose; never
// used by the programs.
#ifndef VELMORA_REFERENCE_RENDER_H
#define VELMORA_REFERENCE_RENDER_H

#include <velmora/gradient.h>

struct BITMAP;

// The colour of plane position (x, y), each channel clamped to 0..255.
struct REFERENCE_RGB {
   int r, g, b;
};
REFERENCE_RGB reference_pixel(const GRADIENT_LIST *list, int x, int y);

// The yardstick's steps one at a time, for the tests of the engine's parts
// (the row kernels work on weights and sums, not on whole sources):
// the distance from pixel (px, py) to the source (a point's dx and dy as floats);
double reference_distance(int px, int py, const GRADIENT_SOURCE &source);
// whether a pixel at that distance is within reach (at the radius it is, with weight 0);
bool reference_reaches(double distance, int radius);
// its weight 1 - distance / radius, or by its fall-off curve as the table
// in gradient.h writes it (a radius of 0: 1);
double reference_weight(double distance, int radius, int curve = GRADIENT_CURVE_LINEAR);
// (int) q, toward zero, saturated at the ends of int;
int reference_truncate(double q);
// the weighted component added to a sum: (int) (weight * component + sum),
// two roundings;
int reference_add(int sum, double weight, int component);
// a channel for a pixel: 0 to 255.
int reference_clamp(int sum);

// Renders the list into the bitmap exactly as gradient.h says render_gradient()
// does, including the Esc test after every pixel.
void reference_render(BITMAP *bitmap, const GRADIENT_LIST *list);

#endif // VELMORA_REFERENCE_RENDER_H
