// PNG's row filters, for rows of 32-bit pixels written as 8-bit RGB (or of
// 16-bit channels written as 16-bit RGB, or of interleaved 8- or 16-bit
// values written as RGB or RGBA): each row of the file is a filter type byte
// and then its 3 x width bytes (6 x width, ...), each the pixel's byte less a
// prediction made from bytes already written.
//
// velmora's pictures are smooth light: a row differs little from the one
// above it, so Up (the byte above as the prediction) leaves mostly zeros and
// small runs, which deflate takes fast and well. The top row has nothing
// above it and gets Sub (the byte one pixel to the left) instead. Trying
// every filter on every row, as libpng does, costs more time than it saves
// bytes on such pictures. Level 0 (stored) filters nothing.
#ifndef VELMORA_PNG_FILTER_H
#define VELMORA_PNG_FILTER_H

#include <cstddef>
#include <cstdint>

namespace velmora {

// PNG's filter types that velmora writes (Average and Paeth are not used).
enum class PNG_FILTER : std::uint8_t { NONE = 0, SUB = 1, UP = 2 };

// The filter for the picture's row `row` (0 at the top) at compression
// level 0..9.
PNG_FILTER png_row_filter(int compression, std::int64_t row);

// The bytes of one filtered row: 1 + 3 x width at depth 8, 1 + 6 x width at
// depth 16; with 4 values a pixel (RGBA), 1 + 4 x width and 1 + 8 x width.
std::size_t png_filtered_row_bytes(std::size_t width, int depth = 8, int values = 3);

// Writes one row filtered: the filter type byte and then each pixel's red,
// green and blue less their prediction. Pixels hold red in bits 0-7, green
// in 8-15 and blue in 16-23; `above` is the row above (read only for UP).
// `out` takes png_filtered_row_bytes(width) bytes.
void filter_png_row(PNG_FILTER filter, const std::uint32_t *row, const std::uint32_t *above,
                    std::size_t width, std::uint8_t *out);

// The same for a row of 16-bit channels, red, green and blue of each pixel
// (3 x width values in the processor's byte order), or with `values` 4 red,
// green, blue and alpha: each value is written as two bytes, the high one
// first as PNG has it, each less the same byte of the prediction (the pixel
// to the left, 6 or 8 bytes before, or the one above). `out` takes
// png_filtered_row_bytes(width, 16, values) bytes.
void filter_png_row16(PNG_FILTER filter, const std::uint16_t *row, const std::uint16_t *above,
                      std::size_t width, std::uint8_t *out, int values = 3);

// The same for a row of 8-bit values, `values` (3 or 4) a pixel, as they
// are in the file. `out` takes png_filtered_row_bytes(width, 8, values) bytes.
void filter_png_row8(PNG_FILTER filter, const std::uint8_t *row, const std::uint8_t *above, std::size_t width,
                     std::uint8_t *out, int values);

} // namespace velmora

#endif // VELMORA_PNG_FILTER_H
