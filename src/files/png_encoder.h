// A PNG encoder that takes the picture a row at a time, from the top, and
// hands the file's bytes to a BYTE_SINK as it goes (libpng underneath). It
// holds no more of the picture than libpng's own few row buffers, so its
// memory grows with the width and not at all with the height.
//
// Rows are 32-bit pixels with red in bits 0-7, green in 8-15 and blue in
// 16-23 (the top byte is ignored): render_gradient_canvas() writes them with
// red_shift 0, green_shift 8, blue_shift 16. The file is 8-bit RGB, marked
// sRGB, not interlaced. With depth 16, rows are 16-bit values instead, red,
// green and blue for each pixel in the processor's byte order (as
// render_gradient_canvas16() writes them with pixel_step 3), and the file is
// 16-bit RGB.
#ifndef VELMORA_PNG_ENCODER_H
#define VELMORA_PNG_ENCODER_H

#include "files/byte_sink.h"

#include <cstdint>
#include <string>

namespace velmora {

// The largest width and height of a PNG file: 2^31 - 1.
const std::int64_t PNG_MAX_SIDE = 0x7fffffff;

// The channel shifts of the rows the encoder takes.
const int PNG_ROW_RED_SHIFT = 0, PNG_ROW_GREEN_SHIFT = 8, PNG_ROW_BLUE_SHIFT = 16;

class PNG_ENCODER {
 public:
   PNG_ENCODER() = default;
   ~PNG_ENCODER(); // releases libpng's memory, finished or not
   PNG_ENCODER(const PNG_ENCODER &) = delete;
   PNG_ENCODER &operator=(const PNG_ENCODER &) = delete;

   // Writes the file's header for a width x height picture (each 1 ..
   // PNG_MAX_SIDE) with zlib compression level 0..9 (6 is zlib's default),
   // of 8 or 16 bits a channel. Returns "" or what went wrong (call it once).
   std::string start(BYTE_SINK &sink, std::int64_t width, std::int64_t height, int compression,
                     int depth = 8);

   // Encodes the next row of `width` pixels. Returns "" or what went wrong;
   // after a failure nothing more is written.
   std::string write_row(const std::uint32_t *pixels);

   // The same for depth 16: `width` pixels of three 16-bit values each.
   std::string write_row16(const std::uint16_t *channels);

   // Writes the end of the file once every row is in. Returns "" or what went
   // wrong. The sink may still buffer bytes: flushing it is the caller's part.
   std::string finish();

   struct LIBPNG; // libpng's state, inside png_encoder.cpp

 private:
   std::string problem(const char *fallback) const;
   std::string write_any_row(const void *row); // a row as the header says

   LIBPNG *png_ = nullptr;
   BYTE_SINK *sink_ = nullptr;
};

} // namespace velmora

#endif // VELMORA_PNG_ENCODER_H
