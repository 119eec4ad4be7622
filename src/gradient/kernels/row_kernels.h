// The row kernels: the inner loops over one row of pixels, in several sets,
// a portable one in plain C++ and vector sets for the instruction sets this
// build knows, chosen at run time (kernel_table.cpp). Every set performs the
// same IEEE double operations, one rounding each, in the same order as the
// per-pixel arithmetic (source_math.h), so all give the same bits; they are
// written once, in kernels_impl.h and the family headers it gathers. They
// apply a row's items (ROW_ITEM, made in row_items.cpp) in tiles whose sums
// stay in registers, or in passes over int sums; docs/engine.md tells when
// each.
#ifndef VELMORA_ROW_KERNELS_H
#define VELMORA_ROW_KERNELS_H

#include <cstddef>
#include <cstdint>

namespace velmora {

// What one source does to the sums of one row.
enum ROW_ITEM_KIND {
   ITEM_TABLE,    // weights read from a table: weights[offset + i] for column i
   ITEM_BACKWARD, // weights read from a table backwards: weights[offset - i] for column i
   ITEM_POINT,    // a point's weights computed on the spot from first_dx, dy2 and radius
   ITEM_LINE,     // a vertical line's weights computed on the spot from first_dx and radius
   ITEM_CONSTANT, // the same product for the whole row: sum = (int)(value + sum)
   ITEM_INTEGER,  // the same whole number for the whole row: sum = sum + value (never saturating;
                  // value may be beyond int, the result never is)
   ITEM_KINDS
};

struct ROW_ITEM {
   int kind;
   // Whether the step saturates: sums beyond int become INT_MIN or INT_MAX.
   // Without, every sum provably stays in range.
   bool saturate;
   // Set by finish_item() from the rest, for the kernels: the channels whose
   // value is not 0 (bit ch), and which code applies the item.
   int channels, code;
   // TABLE, POINT, LINE: the components (weight times component is added);
   // CONSTANT: the products weight * component; INTEGER: whole numbers.
   double value[3];
   // TABLE: the weight of column i (from the row's first) is weights[offset + i],
   // BACKWARD: weights[offset - i]; a valid element for every column of every
   // tile the item is applied to; weights outside the source's reach are 0.
   const double *weights;
   std::ptrdiff_t offset;
   // POINT, LINE: dx of the row's first column (pixel x minus source x, a whole
   // number), and radius > 0; POINT: dy * dy with dy held as a float.
   double first_dx, dy2, radius;
   // POINT, LINE: the source's fall-off curve (GRADIENT_CURVE_...).
   int curve;
};

// How the kernels apply an item: one code per kind, plain and saturating.
// A channel whose value is 0 may be left alone, which is what applying it would
// do (weight * 0 + sum = sum): only table items, the most common, have a code
// for each set of channels (more would crowd the instruction cache).
enum ITEM_CODE {
   CODE_NOTHING,              // no channel to change
   CODE_TABLE_CHANNELS,       // + channels - 1 (channels 1 .. 7): a table item, not saturating
   CODE_BACKWARD_CHANNELS = CODE_TABLE_CHANNELS + 7, // + channels - 1: the same read backwards
   CODE_TABLE_SATURATING = CODE_BACKWARD_CHANNELS + 7,
   CODE_BACKWARD_SATURATING,
   CODE_POINT,
   CODE_POINT_SATURATING,
   CODE_LINE,
   CODE_LINE_SATURATING,
   CODE_CONSTANT,
   CODE_CONSTANT_SATURATING,
   CODE_INTEGER // never saturating: whoever makes the item sees to it
};

// The codes of table items, plain, by the channels they change (1 .. 7).
constexpr int table_code(int channels)
{
   return CODE_TABLE_CHANNELS + channels - 1;
}
constexpr int backward_code(int channels)
{
   return CODE_BACKWARD_CHANNELS + channels - 1;
}

// The codes of each kind, in the order of ROW_ITEM_KIND (checked below).
struct KIND_CODES {
   int kind;
   int plain;           // with by_channels, the code of channels 1 (channels c: plain + c - 1)
   bool by_channels;
   int saturating;
};
constexpr KIND_CODES ITEM_CODES[] = {
   {ITEM_TABLE, table_code(1), true, CODE_TABLE_SATURATING},
   {ITEM_BACKWARD, backward_code(1), true, CODE_BACKWARD_SATURATING},
   {ITEM_POINT, CODE_POINT, false, CODE_POINT_SATURATING},
   {ITEM_LINE, CODE_LINE, false, CODE_LINE_SATURATING},
   {ITEM_CONSTANT, CODE_CONSTANT, false, CODE_CONSTANT_SATURATING},
   {ITEM_INTEGER, CODE_INTEGER, false, CODE_INTEGER},
};
constexpr bool item_codes_follow_kinds()
{
   for (int kind = 0; kind < ITEM_KINDS; kind++)
      if (ITEM_CODES[kind].kind != kind)
         return false;
   return sizeof ITEM_CODES / sizeof ITEM_CODES[0] == ITEM_KINDS;
}
static_assert(item_codes_follow_kinds(), "ITEM_CODES has one row per kind, in the order of ROW_ITEM_KIND");

// Sets an item's channels and code once its kind, values and saturate are set.
inline void finish_item(ROW_ITEM &it)
{
   it.channels = (it.value[0] != 0) | (it.value[1] != 0) << 1 | (it.value[2] != 0) << 2;
   const KIND_CODES &codes = ITEM_CODES[it.kind];
   if (it.channels == 0)
      it.code = CODE_NOTHING;
   else if (it.saturate)
      it.code = codes.saturating;
   else
      it.code = codes.by_channels ? codes.plain + it.channels - 1 : codes.plain;
}

// One row, or a batch of the items of one row, for apply_tiles().
struct TILE_ROW {
   const ROW_ITEM *items;
   int item_count;
   // Which items each tile gets: tile t (columns t * tile_width ...) gets the
   // items whose tile range [first_tile, end_tile) holds t. With at most 64
   // items: bit i of start_masks[t] is set where item i's range starts at
   // tile t, of end_masks[t] where it ends there. With more, the items by
   // first tile (those of tile t at starts[start_at[t] .. start_at[t+1]-1])
   // and by end tile, likewise.
   const std::uint64_t *start_masks, *end_masks;
   const std::int32_t *start_at, *starts, *end_at, *ends;
   std::uint64_t *active; // scratch, item_count bits, all clear on entry and on return
   int tiles;             // tiles to render, from the row's first
   int width;             // pixels of the row to write (at most tiles * tile_width)
   // Where the sums start: base (the same for every pixel) or, when sums_in
   // is set, sums_in (3 * tile_width doubles per tile: red, green, blue).
   double base[3];
   const double *sums_in;
   // Where the sums go: into sums_out (as sums_in), or when it is null,
   // packed into out[0 .. width - 1].
   double *sums_out;
   std::uint32_t *out;
   int shifts[3];
   std::uint32_t fill;
   bool negative_sums; // whether any sum may end below 0 (else packing skips that clamp)
};

// One small point on a band of rows of int sums (point_stamps.h): for each
// of its rows and each channel whose value is not 0,
// sum[i] = (int)(weight[i] * value + sum[i]) for i in 0 .. columns - 1, and
// for the rest of the last vector, whose weights are 0 (which leaves those
// sums as they are). Small, as there may be a million of them.
struct STAMP {
   std::int32_t value[3];
   std::int32_t sums;          // its first red sum, from the band's first
   std::int32_t weights;       // the weights of its first row, from the stencils' first
   std::uint8_t rows, columns;
   std::uint8_t weight_stride; // from one row's weights to the next's
   bool saturate;              // sums beyond int become INT_MIN or INT_MAX
};

// Flags of ROW_KERNELS::weighted_pass.
enum {
   PASS_SET = 1,      // start from base, not from the sums
   PASS_SATURATE = 2, // sums beyond int become INT_MIN or INT_MAX
   PASS_BACKWARD = 4  // the weights are read backwards: weight[-i] for sum[i]
};

struct ROW_KERNELS {
   const char *name;

