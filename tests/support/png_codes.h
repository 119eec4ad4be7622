// A PNG file's codes as they are in it, 8 or 16 bits a channel (libpng's
// simplified reader turns 16-bit files into 8-bit or linear ones): for tests
// that hold written pictures against expected codes.
#ifndef VELMORA_TESTS_PNG_CODES_H
#define VELMORA_TESTS_PNG_CODES_H

#include <string>
#include <vector>

struct PngCodes {
   int width = 0, height = 0, depth = 0;
   std::vector<int> codes; // red, green and blue of each pixel, row by row
};

// Reads the bytes of an RGB PNG file of 8 or 16 bits a channel. Returns
// false if they are not one.
bool read_png_codes(const std::string &bytes, PngCodes *out);

#endif // VELMORA_TESTS_PNG_CODES_H
