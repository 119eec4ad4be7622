// A picture of the caller's as a PNG file, by velmora-render's encoder and
// its way of replacing files: the same bands and compression level as the
// program's PNG output (png_encoder.h), so a picture's file has its bytes,
// and the file written beside its target and renamed into place, nothing
// partial left (safe_file.h).
//
// Only the Python module links this (with zlib); the WebAssembly package
// saves its PNGs in the browser.

#include "bindings/bindings.h"

#include "common/job_threads.h"
#include "files/png_encoder.h"
#include "files/safe_file.h"
#include "gradient/band_renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace {

// velmora-render's compression level when none is given.
const int PNG_LEVEL = 6;

// The most threads that compress at once: beyond a few, the file's writing
// is the limit.
const int MOST_THREADS = 8;

bool picture_valid(const void *values, int width, int height, int channels, int depth)
{
   return values && width >= 1 && height >= 1 && (channels == 3 || channels == 4) && (depth == 8 || depth == 16) &&
          std::int64_t(width) * channels <= INT_MAX;
}

// The band and the rows above it, copied out of the picture's rows.
void copy_band(const velmora::BAND &band, const unsigned char *values, std::size_t row_bytes)
{
   const std::size_t first = std::size_t(band.top - band.rows_above);
   const std::size_t rows = std::size_t(band.rows_above + band.rows);
   const std::size_t above = std::size_t(band.rows_above) * row_bytes;
   unsigned char *to = band.bytes ? const_cast<std::uint8_t *>(band.bytes) - above
                                  : reinterpret_cast<unsigned char *>(const_cast<std::uint16_t *>(band.channels)) - above;
   std::memcpy(to, values + first * row_bytes, rows * row_bytes);
}

// The PNG file's bytes into the sink: "" or what went wrong.
std::string encode(velmora::BYTE_SINK &sink, const unsigned char *values, int width, int height, int channels,
                   int depth)
{
   velmora::PNG_ENCODER png;
   std::string problem = png.start(sink, width, height, PNG_LEVEL, depth, channels);
   if (!problem.empty())
      return problem;
   velmora::BAND_SETTINGS bands;
   bands.width = width;
   bands.height = height;
   bands.depth = depth;
   bands.values = channels;
   bands.threads = std::min(velmora::processor_count(), MOST_THREADS);
   bands.rows_above = png.rows_above();
   const std::size_t row_bytes = std::size_t(width) * std::size_t(channels) * std::size_t(depth / 8);
   bands.make = [&](const velmora::BAND &band) { copy_band(band, values, row_bytes); };
   GRADIENT_LIST nothing; // the bands are the picture's: no light
   init_gradient_list(&nothing);
   velmora::render_bands(nothing, bands, [&](const velmora::BAND &band) { png.encode_band(band); },
                         [&](const velmora::BAND &band) {
                            problem = png.write_band(band);
                            return problem.empty();
                         });
   free_gradient_list(&nothing);
   return problem.empty() ? png.finish() : problem;
}

void tell(const std::string &problem, char *text, std::size_t capacity)
{
   if (capacity == 0)
      return;
   const std::size_t n = std::min(problem.size(), capacity - 1);
   std::memcpy(text, problem.data(), n);
   text[n] = '\0';
}

} // namespace

int vb_save_png(const char *path, const void *values, int width, int height, int channels, int depth,
                char *problem, size_t capacity)
{
   tell("", problem, capacity);
   if (!path || !picture_valid(values, width, height, channels, depth))
      return VB_INVALID;
   try {
      velmora::SAFE_FILE file;
      std::string why = file.open(path);
      if (why.empty())
         why = encode(file.sink(), static_cast<const unsigned char *>(values), width, height, channels, depth);
      if (why.empty())
         why = file.commit();
      else
         file.abandon();
      if (why.empty())
         return VB_OK;
      tell(why, problem, capacity);
      return VB_NOT_WRITTEN;
   } catch (const std::bad_alloc &) {
      return VB_NO_MEMORY;
   }
}
