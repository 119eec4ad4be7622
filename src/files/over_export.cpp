// The bands are made by the band renderer's ring (band_renderer.h) with a
// maker of this file's: the picture's rows of a band are read into the
// band's slot, after the rows above it, which were read with the bands
// before and carried on; the reading goes band by band in order, whichever
// thread comes first; the blend of the band and its rows above then runs on
// that thread, beside the others.

#include "files/over_export.h"

#include "files/png_encoder.h"
#include "files/png_reader.h"
#include "gradient/band_renderer.h"

#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace velmora {

namespace {

const char *const BLEND_NAMES[] = {"add", "multiply", "screen"}; // by GRADIENT_BLEND_ADD, ...
const int BLENDS = 3;

} // namespace

bool blend_named(const std::string &name, int *blend)
{
   for (int b = 0; b < BLENDS; b++)
      if (strcasecmp(name.c_str(), BLEND_NAMES[b]) == 0) {
         *blend = b;
         return true;
      }
   return false;
}

const char *blend_name(int blend)
{
   return blend >= 0 && blend < BLENDS ? BLEND_NAMES[blend] : "?";
}

namespace {

BAND_SETTINGS over_band_settings(const EXPORT_SETTINGS &settings)
{
   BAND_SETTINGS bands;
   bands.width = settings.width;
   bands.height = settings.height;
   bands.band_rows = settings.band_rows;
   bands.threads = settings.threads;
   bands.depth = settings.depth;
   bands.values = over_result_values(settings);
   bands.rows_above = png_rows_above(settings.width, settings.height, settings.compression, settings.depth,
                                     bands.values);
   bands.make = [](const BAND &) {}; // a maker's shape: the real one comes with the picture
   return bands;
}

// A picture's pixel in bytes, as the reader gives it.
std::size_t picture_pixel_bytes(const PNG_READER &picture)
{
   return std::size_t(picture.channels()) * std::size_t(picture.depth() / 8);
}

// The picture's rows for each band in the ring, read in the bands' order.
class PICTURE_BANDS {
 public:
   PICTURE_BANDS(PNG_READER &reader, const BAND_RING_SHAPE &ring, int width)
      : reader_(reader), ring_(ring), row_bytes_(std::size_t(width) * picture_pixel_bytes(reader)),
        slot_bytes_(row_bytes_ * std::size_t(ring.band_rows + ring.rows_above)),
        slots_(words(slot_bytes_ * std::size_t(ring.slots))), carried_(words(row_bytes_ * std::size_t(ring.rows_above)))
   {
   }

   // Reads the band's rows after the rows above it and describes them as a
   // picture; false where the picture could not be read, then or before.
   bool read(const BAND &band, GRADIENT_PICTURE *picture)
   {
      const std::int64_t index = band.top / ring_.band_rows;
      std::uint8_t *const slot = bytes(slots_) + std::size_t(index % ring_.slots) * slot_bytes_;
      std::unique_lock<std::mutex> lock(mutex_);
      turn_.wait(lock, [&] { return next_ == index; });
      const bool read = reader_.problem().empty() && read_into(band, slot);
      next_++;
      turn_.notify_all();
      picture->values = slot;
      picture->width = int(row_bytes_ / picture_pixel_bytes(reader_));
      picture->height = band.rows_above + band.rows;
      picture->depth = reader_.depth();
      picture->channels = reader_.channels();
      picture->stride = picture->width * picture->channels;
      return read;
   }

 private:
   static std::size_t words(std::size_t bytes) { return (bytes + 1) / 2; }
   static std::uint8_t *bytes(std::vector<std::uint16_t> &v) { return reinterpret_cast<std::uint8_t *>(v.data()); }

   // The rows carried from the bands before, then the band's own; the last
   // of them are carried on.
   bool read_into(const BAND &band, std::uint8_t *slot)
   {
      const std::size_t above = std::size_t(band.rows_above) * row_bytes_;
      if (above > 0)
         std::memcpy(slot, bytes(carried_), above);
      const std::ptrdiff_t stride = std::ptrdiff_t(row_bytes_ / std::size_t(reader_.depth() / 8));
      if (!reader_.read_rows(slot + above, stride, band.rows).empty())
         return false;
      const std::size_t held = above + std::size_t(band.rows) * row_bytes_,
                        carry = std::min(held, std::size_t(ring_.rows_above) * row_bytes_);
      if (carry > 0)
         std::memcpy(bytes(carried_), slot + held - carry, carry);
      return true;
   }

