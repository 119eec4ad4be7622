// The fine arithmetic's yardstick: one pixel at a time, written from what
// gradient.h promises and nothing of the engine's but its data (the sRGB
// tables and the dither tile, which tests of their own hold against their
// definitions). Slow on purpose.
#ifndef VELMORA_FINE_REFERENCE_H
#define VELMORA_FINE_REFERENCE_H

#include <velmora/gradient.h>

// What the sums become.
enum REFERENCE_CODES {
   REFERENCE_NEAREST_8, // 8-bit, rounded to nearest
   REFERENCE_DITHER_8,  // 8-bit, dithered
   REFERENCE_CODE_16    // 16-bit
};

struct REFERENCE_PIXEL {
   int r, g, b;
};

// The three codes of plane position (x, y), the sums added in linear light
// where `linear`.
REFERENCE_PIXEL fine_reference_pixel(const GRADIENT_LIST *list, int x, int y, bool linear,
                                     REFERENCE_CODES codes);

// The parts, for tests of their own.
double reference_fine_sum(const GRADIENT_LIST *list, int x, int y, bool linear, int channel);
double reference_encode_255(double linear_light); // [0, 1] to 255 E(x)
int reference_code_16(double v);                 // v in [0, 255]
double reference_threshold(int x, int y);

#endif // VELMORA_FINE_REFERENCE_H
