// Exporting a gradient as an image file's bytes: PNG, BMP or TGA, in any
// BYTE_SINK (a SAFE_FILE's, standard output's). What velmora's programs share
// for saving pictures, so that they write the same bytes.
//
// PNG is rendered and compressed band by band on all threads (band_renderer.h,
// png_encoder.h) and written in order: memory grows with the width and the
// threads, never with the height, and each side may be up to PNG's own limit. BMP and TGA come from Allegro's encoders,
// which take a whole bitmap: the picture is rendered into one first, so those
// formats are capped (IMAGE_BITMAP_MAX_SIDE, IMAGE_BITMAP_MAX_PIXELS), and
// Allegro must be started (install_allegro(), any system driver).
#ifndef VELMORA_IMAGE_EXPORT_H
#define VELMORA_IMAGE_EXPORT_H

#include "files/byte_sink.h"
#include <velmora/gradient.h>

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

enum class IMAGE_FORMAT { PNG, BMP, TGA };

class PNG_READER;

// The format with this name or file extension ("png", "BMP", ...; any case).
// Returns false for any other name.
bool image_format_named(const std::string &name, IMAGE_FORMAT *format);

// The format's name in lower case: "png", "bmp" or "tga".
const char *image_format_name(IMAGE_FORMAT format);

// The largest BMP or TGA picture: each side, and all its pixels (the bitmap
// takes 4 bytes a pixel, 256 MiB at most).
const std::int64_t IMAGE_BITMAP_MAX_SIDE = 16384;
const std::int64_t IMAGE_BITMAP_MAX_PIXELS = std::int64_t(64) << 20;

// Whether a width x height picture can be written in the format: PNG 1 ..
// 2^31 - 1 a side, BMP and TGA within the caps above.
bool image_size_allowed(IMAGE_FORMAT format, std::int64_t width, std::int64_t height);

// What the export is doing, for a progress display.
enum class EXPORT_STEP {
   RENDERING,            // BMP, TGA: the bitmap is being rendered
   WRITING,              // BMP, TGA: the bitmap is being encoded and written
   RENDERING_AND_WRITING // PNG: both at once, band by band
};

struct EXPORT_SETTINGS {
   IMAGE_FORMAT format = IMAGE_FORMAT::PNG;
   int width = 0, height = 0; // the plane's columns left .. left + width - 1, rows top .. top + height - 1
   int left = 0, top = 0;     // left + width and top + height at most INT_MAX
   int compression = 6;       // PNG: 0 stores, 1 fastest .. 9 smallest (png_encoder.h)
   int threads = 1;           // rendering (and PNG compressing) threads, the calling one included
   int band_rows = 0;         // rows a band (band_renderer.h); 0 picks a size
   GRADIENT_OPTIONS options = {}; // the arithmetic (classic by default), as gradient.h has it
   int depth = 8;             // 16: 16-bit channels of the fine arithmetic (PNG only)
   // PNG only (over_export.h): the light laid over this picture, opened and
   // none of its rows read, of the width and height above, by `blend`
   // (GRADIENT_BLEND_ADD, ...); or with layer, the light as a transparent
   // layer. The file is then RGB, or RGBA where the picture has alpha and
   // for a layer.
   PNG_READER *picture = nullptr;
   int blend = GRADIENT_BLEND_ADD;
   bool layer = false;
   // Called now and then on the calling thread: `done` of `total` units of the
   // step are finished. May be empty.
   std::function<void(EXPORT_STEP step, std::uint64_t done, std::uint64_t total)> progress;
};

// What export_image() takes at most for a list of `sources` sources, in
// bytes: the band renderer's memory (band_memory(), 6 bytes a pixel with
// depth 16), and the encoder's: for PNG, png_encoder_memory() (6 bytes a
// pixel in a filtered row with depth 16); for BMP and TGA, the whole bitmap, 4 bytes a
// pixel, and ENCODER_BYTES; over a picture or as a layer,
// over_export_memory(). The list itself is the caller's.
const std::uint64_t ENCODER_BYTES = std::uint64_t(1) << 20;
std::uint64_t export_memory(const EXPORT_SETTINGS &settings, std::uint64_t sources);

// The most threads, from settings.threads down to 1, on which export_image()
// takes at most `budget` bytes for `sources` sources (export_memory()); 0 when
// even one thread takes more. The bytes written are the same on any count.
int threads_that_fit(const EXPORT_SETTINGS &settings, std::uint64_t sources, std::uint64_t budget);

// Renders the list and writes the encoded image to the sink. Returns "" or
// what went wrong: the sink's first error ("No space left on device"), or
// "not enough memory", or the encoder's complaint. Flushing or committing the
// sink is the caller's part. The size must be allowed (image_size_allowed()),
// and with depth 16, the format PNG and the width at most
// BAND_16_BIT_MAX_WIDTH.
std::string export_image(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                         BYTE_SINK &sink);

// Renders the list and writes the image to the file at path, replacing it
// safely (safe_file.h). Returns "" or what went wrong, and then the file that
// was there is left as it was and nothing else is left behind.
std::string export_image_file(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings,
                              const std::string &path);

} // namespace velmora

#endif // VELMORA_IMAGE_EXPORT_H
