// Rendering a picture as horizontal bands, on several threads at once, and
// handing the bands over in order from the top: the picture is never whole in
// memory, only a few bands of it are, so a picture of any height takes the
// same memory.
//
// Each band is rendered with the engine's row renderer, as the canvas call
// renders its rows, or with the fine renderer as the fine calls render theirs
// (its dither follows the plane too), so the pixels are the canvas call's,
// whatever the band size and the number of threads. Where the canvas call
// would go on pixel by pixel because the renderer's memory cannot be had
// (hundreds of times slower, silently), the band renderer stops with
// std::bad_alloc: a program either renders at its pace or says that memory
// ran out.
#ifndef VELMORA_BAND_RENDERER_H
#define VELMORA_BAND_RENDERER_H

#include <velmora/gradient.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

struct FINE_KERNELS; // kernels/fine_kernels.h

// How to cut and render the picture. The plane's columns left .. left +
// width - 1 and rows top .. top + height - 1 are rendered (as a canvas placed
// there gets them); band rows count from the picture's first.
struct BAND;

struct BAND_SETTINGS {
   int width = 0, height = 0; // the picture, 1 .. INT_MAX each
   int left = 0, top = 0;     // its place on the plane; left + width, top + height at most INT_MAX
   int band_rows = 0;         // rows a band; 0 picks about 1 MiB of pixels a band
   int threads = 1;           // rendering threads, the calling one included
   int rows_above = 0;        // rows above each band rendered with it, for prepare()
   int red_shift = 16, green_shift = 8, blue_shift = 0; // as in GRADIENT_CANVAS
   std::uint32_t fill_bits = 0;
   GRADIENT_OPTIONS options = {}; // the arithmetic; classic by default
   int depth = 8;                 // 16: bands of 16-bit channels (the fine arithmetic),
                                  // width at most BAND_16_BIT_MAX_WIDTH
   // Where set, makes each band and the rows above it in place of the light
   // (the light laid over a picture's rows, say), into `values` interleaved
   // values a pixel, 3 or 4, of `depth` bits: BAND::bytes at depth 8,
   // BAND::channels at depth 16 (the options are then make's own business).
   // Called on whichever thread takes the band, for several bands at once,
   // each band once, in any order; it may throw std::bad_alloc, nothing else.
   std::function<void(const BAND &)> make;
   int values = 3;
   const FINE_KERNELS *kernels = nullptr; // a kernel set (fine_kernels(level)), for both arithmetics;
                                          // nullptr: the one the engine takes (best_fine_kernels())
};

// The widest picture of 16-bit channels: a row's values must fit an int.
const int BAND_16_BIT_MAX_WIDTH = 0x7fffffff / 3;

// One band: rows top .. top + rows - 1 of the picture, `width` pixels each,
// the first at pixels, the next row `width` pixels further on; or with depth
// 16, at channels, red, green and blue of each pixel, `3 * width` values a
// row (pixels is then nullptr); or where settings.make makes the bands,
// `values` values a pixel at channels (depth 16) or bytes (depth 8). The
// rows_above rows before it (settings.rows_above, fewer at the top of the
// picture) are in the memory before pixels, channels or bytes.
struct BAND {
   int top, rows;
   const std::uint32_t *pixels;
   int rows_above = 0;
   const std::uint16_t *channels = nullptr;
   const std::uint8_t *bytes = nullptr;
};

// The band size band_rows = 0 stands for: rows of about 1 MiB of pixels, at
// least 1 and at most the height.
int default_band_rows(int width, int height);

// How render_bands() cuts the picture and how many bands it holds at once.
struct BAND_RING_SHAPE {
   int band_rows;             // rows a band (the last may have fewer)
   std::int64_t bands;
   int rows_above;            // rendered again above each band (settings.rows_above, at most height - 1)
   int slots;                 // bands held at once
   std::uint64_t slot_pixels; // a held band's pixels, the rows above included
   int pixel_bytes;           // a held pixel: 4, or 6 with depth 16 (values x 1 or 2 bytes with make)
};
BAND_RING_SHAPE band_ring_shape(const BAND_SETTINGS &settings);

// What render_bands() takes at most for a list of `sources` sources, in
// bytes: the bands it holds (pixel_bytes a pixel), and the renderer of each
// thread that renders at once, the row renderer or the fine one, as each
// counts itself (row_renderer_memory(), fine_renderer_memory()); with make,
// the bands alone (what make takes is its maker's to count).
std::uint64_t band_memory(const BAND_SETTINGS &settings, std::uint64_t sources);

// What one render_gradient_over() or render_gradient_layer() call over rows
// `width` wide takes at most, in bytes, for a list of `sources` sources with
// these options: its renderer, as the renderer counts itself, a band of the
// light and a row's scratch (render_over.cpp, which spends it). A maker that
// blends bands with those calls counts this for each thread.
std::uint64_t over_call_memory(int width, std::uint64_t sources, const GRADIENT_OPTIONS &options);

// Renders the list band by band and calls deliver() for each band, in order
// from the top, on the calling thread; the band's memory is reused once
// deliver() returns. threads - 1 helper threads render ahead while deliver()
// works (fewer if threads cannot be had); memory for at most threads + 1
// bands is held, less when a band is large (at least 2 bands).
//
// Returns true once every band is delivered, false as soon as deliver()
// returns false (the rest is not rendered). Throws std::bad_alloc when the
// bands' memory or a renderer's cannot be had, std::invalid_argument for
// options that do not fit the depth (classic or fine ones for depth 8, fine
// ones without a dither for depth 16, at most BAND_16_BIT_MAX_WIDTH wide);
// exceptions from deliver() pass through, the helper threads stopped.
bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<bool(const BAND &)> &deliver);

// The same, with work on each band done by the thread that rendered it,
// before the band is delivered: prepare() is called for several bands at
// once on different threads, in any order, and must not throw. What it makes
// of a band is for deliver() to pick up.
bool render_bands(const GRADIENT_LIST &list, const BAND_SETTINGS &settings,
                  const std::function<void(const BAND &)> &prepare,
                  const std::function<bool(const BAND &)> &deliver);

} // namespace velmora

#endif // VELMORA_BAND_RENDERER_H
