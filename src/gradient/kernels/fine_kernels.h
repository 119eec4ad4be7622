// The fine arithmetic's inner loops over one row of pixels, in the same sets
// as the classic row kernels (kernels/row_kernels.h): portable C++, SSE2,
// AVX2 and AVX-512 on x86-64, Advanced SIMD on AArch64, chosen at run time,
// all giving the same bits. They are written once, in fine_impl.h,
// and each set is defined in its own file (fine_<set>.cpp), compiled
// for its instruction set.
//
// A row is rendered in tiles of pixels: the three double sums of a tile stay
// in registers while every source that reaches the tile is added to them in
// list order (s = s + w * c, nothing truncated); then the tile's sums become
// codes: 8-bit ones packed into 32-bit pixels, or 16-bit ones. What a source
// adds to a row is a FINE_ITEM, made by the fine renderer (fine_renderer.cpp);
// the weights themselves come from the classic kernels of the same level
// (ROW_KERNELS::point_weights, line_weights), which compute them exactly as
// the per-pixel arithmetic does.
#ifndef VELMORA_FINE_KERNELS_H
#define VELMORA_FINE_KERNELS_H

#include "gradient/kernels/row_kernels.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

// What one source adds to the sums of one row: to column i (from the row's
// first) weights[offset + i] * value[ch] (weights[offset - i] when
// backward), or, without weights, value[ch] itself (a product that is the
// same all along the row). Weights are valid for every column of every
// tile the item is applied to; beyond the source's reach they are 0.
struct FINE_ITEM {
   const double *weights;
   std::ptrdiff_t offset;
   bool backward;
   double value[3];
};

// What the tiles' sums become.
enum class FINE_OUTPUT {
   SUMS,    // stored as they are, into sums_out (3 * tile_width doubles a tile:
            // red, green, blue), for rows that repeat them
   PIXELS,  // 8-bit codes packed into 32-bit pixels
   CHANNELS // 16-bit codes
};

// One row for render_tiles().
struct FINE_ROW {
   const FINE_ITEM *items;
   // The items tile t gets, in list order: items[tile_items[k]] for k from
   // tile_start[t] to tile_start[t + 1] - 1. Null: no items at all.
   const std::int32_t *tile_items, *tile_start;
   int tiles; // tiles to render, from the row's first
   int width; // pixels of the row to write (at most tiles * tile_width)
   // Where the sums start: base (the same for every pixel) or, when sums_in
   // is set, the sums stored by a FINE_OUTPUT::SUMS row.
   double base[3];
   const double *sums_in;

   FINE_OUTPUT output;
   bool linear; // the sums are linear light: encoded to sRGB before they become codes
   double *sums_out;
   // PIXELS: column i's codes take the threshold thresholds[(phase + i) %
   // 64], from a row of FINE_THRESHOLD_ROW (the dither tile's row twice over,
   // so that a tile's thresholds follow one another), and out[i] = red <<
   // shifts[0] | green << shifts[1] | blue << shifts[2] | fill.
   const double *thresholds;
   int phase;
   std::uint32_t *out;
   int shifts[3];
   std::uint32_t fill;
   // CHANNELS: channel ch of column i goes to out16[i * step + offsets[ch]].
   std::uint16_t *out16;
   int step, offsets[3];
};

struct FINE_KERNELS {
   const char *name;
   int tile_width;             // pixels a tile, a power of two, at most MAX_TILE_WIDTH
   int level;                  // KERNELS_PORTABLE ...: row_kernels(level) computes the weights
   void (*render_tiles)(const FINE_ROW &row);

   // The roads the renderer takes, which the tests also take the other way:
   // the bytes of weights it may keep for the whole render (vertical lines'
   // weights, computed once), whether rows that repeat the sums of an
   // earlier row are made from that row's sums or copied from it, and the
   // bytes of weights a batch of a row's items may hold where that is more
   // than its rows (fine_items.h).
   long long weight_budget;
   bool reuse_rows;
   std::size_t batch_weight_bytes;
};

// What the renderer may keep of weights for a whole render.
const long long FINE_WEIGHT_BUDGET = 8ll << 20;

// What a batch of a row's items may hold of weights, however narrow the strip.
const std::size_t FINE_BATCH_WEIGHT_BYTES = std::size_t(2) << 20;

// The thresholds of 8-bit codes are read from rows of this many: the dither
// tile's row twice over.
const int FINE_THRESHOLD_ROW = 128;

// The fine kernels of one level (KERNELS_PORTABLE ...), or nullptr where the
// classic kernels of that level are not there (row_kernels()): one table of
// sets gives both (kernel_table.cpp).
const FINE_KERNELS *fine_kernels(int level);

// The set of best_row_kernels(): the one VELMORA_KERNELS names, else the
// fastest this build has and this processor runs.
const FINE_KERNELS *best_fine_kernels();

// Every set (a build has those of the processor family it is built for).
extern const FINE_KERNELS fine_kernels_portable;
extern const FINE_KERNELS fine_kernels_sse2;
extern const FINE_KERNELS fine_kernels_avx2;
extern const FINE_KERNELS fine_kernels_avx512;
extern const FINE_KERNELS fine_kernels_neon;

} // namespace velmora

#endif // VELMORA_FINE_KERNELS_H
