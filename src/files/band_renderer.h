// Rendering a picture as horizontal bands, on several threads at once, and
// handing the bands over in order from the top: the picture is never whole in
// memory, only a few bands of it are, so a picture of any height takes the
// same memory.
//
// Each band is one canvas call on its own rows of the plane (the fine
// arithmetic's dither follows the plane too), so the pixels are the same
// whatever the band size and the number of threads.
#ifndef VELMORA_BAND_RENDERER_H
#define VELMORA_BAND_RENDERER_H

#include <velmora/gradient.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

// How to cut and render the picture. The plane's columns 0 .. width - 1 and
// rows 0 .. height - 1 are rendered.
struct BAND_SETTINGS {
   int width = 0, height = 0; // the picture, 1 .. INT_MAX each
   int band_rows = 0;         // rows a band; 0 picks about 1 MiB of pixels a band
   int threads = 1;           // rendering threads, the calling one included
   int red_shift = 16, green_shift = 8, blue_shift = 0; // as in GRADIENT_CANVAS
   std::uint32_t fill_bits = 0;
   GRADIENT_OPTIONS options = {}; // the arithmetic; classic by default
   int depth = 8;                 // 16: bands of 16-bit channels (the fine arithmetic),
                                  // width at most BAND_16_BIT_MAX_WIDTH
};

// The widest picture of 16-bit channels: a row's values must fit an int.
const int BAND_16_BIT_MAX_WIDTH = 0x7fffffff / 3;

// One band: rows top .. top + rows - 1 of the picture, `width` pixels each,
// the first at pixels, the next row `width` pixels further on; or with depth
// 16, at channels, red, green and blue of each pixel, `3 * width` values a row.
struct BAND {
   int top, rows;
   const std::uint32_t *pixels;
   const std::uint16_t *channels;
};

// The band size band_rows = 0 stands for: rows of about 1 MiB of pixels, at
// least 1 and at most the height.
int default_band_rows(int width, int height);

// Renders the list band by band and calls deliver() for each band, in order
// from the top, on the calling thread; the band's memory is reused once
// deliver() returns. threads - 1 helper threads render ahead while deliver()
// works (fewer if threads cannot be had); memory for at most threads + 1
// bands is held, less when a band is large (at least 2 bands).
//
// Returns true once every band is delivered, false as soon as deliver()
// returns false (the rest is not rendered). Throws std::bad_alloc when the
// bands' memory cannot be had; exceptions from deliver() pass through, the
// helper threads stopped.
bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<bool(const BAND &)> &deliver);

} // namespace velmora

#endif // VELMORA_BAND_RENDERER_H
