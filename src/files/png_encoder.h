// A PNG encoder that takes the picture band by band (band_renderer.h), from
// the top, compresses the bands on whatever threads render them and hands
// the file's bytes to a BYTE_SINK in order. It holds the bands in flight and
// their compressed bytes, never the picture, so its memory grows with the
// width and the threads and not at all with the height.
//
// The file is 8-bit RGB (16-bit with depth 16; RGBA with 4 values a pixel),
// marked sRGB, not interlaced: the signature, IHDR,
// sRGB, one IDAT chunk a band (more for a band beyond PNG_CHUNK_BYTES), IEND.
// Rows are filtered as png_filter.h says; the image data is one zlib stream
// whose pieces, a band each, are compressed apart (deflate_pieces.h). The
// bytes depend on the pixels, the level and the band size, never on the
// threads or on which thread did what.
//
// Rows are 32-bit pixels with red in bits 0-7, green in 8-15 and blue in
// 16-23 (the top byte is ignored): render_gradient_canvas() writes them with
// red_shift 0, green_shift 8, blue_shift 16. With depth 16 the bands are
// 16-bit channels instead (BAND::channels), red, green and blue of each pixel
// in the processor's byte order, as render_gradient_canvas16() writes them
// with pixel_step 3; the file has them big-endian, as PNG does. Bands that
// BAND_SETTINGS::make made are interleaved values, 3 or 4 a pixel, as
// GRADIENT_PICTURE has them: BAND::bytes at depth 8, BAND::channels at 16.
#ifndef VELMORA_PNG_ENCODER_H
#define VELMORA_PNG_ENCODER_H

#include "gradient/band_renderer.h"
#include "files/byte_sink.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// The largest width and height of a PNG file: 2^31 - 1.
const std::int64_t PNG_MAX_SIDE = 0x7fffffff;

// The most data an IDAT chunk gets.
const std::size_t PNG_CHUNK_BYTES = std::size_t(1) << 30;

// The channel shifts of the rows the encoder takes.
const int PNG_ROW_RED_SHIFT = 0, PNG_ROW_GREEN_SHIFT = 8, PNG_ROW_BLUE_SHIFT = 16;

// How many rows above a band the encoder reads for a width x height picture
// at a compression level and depth (PNG_ENCODER::rows_above() once started).
int png_rows_above(std::int64_t width, std::int64_t height, int compression, int depth = 8, int values = 3);

// What the encoder holds at most, in bytes, for a picture `width` wide (of
// `depth` bits a channel) cut
// as `ring` says, compressed on `threads` threads: each thread's filtered
// band with the rows above it, a second try's bytes and zlib's state
// (PNG_ZLIB_BYTES), and the compressed bytes of every band held. The
// compressed bytes are counted as large as the filtered ones (stored, or
// nothing to gain), so the figure holds for any picture.
const std::uint64_t PNG_ZLIB_BYTES = std::uint64_t(1) << 20;
std::uint64_t png_encoder_memory(std::int64_t width, const BAND_RING_SHAPE &ring, int threads,
                                 int depth = 8, int values = 3);

class PNG_ENCODER {
 public:
   PNG_ENCODER();
   ~PNG_ENCODER();
   PNG_ENCODER(const PNG_ENCODER &) = delete;
   PNG_ENCODER &operator=(const PNG_ENCODER &) = delete;

   // Writes the file's header for a width x height picture (each 1 ..
   // PNG_MAX_SIDE) at compression level 0..9: 0 stores, 1 is fastest, 9
   // smallest, 6 the usual; of 8 or 16 bits a channel (bands of pixels or of
   // channels), 3 values a pixel (RGB) or 4 (RGBA: bands of interleaved
   // values). Returns "" or what went wrong (call it once).
   std::string start(BYTE_SINK &sink, std::int64_t width, std::int64_t height, int compression,
                     int depth = 8, int values = 3);

   // How many rows above a band encode_band() reads (BAND_SETTINGS::rows_above):
   // the last rows of the band before, whose filtered bytes are the band's
   // dictionary. After start().
   int rows_above() const;

   // Filters and compresses a band, with rows_above() rows above it in its
   // memory (fewer at the top of the picture). Safe on several threads at
   // once, for different bands, in any order; never throws: a failure comes
   // back from write_band().
   void encode_band(const BAND &band);

   // Writes an encoded band's bytes: the bands one after another from the
   // top. Returns "" or what went wrong; after a failure nothing more is
   // written.
   std::string write_band(const BAND &band);

   // Writes the end of the file once every band is in. Returns "" or what
   // went wrong. The sink may still buffer bytes: flushing it is the caller's
   // part.
   std::string finish();

   struct STATE; // inside png_encoder.cpp

 private:
   std::string fail(const std::string &problem);

   std::unique_ptr<STATE> state_;
};

} // namespace velmora

#endif // VELMORA_PNG_ENCODER_H
