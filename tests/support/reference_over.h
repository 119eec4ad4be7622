// The yardstick of light over pictures: one value at a time, written from
// what gradient.h promises, on the yardsticks' own light (reference_render.h,
// fine_reference.h). Slow on purpose.
#ifndef VELMORA_REFERENCE_OVER_H
#define VELMORA_REFERENCE_OVER_H

#include <velmora/gradient.h>

// The arithmetic of the light.
enum REFERENCE_LIGHT {
   REFERENCE_CLASSIC,    // the classic channels
   REFERENCE_FINE,       // the fine sums, clamped to [0, 255]
   REFERENCE_FINE_LINEAR // the fine sums in linear light, clamped to [0, 1]
};

// g of plane position (x, y), channel ch (0 red, 1 green, 2 blue).
double reference_light(const GRADIENT_LIST *list, int x, int y, int ch, REFERENCE_LIGHT light);

// The code of one result channel at plane position (x, y): the picture's
// value (of `depth` bits) under the light g, blended, at `result_depth`
// bits, dithered where asked (8 bits only).
int reference_over_code(unsigned value, int depth, double g, int blend, REFERENCE_LIGHT light, int result_depth,
                        bool dither, int x, int y);

// An alpha value moved from one depth to another.
int reference_alpha(unsigned value, int depth, int result_depth);

// The four codes (red, green, blue, alpha) of the light as a layer at
// plane position (x, y).
void reference_layer(const GRADIENT_LIST *list, int x, int y, REFERENCE_LIGHT light, int result_depth, int out[4]);

// v >= 0 rounded to the nearest whole number, ties to even.
int reference_round_even(double v);

#endif // VELMORA_REFERENCE_OVER_H
