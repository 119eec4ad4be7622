/*
 * Writes test PNGs of a chosen kind and works out separately what a reader should expand them to.
 * write_test_png() sets the header, takes each row's samples from the caller or from
 * png_test_sample(), packs them to the file's bit layout and hands them to libpng.
 * expanded_test_png() goes through the same samples and the same palette formula without touching
 * a file, so a change to either pattern changes the picture and its expected values together.
 */
#include "support/png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

namespace {

const unsigned TRANSPARENT[3] = {1, 2, 3}; // grey uses the first

unsigned max_sample(int bit_depth)
{
   return (1u << bit_depth) - 1;
}

// Palette entry i's red, green, blue and alpha.
unsigned palette_value(int i, int c, bool with_alpha)
{
   // Negative values wrap as unsigned, and 256 divides 2^32, so the result is a true modulo: entry
   // 24 has green 255 - 264 = -9, which gives 247. The largest alpha below 255 is 6 * 40 = 240, so
   // it needs no modulo.
   switch (c) {
   case 0: return unsigned(i * 37) % 256;
   case 1: return unsigned(255 - i * 11) % 256;
   case 2: return unsigned(i * 5) % 256;
   default: return with_alpha && i < PNG_TEST_PALETTE_ALPHAS ? unsigned(i * 40) : 255;
   }
}

struct Written {
   std::FILE *file;
   png_structp png;
   png_infop info;
};

void set_header(const Written &w, const PngKind &kind, int width, int height, int compression)
{
   png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), kind.bit_depth, kind.color_type,
                kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                PNG_FILTER_TYPE_DEFAULT);
   png_set_compression_level(w.png, compression);
   if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_color palette[256];
      png_byte alpha[PNG_TEST_PALETTE_ALPHAS];
      const int entries = 1 << kind.bit_depth;
      for (int i = 0; i < entries; i++)
         palette[i] = {png_byte(palette_value(i, 0, false)), png_byte(palette_value(i, 1, false)),
                       png_byte(palette_value(i, 2, false))};
      png_set_PLTE(w.png, w.info, palette, entries);
      for (int i = 0; i < PNG_TEST_PALETTE_ALPHAS; i++)
         alpha[i] = png_byte(palette_value(i, 3, true));
      // A tRNS chunk may not have more entries than the palette: at 1 bit there are 2 colours, so
      // only 2 of the 7 alphas are written.
      if (kind.palette_alpha)
         png_set_tRNS(w.png, w.info, alpha, std::min(PNG_TEST_PALETTE_ALPHAS, entries), nullptr);
   }
   if (kind.transparent_colour) {
      png_color_16 colour = {};
      colour.gray = png_uint_16(TRANSPARENT[0]);
      colour.red = png_uint_16(TRANSPARENT[0]);
      colour.green = png_uint_16(TRANSPARENT[1]);
      colour.blue = png_uint_16(TRANSPARENT[2]);
      png_set_tRNS(w.png, w.info, nullptr, 0, &colour);
   }
}

// A row of samples as the file packs them.
void pack_row(const PngKind &kind, const std::vector<unsigned> &samples, std::vector<png_byte> *bytes)
{
   // Samples below 16 bits are ORed in, so what the previous row left in the buffer must be
   // cleared first.
   std::fill(bytes->begin(), bytes->end(), 0);
   const int bits = kind.bit_depth;
   for (std::size_t i = 0; i < samples.size(); i++) {
      if (bits == 16) {
         (*bytes)[2 * i] = png_byte(samples[i] >> 8);
         (*bytes)[2 * i + 1] = png_byte(samples[i]);
      } else {
         // The leftmost sample takes the highest bits. At 2 bits, sample 5 starts at bit 10, so it
         // goes into byte 1, shifted left by 8 - 2 - 2 = 4. A sample above the depth's maximum
         // would spill into its neighbours.
         const std::size_t bit = i * std::size_t(bits);
         (*bytes)[bit / 8] |= png_byte(samples[i] << (8 - bits - int(bit % 8)));
      }
   }
}

// The libpng calls, with nothing but plain data between setjmp() and them.
bool write_rows(Written &w, png_bytepp rows)
{
   // This takes over from the jump target in write_test_png(), so an error stops here and the
   // caller's vectors are still destroyed in the normal way.
   if (setjmp(png_jmpbuf(w.png)))
      return false;
   png_init_io(w.png, w.file);
   png_write_info(w.png, w.info);
   png_write_image(w.png, rows);
   png_write_end(w.png, nullptr);
   return true;
}

bool write_rows_one_by_one(Written &w, int height, const std::function<void(int, png_bytep)> &row,
                           png_bytep buffer)
{
   if (setjmp(png_jmpbuf(w.png)))
      return false;
   png_init_io(w.png, w.file);
   png_write_info(w.png, w.info);
   for (int y = 0; y < height; y++) {
      row(y, buffer); // makes no C++ object that outlives it
      png_write_row(w.png, buffer);
   }
   png_write_end(w.png, nullptr);
   return true;
}

} // namespace

int png_samples(const PngKind &kind)
{
   switch (kind.color_type) {
   case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
   case PNG_COLOR_TYPE_RGB: return 3;
   case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
   default: return 1;
   }
}

