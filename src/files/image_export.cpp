/*
 * Turns a gradient list into PNG, BMP or TGA bytes. export_image() checks size, depth and format
 * before any rendering; PNG bands are then encoded and written as they come, while BMP and TGA are
 * gathered in one whole bitmap first. Settings with a picture or layer go to export_over()
 * instead. Problems travel as text, empty meaning success, and export_image_file() commits its
 * file only on an empty one. The memory estimate follows the same three routes, so a change to one
 * of them belongs in export_memory() too.
 */
#include "files/image_export.h"

#include "files/allegro_encoders.h"
#include "files/over_export.h"
#include "gradient/band_renderer.h"
#include "files/png_encoder.h"
#include "files/safe_file.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <strings.h>

namespace velmora {

namespace {

const char *const NOT_ENOUGH_MEMORY = "not enough memory";

const struct {
   const char *name;
   IMAGE_FORMAT format;
} FORMAT_NAMES[] = {
   {"png", IMAGE_FORMAT::PNG},
   {"bmp", IMAGE_FORMAT::BMP},
   {"tga", IMAGE_FORMAT::TGA},
};

void report(const EXPORT_SETTINGS &settings, EXPORT_STEP step, std::uint64_t done,
            std::uint64_t total)
{
   if (settings.progress)
      settings.progress(step, done, total);
}

// The bands of the picture, its channels where the encoder takes them.
BAND_SETTINGS band_settings(const EXPORT_SETTINGS &settings, int red_shift, int green_shift,
                            int blue_shift)
{
   BAND_SETTINGS bands;
   bands.width = settings.width;
   bands.height = settings.height;
   bands.left = settings.left;
   bands.top = settings.top;
   bands.band_rows = settings.band_rows;
   bands.threads = settings.threads;
   bands.red_shift = red_shift;
   bands.green_shift = green_shift;
   bands.blue_shift = blue_shift;
   bands.options = settings.options;
   bands.depth = settings.depth;
   return bands;
}

std::string export_png(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                       BYTE_SINK &sink)
{
   PNG_ENCODER png;
   std::string problem =
      png.start(sink, settings.width, settings.height, settings.compression, settings.depth);
   if (!problem.empty())
      return problem;
   BAND_SETTINGS bands =
      band_settings(settings, PNG_ROW_RED_SHIFT, PNG_ROW_GREEN_SHIFT, PNG_ROW_BLUE_SHIFT);
   // Asked for after start(), which has been given the size, compression and depth;
   // export_memory() derives its own figure from the same four values.
   bands.rows_above = png.rows_above();
   const auto encode = [&](const BAND &band) { png.encode_band(band); };
   // A failed write_band() leaves its text in `problem` and hands false back to render_bands();
   // finish() is then skipped.
   render_bands(list, bands, encode, [&](const BAND &band) {
      problem = png.write_band(band);
      report(settings, EXPORT_STEP::RENDERING_AND_WRITING, std::uint64_t(band.top) + band.rows,
             std::uint64_t(settings.height));
      return problem.empty();
   });
   return problem.empty() ? png.finish() : problem;
}

// Counts what goes through to the sink, for the progress of the writing.
class COUNTING_SINK final : public BYTE_SINK {
 public:
   // Keeps references to the sink and the settings, so both must outlive it. The expected size
   // serves only as the total in progress reports.
   COUNTING_SINK(BYTE_SINK &sink, const EXPORT_SETTINGS &settings, std::uint64_t expected)
      : sink_(sink), settings_(settings), expected_(expected) {}

   bool write(const void *bytes, std::size_t count) override
   {
      count_ += count;
      // Reports come at least 1 MiB apart: with writes of 300 KiB the first is made at the fourth,
      // at 1,200 KiB, and the next distance counts from there. A last stretch under 1 MiB goes
      // unreported.
      if (count_ - reported_ >= (std::uint64_t(1) << 20)) {
         reported_ = count_;
         report(settings_, EXPORT_STEP::WRITING, count_, expected_);
      }
      return sink_.write(bytes, count);
   }
   int error() const override { return sink_.error(); }