   PNG_READER &reader_;
   const BAND_RING_SHAPE ring_;
   const std::size_t row_bytes_, slot_bytes_;
   std::vector<std::uint16_t> slots_, carried_; // bytes, aligned for 16-bit values

   std::mutex mutex_;
   std::condition_variable turn_;
   std::int64_t next_ = 0; // the band whose rows are read next
};

// The band and its rows above as the result's picture.
GRADIENT_PICTURE result_of(const BAND &band, const BAND_SETTINGS &bands)
{
   GRADIENT_PICTURE result;
   const std::size_t above = std::size_t(band.rows_above) * std::size_t(bands.width) * std::size_t(bands.values);
   result.values = bands.depth == 16 ? static_cast<void *>(const_cast<std::uint16_t *>(band.channels - above))
                                     : static_cast<void *>(const_cast<std::uint8_t *>(band.bytes - above));
   result.width = bands.width;
   result.height = band.rows_above + band.rows;
   result.stride = bands.width * bands.values;
   result.depth = bands.depth;
   result.channels = bands.values;
   return result;
}

} // namespace

int over_result_values(const EXPORT_SETTINGS &settings)
{
   const bool alpha = settings.picture && (settings.picture->channels() == 2 || settings.picture->channels() == 4);
   return settings.layer || alpha ? 4 : 3;
}

std::uint64_t over_export_memory(const EXPORT_SETTINGS &settings, std::uint64_t sources)
{
   if (settings.width < 1 || settings.height < 1)
      return 0;
   const BAND_SETTINGS bands = over_band_settings(settings);
   const BAND_RING_SHAPE ring = band_ring_shape(bands);
   const int threads = std::max(settings.threads, 1);
   const std::uint64_t blending = std::uint64_t(std::min<std::int64_t>(threads, ring.bands)) *
                                  over_call_memory(settings.width, sources, settings.options);
   std::uint64_t picture = 0;
   if (settings.picture)
      picture = std::uint64_t(settings.width) * picture_pixel_bytes(*settings.picture) *
                   (ring.slot_pixels / std::uint64_t(settings.width) * std::uint64_t(ring.slots) +
                    std::uint64_t(ring.rows_above)) +
                png_reader_memory(settings.width);
   return band_memory(bands, sources) + picture + blending +
          png_encoder_memory(settings.width, ring, threads, settings.depth, bands.values);
}

std::string export_over(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, BYTE_SINK &sink)
{
   PNG_READER *const reader = settings.picture;
   if (reader && (reader->width() != settings.width || reader->height() != settings.height))
      return "the picture is not of the output's size";
   BAND_SETTINGS bands = over_band_settings(settings);
   PNG_ENCODER png;
   std::string problem =
      png.start(sink, settings.width, settings.height, settings.compression, settings.depth, bands.values);
   if (!problem.empty())
      return problem;
   std::unique_ptr<PICTURE_BANDS> picture;
   if (reader)
      picture.reset(new PICTURE_BANDS(*reader, band_ring_shape(bands), settings.width));
   bands.make = [&](const BAND &band) {
      const GRADIENT_PICTURE result = result_of(band, bands);
      const int top = band.top - band.rows_above;
      GRADIENT_PICTURE under;
      if (picture && !picture->read(band, &under))
         return; // deliver() finds the reader's problem
      // The arguments are the command line's, checked: only memory fails.
      const int left = settings.left, plane_top = settings.top + top; // within INT_MAX: the bands checked it
      if ((picture ? render_gradient_over(&result, &under, left, plane_top, &list, &settings.options, settings.blend)
                   : render_gradient_layer(&result, left, plane_top, &list, &settings.options)) != 0)
         throw std::bad_alloc();
   };
   render_bands(list, bands, [&](const BAND &band) { png.encode_band(band); }, [&](const BAND &band) {
      problem = reader ? reader->problem() : "";
      if (problem.empty())
         problem = png.write_band(band);
      if (settings.progress)
         settings.progress(EXPORT_STEP::RENDERING_AND_WRITING, std::uint64_t(band.top) + band.rows,
                           std::uint64_t(settings.height));
      return problem.empty();
   });
   return problem.empty() ? png.finish() : problem;
}

} // namespace velmora