// Every fifth diagonal gets the transparent colour if the kind has one; elsewhere the modulo keeps
// the pattern within the depth. At 4 bits, sample 0 of pixel (3, 1) is (21 + 13) % 16 = 2. At 16
// bits the factor 4099 spreads neighbouring values: pixel (1, 1) gives 20 * 4099 % 65536 = 16444.
unsigned png_test_sample(const PngKind &kind, int x, int y, int sample)
{
   const unsigned top = max_sample(kind.bit_depth);
   if (kind.transparent_colour && (x + y) % 5 == 0)
      return TRANSPARENT[kind.color_type == PNG_COLOR_TYPE_GRAY ? 0 : sample];
   const unsigned spread = kind.bit_depth == 16 ? 4099u : 1u;
   return (unsigned(x * 7 + y * 13 + sample * 29) * spread + unsigned(sample * 977)) % (top + 1);
}

bool write_test_png(const std::string &path, const PngKind &kind, int width, int height,
                    const std::function<void(int y, std::vector<unsigned> *samples)> &row, int compression)
{
   Written w = {std::fopen(path.c_str(), "wb"), nullptr, nullptr};
   if (!w.file)
      return false;
   w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   w.info = w.png ? png_create_info_struct(w.png) : nullptr;
   bool written = false;
   if (w.info && !setjmp(png_jmpbuf(w.png))) {
      // Runs before any vector below exists, so a libpng error that jumps out of it skips no
      // destructor.
      set_header(w, kind, width, height, compression);
      const int samples = png_samples(kind);
      // Rounded up to whole bytes: 5 grey pixels of 2 bits are 10 bits, which take 2 bytes.
      const std::size_t row_bytes = (std::size_t(width) * std::size_t(samples * kind.bit_depth) + 7) / 8;
      std::vector<unsigned> values(std::size_t(width) * std::size_t(samples));
      const auto fill = [&](int y, std::vector<png_byte> *bytes) {
         // row() must leave the vector at width * samples values, since pack_row() goes by its
         // size and the byte buffer is sized for just that many.
         if (row)
            row(y, &values);
         else
            for (int x = 0; x < width; x++)
               for (int s = 0; s < samples; s++)
                  values[std::size_t(x * samples + s)] = png_test_sample(kind, x, y, s);
         pack_row(kind, values, bytes);
      };
      // Adam7 goes over the picture in several passes, so png_write_image() needs all the rows at
      // once. Without interlacing one row buffer is enough, however high the picture.
      if (kind.interlaced) {
         std::vector<std::vector<png_byte>> image(static_cast<std::size_t>(height), std::vector<png_byte>(row_bytes));
         std::vector<png_bytep> rows;
         for (int y = 0; y < height; y++) {
            fill(y, &image[std::size_t(y)]);
            rows.push_back(image[std::size_t(y)].data());
         }
         written = write_rows(w, rows.data());
      } else {
         std::vector<png_byte> bytes(row_bytes);
         // The lambda ignores its pointer because bytes is the same buffer; pack_row() never
         // resizes it, so the pointer stays good.
         written = write_rows_one_by_one(w, height, [&](int y, png_bytep) { fill(y, &bytes); }, bytes.data());
      }
   }
   png_destroy_write_struct(&w.png, &w.info);
   // fclose() comes first in the condition so that the file is closed even after a failure, and
   // its result also catches data that could not be flushed.
   return std::fclose(w.file) == 0 && written;
}

ExpandedPng expanded_test_png(const PngKind &kind, int width, int height)
{
   ExpandedPng out;
   const bool palette = kind.color_type == PNG_COLOR_TYPE_PALETTE, alpha_kept = png_samples(kind) % 2 == 0 && !palette;
   const bool alpha_added = kind.transparent_colour || kind.palette_alpha;
   const int colours = palette || kind.color_type == PNG_COLOR_TYPE_RGB || kind.color_type == PNG_COLOR_TYPE_RGB_ALPHA ? 3 : 1;
   out.channels = colours + (alpha_kept || alpha_added ? 1 : 0);
   out.depth = kind.bit_depth == 16 ? 16 : 8;
   const unsigned top = out.depth == 16 ? 65535 : 255;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
         std::vector<unsigned> s;
         for (int k = 0; k < png_samples(kind); k++)
            s.push_back(png_test_sample(kind, x, y, k));
         // The single sample is a palette index, and its colours are 8 bits whatever the index's
         // depth, so no scaling applies.
         if (palette) {
            for (int c = 0; c < 4; c++)
               if (c < 3 || alpha_added)
                  out.values.push_back(palette_value(int(s[0]), c, kind.palette_alpha));
            continue;
         }
         // Grey of fewer than 8 bits is scaled to 8: v * 255 / (2^bits - 1).
         for (int c = 0; c < colours; c++)
            out.values.push_back(kind.bit_depth < 8 ? s[std::size_t(c)] * 255 / max_sample(kind.bit_depth)
                                                    : s[std::size_t(c)]);
         if (alpha_kept)
            out.values.push_back(s.back());
         else if (alpha_added) {
            // Judged by the unscaled samples, not by position, as the pattern can hit the colour
            // by itself: in 1-bit grey, pixel (1, 0) is 7 % 2 = 1, though it is on no transparent
            // diagonal.
            bool transparent = true;
            for (int c = 0; c < colours; c++)
               transparent = transparent && s[std::size_t(c)] == TRANSPARENT[c];
            out.values.push_back(transparent ? 0 : top);
         }
      }
   return out;
}