 private:
   BYTE_SINK &sink_;
   const EXPORT_SETTINGS &settings_;
   std::uint64_t expected_, count_ = 0, reported_ = 0;
};

// What Allegro writes for a 32-bit bitmap: a header, then 24-bit pixels in
// rows padded to 4 bytes (BMP) or 32-bit pixels (TGA).
std::uint64_t allegro_file_size(const EXPORT_SETTINGS &settings)
{
   const std::uint64_t pixels = std::uint64_t(settings.width) * std::uint64_t(settings.height);
   // Adding 3 before dividing by 4 rounds a row up: 5 pixels are 15 bytes, (15 + 3) / 4 * 4 = 16,
   // so a 5 by 2 picture gives 54 + 32 = 86.
   if (settings.format == IMAGE_FORMAT::BMP)
      return 54 + std::uint64_t(settings.height) * ((std::uint64_t(settings.width) * 3 + 3) / 4 * 4);
   return 18 + pixels * 4;
}

std::string export_bitmap(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                          BYTE_SINK &sink)
{
   BITMAP *bitmap = create_bitmap_ex(32, settings.width, settings.height);
   if (!bitmap)
      return NOT_ENOUGH_MEMORY;
   // The shifts are the ones Allegro uses for 32-bit pixels, which is what lets whole rows be
   // copied below without converting them.
   const BAND_SETTINGS bands = band_settings(settings, _rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32);
   const std::size_t row_bytes = std::size_t(settings.width) * 4;
   std::string problem;
   try {
      render_bands(list, bands, [&](const BAND &band) {
         // band.top is the band's place in the picture, while its own rows count from 0 and lie
         // exactly `width` pixels apart.
         for (int row = 0; row < band.rows; row++)
            std::memcpy(bitmap->line[band.top + row],
                        band.pixels + std::size_t(row) * std::size_t(settings.width), row_bytes);
         report(settings, EXPORT_STEP::RENDERING, std::uint64_t(band.top) + band.rows,
                std::uint64_t(settings.height));
         return true;
      });
      COUNTING_SINK counted(sink, settings, allegro_file_size(settings));
      problem = settings.format == IMAGE_FORMAT::BMP ? write_bmp(bitmap, counted)
                                                     : write_tga(bitmap, counted);
   } catch (...) {
      // The bitmap is a plain pointer with no owner, so it has to be destroyed here as well as on
      // the normal way out. The exception goes on to export_image(), which turns std::bad_alloc
      // into a message.
      destroy_bitmap(bitmap);
      throw;
   }
   destroy_bitmap(bitmap);
   return problem;
}

} // namespace

bool image_format_named(const std::string &name, IMAGE_FORMAT *format)
{
   // Case is ignored, so "PNG" matches "png". When no name matches, *format keeps its value.
   for (const auto &f : FORMAT_NAMES)
      if (strcasecmp(name.c_str(), f.name) == 0) {
         *format = f.format;
         return true;
      }
   return false;
}

const char *image_format_name(IMAGE_FORMAT format)
{
   for (const auto &f : FORMAT_NAMES)
      if (f.format == format)
         return f.name;
   return "?";
}

bool image_size_allowed(IMAGE_FORMAT format, std::int64_t width, std::int64_t height)
{
   if (width < 1 || height < 1)
      return false;
   if (format == IMAGE_FORMAT::PNG)
      return width <= PNG_MAX_SIDE && height <= PNG_MAX_SIDE;
   // The product is taken only after both sides have passed their limit, so it is never formed
   // from arbitrarily large values.
   return width <= IMAGE_BITMAP_MAX_SIDE && height <= IMAGE_BITMAP_MAX_SIDE &&
          width * height <= IMAGE_BITMAP_MAX_PIXELS;
}

std::uint64_t export_memory(const EXPORT_SETTINGS &settings, std::uint64_t sources)
{
   if (settings.picture || settings.layer)
      return over_export_memory(settings, sources);
   BAND_SETTINGS bands = band_settings(settings, 16, 8, 0);
   // Apart from the bands, these formats need the whole bitmap at 4 bytes a pixel. Negative sides
   // count as 0, since a cast to unsigned would make them enormous.
   if (settings.format != IMAGE_FORMAT::PNG)
      return band_memory(bands, sources) +
             std::uint64_t(std::max(settings.width, 0)) * std::uint64_t(std::max(settings.height, 0)) * 4 +
             ENCODER_BYTES;
   if (settings.width < 1 || settings.height < 1)
      return 0;
   // Must be set before band_memory() and band_ring_shape() are called, as both work from `bands`.
   bands.rows_above = png_rows_above(settings.width, settings.height, settings.compression, settings.depth);
   return band_memory(bands, sources) + png_encoder_memory(settings.width, band_ring_shape(bands),
                                                           std::max(settings.threads, 1), settings.depth);
}

int threads_that_fit(const EXPORT_SETTINGS &settings, std::uint64_t sources, std::uint64_t budget)
{
   EXPORT_SETTINGS fewer = settings;
   // Tries the requested number first, then one fewer each time. If 8 are asked for and the
   // estimates for 8 down to 4 exceed the budget, 3 is returned when it fits; 0 means that even
   // one thread is too much.
   for (fewer.threads = std::max(settings.threads, 1); fewer.threads > 0; fewer.threads--)
      if (export_memory(fewer, sources) <= budget)
         break;
   return fewer.threads;
}

std::string export_image(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                         BYTE_SINK &sink)
{
   if (!image_size_allowed(settings.format, settings.width, settings.height))
      return "the picture's size is beyond what the format allows";
   if (settings.depth == 16 && (settings.format != IMAGE_FORMAT::PNG || settings.width > BAND_16_BIT_MAX_WIDTH))
      return "16-bit channels are for PNG files at most " + std::to_string(BAND_16_BIT_MAX_WIDTH) +
             " pixels wide";
   if ((settings.picture || settings.layer) && settings.format != IMAGE_FORMAT::PNG)
      return "light over a picture, or as a layer, is written as PNG only";
   // Exceptions of these two kinds end here and become text, so callers see them like any other
   // problem.
   try {
      if (settings.picture || settings.layer)
         return export_over(list, settings, sink);
      return settings.format == IMAGE_FORMAT::PNG ? export_png(list, settings, sink)
                                                  : export_bitmap(list, settings, sink);
   } catch (const std::bad_alloc &) {
      return NOT_ENOUGH_MEMORY;
   } catch (const std::invalid_argument &e) {
      return e.what(); // options that do not fit the depth (band_renderer.h)
   }
}

std::string export_image_file(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                              const std::string &path)
{
   SAFE_FILE file;
   std::string problem = file.open(path);
   if (problem.empty())
      problem = export_image(list, settings, file.sink());
   if (problem.empty())
      return file.commit();
   // Reached only when opening or exporting failed; the text returned is that first problem. A
   // failure in commit() is returned directly above.
   file.abandon();
   return problem;
}

} // namespace velmora
