// PNG pictures of every kind, written with libpng for the tests (not with
// velmora's own code): grey, grey and alpha, RGB, RGBA and palettes, of 1 to
// 16 bits, with or without a tRNS chunk, interlaced or not; and what a
// reader that expands them to 8 or 16 bits of 1 to 4 channels must give,
// worked out from PNG's own rules.
#ifndef VELMORA_TESTS_PNG_WRITER_H
#define VELMORA_TESTS_PNG_WRITER_H

#include <png.h>

#include <functional>
#include <string>
#include <vector>

// The kind of a picture.
struct PngKind {
   const char *name;
   int color_type; // PNG_COLOR_TYPE_GRAY, ..._GRAY_ALPHA, ..._RGB, ..._RGB_ALPHA, ..._PALETTE
   int bit_depth;  // 1, 2, 4, 8 or 16 as the type allows
   bool transparent_colour = false; // grey or RGB: a tRNS chunk naming one colour (sample 1, 2, 3)
   bool palette_alpha = false;      // palette: a tRNS chunk giving the first entries alpha
   bool interlaced = false;
};

// The file's samples a pixel: 1 for grey and palettes, 2, 3 or 4.
int png_samples(const PngKind &kind);

// A sample at pixel (x, y), within what the kind holds: the tests' pattern,
// which takes every value of low depths and spreads over 16-bit ones, and
// meets the transparent colour now and then.
unsigned png_test_sample(const PngKind &kind, int x, int y, int sample);

// Writes a width x height picture of the kind, of png_test_sample()'s
// samples, or of row()'s (samples of row y into the vector, png_samples() a
// pixel) row by row. Returns false if it could not.
bool write_test_png(const std::string &path, const PngKind &kind, int width, int height,
                    const std::function<void(int y, std::vector<unsigned> *samples)> &row = nullptr,
                    int compression = 6);

// What the reader must give for the picture of png_test_sample(): its
// channels (1 to 4) and depth (8 or 16), and the values, row by row.
struct ExpandedPng {
   int channels = 0, depth = 0;
   std::vector<unsigned> values;
};
ExpandedPng expanded_test_png(const PngKind &kind, int width, int height);

// The test palette's entries: index i is (i * 37, 255 - i * 11, i * 5)
// modulo 256; with palette_alpha, the first 7 entries' alpha is i * 40.
const int PNG_TEST_PALETTE_ALPHAS = 7;

#endif // VELMORA_TESTS_PNG_WRITER_H