   // Pixels per tile, a power of two; tables give weights that far beyond a
   // source's reach.
   int tile_width;

   // Rows whose items apply this many channels to a pixel or fewer, on
   // average, cost less in passes over int sums than in tiles.
   double pass_density;

   // Whether copying weights from across a table costs less than computing
   // them (a square root and a division each): then point tables are made
   // whole when planned, each row taking from the rows before it what the
   // (dx, dy) symmetry gives, in transposed blocks (transpose_block). Else
   // each row is computed when first read.
   bool copy_weights;

   // Applies the items to the row's tiles (see TILE_ROW).
   void (*apply_tiles)(const TILE_ROW &row);

   // Passes over a row of int sums, for rows of few items:
   // sum[i] = (int)(weight[i] * c + (PASS_SET ? base : sum[i])) (weight[-i]
   // with PASS_BACKWARD), each step as
   // the per-pixel arithmetic makes it; without PASS_SATURATE every result
   // is within int range (the caller sees to it).
   void (*weighted_pass)(std::int32_t *sum, const double *weight, double c, std::int32_t base, int n,
                         int flags);
   // sum[i] = (int)(product + sum[i]), saturating where asked.
   void (*product_pass)(std::int32_t *sum, double product, int n, bool saturate);
   // sum[i] = value.
   void (*fill_pass)(std::int32_t *sum, std::int32_t value, int n);
   // out[i] = red << shifts[0] | green << shifts[1] | blue << shifts[2] | fill,
   // each channel clamped to 0..255 (where !negative, none is below 0).
   void (*pack_pass)(std::uint32_t *out, const std::int32_t *red, const std::int32_t *green,
                     const std::int32_t *blue, int n, const int shifts[3], std::uint32_t fill,
                     bool negative);

