/*
 * Turns rows of pixels into PNG scanlines: a filter type byte, then each byte less its prediction,
 * modulo 256. A caller picks the filter from the compression level and row number, sizes the
 * output, then calls the writer that matches its pixel layout. Predictions come from the
 * unfiltered input, so the row above must be passed as it was before filtering. Nothing is kept
 * between calls.
 */
#include "files/png_filter.h"

namespace velmora {

namespace {

// Each byte of a less the same byte of b, modulo 256, four bytes at once:
// the top bits are set aside so that no byte borrows from the next.
inline std::uint32_t byte_differences(std::uint32_t a, std::uint32_t b)
{
   const std::uint32_t TOP = 0x80808080u;
   // With a = 5 and b = 7 the subtraction gives 0x8080807E, and the XOR with 0x80808080 leaves
   // 0x000000FE: 254 in the low byte, the others still 0.
   return ((a | TOP) - (b & ~TOP)) ^ ((a ^ ~b) & TOP);
}

// A 16-bit value less a prediction, as PNG's two bytes, each modulo 256 on
// its own (no borrow from the low byte into the high one).
inline void put_value_less(unsigned value, unsigned prediction, std::uint8_t *out)
{
   out[0] = std::uint8_t((value >> 8) - (prediction >> 8));
   // For 0x0100 less 0x0001 the bytes are 01 FF, where a plain 16-bit difference would give 00 FF.
   out[1] = std::uint8_t(value - prediction % 256);
}

inline void put_rgb(std::uint32_t pixel, std::uint8_t *out)
{
   out[0] = std::uint8_t(pixel);
   out[1] = std::uint8_t(pixel >> 8);
   out[2] = std::uint8_t(pixel >> 16);
}

} // namespace

PNG_FILTER png_row_filter(int compression, std::int64_t row)
{
   if (compression == 0)
      return PNG_FILTER::NONE;
   // The row counts from the picture's top, not a band's: UP reads the row above, which row 0
   // lacks.
   return row == 0 ? PNG_FILTER::SUB : PNG_FILTER::UP;
}

std::size_t png_filtered_row_bytes(std::size_t width, int depth, int values)
{
   return 1 + std::size_t(values) * std::size_t(depth / 8) * width;
}

void filter_png_row(PNG_FILTER filter, const std::uint32_t *row, const std::uint32_t *above,
                    std::size_t width, std::uint8_t *out)
{
   *out++ = std::uint8_t(filter);
   switch (filter) {
   case PNG_FILTER::NONE:
      for (std::size_t i = 0; i < width; i++)
         put_rgb(row[i], out + 3 * i);
      break;
   case PNG_FILTER::SUB:
      // The first pixel has no left neighbour, so it is written unchanged; an empty row must not
      // read it.
      if (width > 0)
         put_rgb(row[0], out);
      for (std::size_t i = 1; i < width; i++)
         put_rgb(byte_differences(row[i], row[i - 1]), out + 3 * i);
      break;
   case PNG_FILTER::UP:
      for (std::size_t i = 0; i < width; i++)
         put_rgb(byte_differences(row[i], above[i]), out + 3 * i);
      break;
   }
}

void filter_png_row16(PNG_FILTER filter, const std::uint16_t *row, const std::uint16_t *above,
                      std::size_t width, std::uint8_t *out, int pixel_values)
{
   *out++ = std::uint8_t(filter);
   const std::size_t step = std::size_t(pixel_values), values = step * width;
   switch (filter) {
   case PNG_FILTER::NONE:
      for (std::size_t i = 0; i < values; i++)
         put_value_less(row[i], 0, out + 2 * i);
      break;
   case PNG_FILTER::SUB:
      // The left neighbour is a whole pixel back: with 3 values a pixel, value 3 is predicted by
      // value 0.
      for (std::size_t i = 0; i < values; i++)
         put_value_less(row[i], i < step ? 0 : row[i - step], out + 2 * i);
      break;
   case PNG_FILTER::UP:
      for (std::size_t i = 0; i < values; i++)
         put_value_less(row[i], above[i], out + 2 * i);
      break;
   }
}

void filter_png_row8(PNG_FILTER filter, const std::uint8_t *row, const std::uint8_t *above, std::size_t width,
                     std::uint8_t *out, int pixel_values)
{
   *out++ = std::uint8_t(filter);
   const std::size_t step = std::size_t(pixel_values), bytes = step * width;
   switch (filter) {
   case PNG_FILTER::NONE:
      for (std::size_t i = 0; i < bytes; i++)
         out[i] = row[i];
      break;
   case PNG_FILTER::SUB:
      for (std::size_t i = 0; i < bytes; i++)
         out[i] = std::uint8_t(row[i] - (i < step ? 0 : row[i - step]));
      break;
   case PNG_FILTER::UP:
      // The subtraction is done in int and wraps when narrowed: 3 less 5 is stored as 254.
      for (std::size_t i = 0; i < bytes; i++)
         out[i] = std::uint8_t(row[i] - above[i]);
      break;
   }
}

} // namespace velmora
