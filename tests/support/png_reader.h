// PNG files read back as the tests compare pictures: 8-bit RGB as 0xRRGGBB
// words, or any RGB file's codes as they are (8 or 16 bits a channel), with
// libpng, not with velmora's own code.
#ifndef VELMORA_TESTS_PNG_READER_H
#define VELMORA_TESTS_PNG_READER_H

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/frame.h"

// A PNG file's pixels, or an empty frame (0 x 0) if it cannot be read.
Frame read_png_frame(const std::string &path);

// The same from the bytes of a PNG file.
Frame read_png_frame_bytes(const std::string &bytes);

// A PNG file's codes as they are in it, 8 or 16 bits a channel (libpng's
// simplified reader above turns 16-bit files into 8-bit or linear ones): for
// tests that hold written pictures against expected codes.
struct PngCodes {
   int width = 0, height = 0, depth = 0;
   int channels = 3;       // 3 RGB, 4 RGBA
   std::vector<int> codes; // red, green and blue (and alpha) of each pixel, row by row
};

// Reads the bytes of an RGB or RGBA PNG file of 8 or 16 bits a channel.
// Returns false if they are not one.
bool read_png_codes(const std::string &bytes, PngCodes *out);

// A PNG file read a row at a time, for pictures too big to hold at once.
// Only an 8-bit RGB picture without interlacing is opened (width and height
// are 0 otherwise).
class PngRows {
 public:
   explicit PngRows(const std::string &path);
   ~PngRows();
   PngRows(const PngRows &) = delete;
   PngRows &operator=(const PngRows &) = delete;

   png_uint_32 width = 0, height = 0;

   // The next row's pixels; false when it cannot be read.
   bool read(std::vector<std::uint32_t> *row);

 private:
   std::FILE *file_ = nullptr;
   png_structp png_ = nullptr;
   png_infop info_ = nullptr;
   std::vector<unsigned char> bytes_;
};

#endif // VELMORA_TESTS_PNG_READER_H