   // Stamps points in order (STAMP) on the sums of a band; from one row of
   // sums to the next is row_stride, from red to green and green to blue, plane.
   void (*stamp)(const STAMP *stamps, std::size_t n, std::int32_t *sums, const double *stencils,
                 std::ptrdiff_t row_stride, std::ptrdiff_t plane);

   // Point weights: for dx = first_dx + i, held as a float, d = sqrt(dx*dx + dy2)
   // and weight[i] = d > radius ? 0 : f(d / radius), f the fall-off curve
   // (1 - q for GRADIENT_CURVE_LINEAR). radius > 0.
   void (*point_weights)(double *weight, double first_dx, double dy2, double radius, int n, int curve);

   // Line weights: for d = |first_dx + i|, weight[i] = d > radius ? 0 : f(d / radius). radius > 0.
   void (*line_weights)(double *weight, double first_dx, double radius, int n, int curve);

   // out[i] = in[-i] for i in 0 .. n - 1 (a table row's left half from its right).
   void (*mirror)(double *out, const double *in, int n);

   // out[i][j] = in[j][i] for i, j in 0 .. TRANSPOSE_BLOCK - 1 (a block of a
   // table's rows from its columns); the blocks do not overlap.
   void (*transpose_block)(double *const out[], const double *const in[]);
};

// Every set of kernels there is, on any processor, from the plainest to the
// widest of each processor family. A build has the portable set and the sets of
// the processor it is built for (none more with -DVELMORA_SIMD=OFF); a
// processor runs the portable set and those of the others it supports.
enum {
   KERNELS_PORTABLE, // plain C++: every processor
   KERNELS_SSE2,     // x86-64: every processor
   KERNELS_AVX2,     // x86-64 with AVX2
   KERNELS_AVX512,   // x86-64 with AVX-512F
   KERNELS_NEON,     // AArch64: every processor (Advanced SIMD)
   KERNEL_LEVELS
};

// The widest tile of any set: tables are padded with this many zero weights.
const int MAX_TILE_WIDTH = 64;

// The rows and columns of ROW_KERNELS::transpose_block.
const int TRANSPOSE_BLOCK = 8;

// The kernels of one level, or nullptr if this build has none for it or this
// processor cannot run them. row_kernels(KERNELS_PORTABLE) is never nullptr.
const ROW_KERNELS *row_kernels(int level);

// The kernels the engine renders with, chosen once: the set the environment
// variable VELMORA_KERNELS names where this build has it and this processor
// runs it, else the fastest this build has and this processor can run.
const ROW_KERNELS *best_row_kernels();

} // namespace velmora

#endif // VELMORA_ROW_KERNELS_H
