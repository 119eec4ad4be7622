// The row renderer: a plan per render (which sources reach the region, from
// which row to which, which tables to build), then the rows one by one, each
// turned into a list of items for the row kernels.

#include "gradient/row_renderer.h"

#include "gradient/source_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// Memory for all weight tables of one render together.
const std::int64_t TABLE_BUDGET_BYTES = std::int64_t{8} << 20;
// Integers below this are exact floats: points of a smaller radius have an
// exact reach (an integer square root) and share tables.
const std::int64_t EXACT_IN_FLOAT = std::int64_t{1} << 24;
// How many times, on average, each weight of a table must be read for it to be
// made: memory that lasts the whole render has to earn its keep (measured).
const double MIN_TABLE_USES = 2;
// Items built before the kernels take them, so that a row of any number of
// sources takes bounded memory.
const int BATCH_ITEMS = 16384;
// Zero weights before and after every table row: a tile that starts or ends
// beyond a source's reach reads zeros there.
const int PAD = MAX_TILE_WIDTH;
// Weights are computed in whole vectors of the widest kernels (fill_weights()).
const int VECTOR_ROUNDING = 8;
static_assert(VECTOR_ROUNDING <= PAD, "the zeros after a table row take what runs on");
// The widest vectors of the kernels, and a cache line: memory the kernels
// read in vectors starts on a multiple of it where it can (aligned()).
const std::size_t ALIGNMENT_BYTES = 64;
// The doubles of that in a table row.
const std::int64_t TABLE_ALIGNMENT = ALIGNMENT_BYTES / sizeof(double);
// The largest magnitude a sum may take in a step that does not saturate.
const std::int64_t SUM_MAX = INT_MAX;

enum SHAPE : std::uint8_t {
   SHAPE_EVERYWHERE, // one weight for every pixel (ambient, unknown kinds)
   SHAPE_ROW,        // one weight per row (horizontal lines)
   SHAPE_COLUMN,     // one weight per column (vertical lines)
   SHAPE_POINT       // a weight per (|dx|, |dy|) (points)
};

// p moved on to the first address that is a multiple of ALIGNMENT_BYTES, by
// at most ALIGNMENT_BYTES / sizeof(T) - 1 places (p is aligned to T, as
// allocated): the memory must have room for them.
template <class T> T *aligned(T *p)
{
   while (reinterpret_cast<std::uintptr_t>(p) % ALIGNMENT_BYTES != 0)
      p++;
   return p;
}

// Memory for n values, left unset: clearing it would cost a pass over it at
// every render, and every value is written before it is read.
template <class T> std::unique_ptr<T[]> unset(std::size_t n)
{
   return std::unique_ptr<T[]>(new T[n]);
}

// The largest a >= 0 with a * a <= n, for 0 <= n < 2^62.
std::int64_t isqrt(std::int64_t n)
{
   auto a = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
   while (a > 0 && a * a > n)
      a--;
   while ((a + 1) * (a + 1) <= n)
      a++;
   return a;
}

// A source's weight at distance d: nothing beyond the radius.
double weight_at(double d, int radius)
{
   return source_out_of_reach(d, radius) ? 0.0 : source_weight(d, radius);
}

// The distance from c to the nearest of lo .. hi.
std::int64_t nearest(std::int64_t c, std::int64_t lo, std::int64_t hi)
{
   return c < lo ? lo - c : (c > hi ? c - hi : 0);
}

// Whether a point source of any radius reaches a pixel dx, dy away, with the
// per-pixel arithmetic: dx and dy held as floats, fdy2 the square of dy's.
bool point_reaches(std::int64_t dx, double fdy2, int radius)
{
   const double fdx = static_cast<float>(dx);
   return !source_out_of_reach(std::sqrt(fdx * fdx + fdy2), radius);
}

double float_square(std::int64_t d)
{
   const double f = static_cast<float>(d);
   return f * f;
}

// Beyond 2^24 the differences are rounded to floats, by at most one part in
// 2^24: no pixel further than this (in either direction) is reached.
std::int64_t rounded_reach(int radius)
{
   return std::int64_t{radius} + (radius >> 20) + 2;
}

// The largest a in [lo, hi] with reaches(a), given reaches(lo) and that
// reaches holds up to some a and never after.
template <class REACHES> std::int64_t last_reached(std::int64_t lo, std::int64_t hi, REACHES reaches)
{
   while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo + 1) / 2;
      if (reaches(mid))
         lo = mid;
      else
         hi = mid - 1;
   }
   return lo;
}

// One source of the list that reaches the region, with what its weights depend on.
struct PLANNED_SOURCE {
   int x, y, radius;
   int first_row, last_row; // the region's rows it reaches
   int index;               // its place in the list: sources apply in this order
   int table;               // its weight table, or -1
   SHAPE shape;
   double component[3];
   double weight; // SHAPE_EVERYWHERE
};

// Weights shared by the points (by |dy| = b, then |dx| = a) or vertical lines
// (by dx) of one radius. Row b holds the weights of its columns (a or dx)
// from row_lo to row_hi, within reach and over what the sources need, with
// `before` entries ahead and `after` zeros behind (see point_row_layout()).
struct WEIGHT_TABLE {
   int radius = 0;
   bool point = false;
   std::int64_t b_lo = 0, b_hi = 0;   // the rows (0 and 0 for a line)
   // The columns its sources need, dx for lines; for points |dx| = a, dx_lo
   // then moved to the first a stored (point_row_layout()).
   std::int64_t dx_lo = 0, dx_hi = -1;
   int before = PAD, after = PAD;
   std::vector<std::int32_t> half, row_lo, row_hi; // per row: reach, stored columns
   std::vector<std::int64_t> row_start;            // per row: where column row_lo is in storage
   std::vector<std::uint8_t> filled;
   double *storage = nullptr; // the memory of all tables (ROW_PLAN::table_memory)
};

// The columns lo .. hi of a row that an item reaches, and the source that
// made it (its place in ROW_PLAN::sources; the first, for whole numbers of
// several row-wide sources added up).
struct SPAN {
   std::int32_t lo, hi;
   std::int32_t source;
};

// How a row's sums stand while its items are made.
struct ROW_STATE {
   std::int32_t base[3];       // the sums while no source varies along the row
   bool varying;               // whether one has been applied
   bool saturating;            // whether steps saturate from the next item on
   std::int64_t lo[3], hi[3];  // bounds of every sum of the row (while varying)
   int batches;                // batches of items already given to the kernels
   std::uint32_t *out;         // where the row goes
   int count;                  // and how many of its pixels
};

} // namespace

struct ROW_PLAN {
   const ROW_KERNELS *kernels = nullptr;
   REGION region = {0, 0, 0, 0};
   PIXEL_FORMAT format = {{16, 8, 0}, 0};
   int width = 0, tile_width = 1, tile_shift = 0, tiles = 0;

   std::vector<PLANNED_SOURCE> sources; // by first row, then by index
   std::vector<WEIGHT_TABLE> tables;
   // One block for all tables: memory of one size from render to render is
   // reused by the allocator, where tables of their own sizes may each be
   // given fresh pages, and pay for their faults, every time.
   std::unique_ptr<double[]> table_memory;

   // The sweep: sources[0 .. cursor - 1] have joined; active holds those of
   // them that reach the current row, by index.
   bool swept = false; // whether row holds the last row swept to
   int row = 0;
   std::size_t cursor = 0;
   int next_retire = INT_MAX; // the smallest last row of the active sources
   std::vector<int> active, merged, joining;
   // Whether the active sources' weights are the same on every row (ambient
   // light, unknown kinds, vertical lines): then while they stay, so does the row.
   bool active_invariant = true;
   // Whether they are those, points of a radius below EXACT_IN_FLOAT and
   // horizontal lines, with a source that varies along the row: then while
   // they stay, a row's items are the last row's with other rows of weights
   // (reuse_items()), and where horizontal lines are among them
   // (active_lines), other sums and row-wide items (restate_row()).
   bool active_reusable = false;
   bool active_lines = false;
   bool active_changed = true; // whether the last step of the sweep changed them

   // The items of the current row's batch, and the columns each reaches.
   std::vector<ROW_ITEM> items;
   std::vector<SPAN> spans;
   std::int64_t item_channels = 0; // the number of channels times columns of the items
   std::vector<std::int32_t> start_at, starts, end_at, ends;
   std::vector<std::uint64_t> start_masks, end_masks; // per tile, for batches of 64 items at most
   std::vector<std::uint64_t> active_bits;
   // Memory for the rows, left unset where every value is written before it
   // is read (unset()).
   std::unique_ptr<double[]> sums; // between the batches of a row with more than one
   // For rows rendered in passes: the sums, and computed weights.
   std::unique_ptr<std::int32_t[]> pass_memory;
   std::int32_t *pass_sums[3] = {nullptr, nullptr, nullptr}; // in pass_memory, each on a whole vector
   std::unique_ptr<double[]> pass_weights;
   // Weights of the batch's points that have no table, computed for this row.
   std::unique_ptr<double[]> scratch;
   std::size_t scratch_size = 0, scratch_used = 0;

   // The last row, to be copied when the next one is the same, or its items
   // reused; previous_state is how its sums stood once its items were made.
   std::vector<ROW_ITEM> previous_items;
   std::vector<SPAN> previous_spans;
   ROW_STATE previous_state = {};
   bool previous_valid = false;
   const std::uint32_t *last_row = nullptr;
   // The last row, kept where rows repeat it (repeat_last_row()).
   std::unique_ptr<std::uint32_t[]> repeated;
   bool repeated_valid = false;
};

ROW_RENDERER::ROW_RENDERER() = default;
ROW_RENDERER::ROW_RENDERER(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER &ROW_RENDERER::operator=(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER::~ROW_RENDERER() = default;

namespace {

// ---------------------------------------------------------------------------
// Planning: which sources reach the region, and where.

// Fills p from s if s reaches any pixel of the region; the tests are exact,
// so a source that is dropped provably changes no pixel.
bool plan_source(const GRADIENT_SOURCE &s, int index, const REGION &region, PLANNED_SOURCE &p)
{
   p.x = s.x;
   p.y = s.y;
   p.radius = s.radius;
   p.index = index;
   p.table = -1;
   p.component[0] = s.r;
   p.component[1] = s.g;
   p.component[2] = s.b;
   p.weight = 0;
   if ((s.r == 0 && s.g == 0 && s.b == 0) || s.radius < 0)
      return false; // adds nothing anywhere (a hand-made list may hold a negative radius)

   const std::int64_t r = s.radius, y0 = region.y0, y1 = region.y1 - 1;
   std::int64_t first = y0, last = y1;
   switch (s.kind) {
   case GS_POINT: {
      p.shape = SHAPE_POINT;
      // The nearest column and row of the region; reach falls with |dx| and |dy|.
      const std::int64_t dx = nearest(s.x, region.x0, region.x1 - 1), dy = nearest(s.y, y0, y1);
      std::int64_t b_max;
      if (r < EXACT_IN_FLOAT) {
         if (dx > r || dy > r || dx * dx + dy * dy > r * r)
            return false;
         b_max = isqrt(r * r - dx * dx);
      } else {
         if (!point_reaches(dx, float_square(dy), s.radius))
            return false;
         b_max = last_reached(dy, rounded_reach(s.radius),
                              [&](std::int64_t b) { return point_reaches(dx, float_square(b), s.radius); });
      }
      first = std::max(y0, s.y - b_max);
      last = std::min(y1, s.y + b_max);
      break;
   }
   case GS_HLINE:
      p.shape = SHAPE_ROW;
      first = std::max(y0, s.y - r);
      last = std::min(y1, s.y + r);
      break;
   case GS_VLINE:
      p.shape = SHAPE_COLUMN;
      if (nearest(s.x, region.x0, region.x1 - 1) > r)
         return false;
      break;
   default: // ambient and unknown kinds: the same distance at every pixel
      p.shape = SHAPE_EVERYWHERE;
      p.weight = weight_at(source_distance(0, 0, s), s.radius);
      if (p.weight == 0.0)
         return false;
      break;
   }
   if (first > last)
      return false;
   p.first_row = int(first);
   p.last_row = int(last);
   return true;
}

// Plans the list's sources that reach the region, sorted by their first row
// (and by their place in the list among those of one row): one walk through
// the list to find them, one to store them in place.
void plan_sources(ROW_PLAN &plan, const GRADIENT_LIST &list)
{
   const REGION &region = plan.region;
   std::vector<int> where; // per source: its row within the region, then its place; -1: dropped
   where.reserve(std::size_t(std::max(list.count, 0)));
   std::size_t kept = 0;
   int index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++) {
      PLANNED_SOURCE p;
      const bool reaches = plan_source(*s, index, region, p);
      where.push_back(reaches ? p.first_row - region.y0 : -1);
      kept += reaches;
   }

   const std::int64_t height = std::int64_t{region.y1} - region.y0;
   if (height <= std::int64_t(4 * kept) + 65536) {
      // By counting: how many sources start on each row.
      std::vector<std::size_t> at(std::size_t(height) + 1, 0);
      for (int w : where)
         if (w >= 0)
            at[std::size_t(w) + 1]++;
      for (std::size_t i = 1; i < at.size(); i++)
         at[i] += at[i - 1];
      for (int &w : where)
         if (w >= 0)
            w = int(at[std::size_t(w)]++);
   } else {
      std::vector<std::uint64_t> keys;
      keys.reserve(kept);
      for (std::size_t i = 0; i < where.size(); i++)
         if (where[i] >= 0)
            keys.push_back(std::uint64_t(where[i]) << 32 | i);
      std::sort(keys.begin(), keys.end());
      for (std::size_t k = 0; k < keys.size(); k++)
         where[keys[k] & 0xffffffffu] = int(k);
   }

   plan.sources.resize(kept);
   index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++)
      if (where[std::size_t(index)] >= 0)
         plan_source(*s, index, region, plan.sources[std::size_t(where[std::size_t(index)])]);
}

// ---------------------------------------------------------------------------
// Weight tables.

// The columns a source needs from its table: its dx over the region, within reach.
void needed_columns(const PLANNED_SOURCE &p, const REGION &region, std::int64_t *lo, std::int64_t *hi)
{
   *lo = std::max<std::int64_t>(-std::int64_t{p.radius}, std::int64_t{region.x0} - p.x);
   *hi = std::min<std::int64_t>(p.radius, std::int64_t{region.x1} - 1 - p.x);
}

// The distances |dx| a point needs from its table, given its dx.
void needed_distances(std::int64_t dx_lo, std::int64_t dx_hi, std::int64_t *lo, std::int64_t *hi)
{
   *lo = dx_lo > 0 ? dx_lo : (dx_hi < 0 ? -dx_hi : 0);
   *hi = std::max(std::llabs(dx_lo), std::llabs(dx_hi));
}

// The rows (|dy|) a point needs from its table.
void needed_rows(const PLANNED_SOURCE &p, std::int64_t *lo, std::int64_t *hi)
{
   const std::int64_t a = std::llabs(std::int64_t{p.y} - p.first_row);
   const std::int64_t b = std::llabs(std::int64_t{p.y} - p.last_row);
   *lo = (p.y >= p.first_row && p.y <= p.last_row) ? 0 : std::min(a, b);
   *hi = std::max(a, b);
}

// How a point table's rows are laid out, once dx_lo .. dx_hi hold the
// distances a = |dx| its sources need. A row holds w[a] for a from dx_lo, and
// the kernels read it forwards right of a source and backwards left of it
// (add_table_point()): the part left of the source's own tile backwards from a = 1
// on, the rest forwards from the tile's first column, where a may be as low as
// -(tile_width - 1). So where a row starts at a = 0 the tile_width - 1 entries
// before it hold w[-a] = w[a] (-dx rounds to the negated float), and no
// part ever reads a = 0 for a column that is not the source's. Where every
// source is far enough from the region's columns, no tile comes that close:
// the row starts tile_width - 1 short of the nearest a needed, and no entries
// come before it. The zeros after a row are what tiles read beyond reach, and
// where the kernels compute whole vectors past the end (fill_weights()).
void point_row_layout(WEIGHT_TABLE &t, int tile_width)
{
   t.dx_lo = std::max<std::int64_t>(t.dx_lo - (tile_width - 1), 0);
   t.before = t.dx_lo == 0 ? tile_width - 1 : 0;
   t.after = std::max(tile_width, VECTOR_ROUNDING);
}

// The columns row b of a table holds, within reach; returns the reach.
std::int64_t stored_columns(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t *lo, std::int64_t *hi)
{
   const std::int64_t half = t.point ? isqrt(std::int64_t{t.radius} * t.radius - b * b) : t.radius;
   *lo = t.point ? t.dx_lo : std::max(t.dx_lo, -half);
   *hi = std::min(t.dx_hi, half);
   return half;
}

struct CANDIDATE {
   WEIGHT_TABLE table;
   std::vector<int> users;
   std::int64_t bytes;
   double uses;   // how often each entry is read, on average
   double saving; // weights it saves computing, per byte
};

// The shape of a table for these sources, and what it costs. Returns false if
// its bookkeeping alone would not fit in `budget` bytes.
bool shape_table(CANDIDATE &c, const ROW_PLAN &plan, std::int64_t budget)
{
   WEIGHT_TABLE &t = c.table;
   t.dx_lo = INT64_MAX;
   t.dx_hi = INT64_MIN;
   t.b_lo = INT64_MAX;
   t.b_hi = 0;
   double computed = 0; // the weights its sources would compute without it
   for (int i : c.users) {
      const PLANNED_SOURCE &p = plan.sources[std::size_t(i)];
      std::int64_t lo, hi;
      needed_columns(p, plan.region, &lo, &hi);
      if (t.point)
         needed_distances(lo, hi, &lo, &hi);
      t.dx_lo = std::min(t.dx_lo, lo);
      t.dx_hi = std::max(t.dx_hi, hi);
      if (t.point) {
         needed_rows(p, &lo, &hi);
         t.b_lo = std::min(t.b_lo, lo);
         t.b_hi = std::max(t.b_hi, std::min<std::int64_t>(hi, t.radius));
      }
      const double rows = double(p.last_row) - p.first_row + 1;
      computed += rows * double(std::min<std::int64_t>(2 * std::int64_t{t.radius} + 1, plan.width));
   }
   if (t.point)
      point_row_layout(t, plan.tile_width);
   else
      t.b_lo = t.b_hi = 0;

   const std::int64_t rows = t.b_hi - t.b_lo + 1;
   const std::int64_t row_bytes = (t.before + t.after) * std::int64_t(sizeof(double)) + 25;
   if (rows * row_bytes > budget)
      return false;
   std::int64_t entries = 0, weights = 0;
   for (std::int64_t b = t.b_lo; b <= t.b_hi; b++) {
      std::int64_t lo, hi;
      stored_columns(t, b, &lo, &hi);
      if (lo <= hi) {
         entries += hi - lo + 1 + t.before + t.after + TABLE_ALIGNMENT - 1;
         weights += hi - lo + 1;
      }
   }
   // A line's row is computed on one side of the source and mirrored to the other.
   const double table_computes = t.point ? double(weights) : double(weights) / 2;
   c.bytes = entries * std::int64_t(sizeof(double)) + rows * 25;
   c.uses = computed / double(std::max<std::int64_t>(weights, 1));
   c.saving = (computed - table_computes) / double(std::max<std::int64_t>(c.bytes, 1));
   return c.bytes <= budget;
}

// The first place from `at` on for entry `lo` of a row such that its entry 0
// (a or dx, real or not) falls on a whole vector of the widest kernels: where a
// source's column is on one too, the kernels' loads of its weights are aligned.
std::int64_t aligned_entry(std::int64_t at, std::int64_t lo)
{
   const std::int64_t skew = ((at - lo) % TABLE_ALIGNMENT + TABLE_ALIGNMENT) % TABLE_ALIGNMENT;
   return skew == 0 ? at : at + TABLE_ALIGNMENT - skew;
}

// Lays out a table's rows in the tables' memory from *size on, and adds
// them to *size; nothing is computed yet.
void lay_out_table(WEIGHT_TABLE &t, std::int64_t *size)
{
   const std::size_t rows = std::size_t(t.b_hi - t.b_lo + 1);
   t.half.resize(rows);
   t.row_lo.resize(rows);
   t.row_hi.resize(rows);
   t.row_start.resize(rows);
   t.filled.assign(rows, 0);
   for (std::size_t i = 0; i < rows; i++) {
      const std::int64_t b = t.b_lo + std::int64_t(i);
      std::int64_t lo, hi;
      t.half[i] = std::int32_t(stored_columns(t, b, &lo, &hi));
      t.row_lo[i] = std::int32_t(lo);
      t.row_hi[i] = std::int32_t(hi);
      if (lo > hi) {
         t.row_start[i] = *size;
         continue;
      }
      t.row_start[i] = aligned_entry(*size + t.before, lo);
      *size = t.row_start[i] + (hi - lo + 1) + t.after;
   }
}

// Computes w[dx] for dx from lo to hi (within reach): a point's at |dy| = b,
// or a line's. The left of the source is mirrored from its right where that
// holds it: the weight of -dx is the weight of dx, as -dx rounds to the
// negated float.
//
// The kernels compute whole vectors, past `hi` by up to VECTOR_ROUNDING - 1
// into the zeros after it (w must have room): what lands there is the weight
// of a dx beyond the source's reach, 0, or, where the columns its sources
// need end before its reach, the weight of a column beyond the region's, which
// no pixel reads. Past the end of a part before `hi`, they write the weights
// that are there already.
void fill_weights(double *w, std::int64_t lo, std::int64_t hi, std::int64_t b, int radius, bool point,
                  const ROW_KERNELS &k)
{
   if (radius == 0) {
      w[0] = 1.0; // the source's own pixel, with its full colour
      return;
   }
   const double dy2 = double(b) * double(b), r = double(radius);
   auto compute = [&](std::int64_t from, std::int64_t to) {
      if (from > to)
         return;
      const int n = int((to - from + VECTOR_ROUNDING) / VECTOR_ROUNDING * VECTOR_ROUNDING);
      if (point)
         k.point_weights(w + from, double(from), dy2, r, n);
      else
         k.line_weights(w + from, double(from), r, n);
   };
   const std::int64_t right_lo = std::max<std::int64_t>(lo, 0);
   const std::int64_t left_hi = std::min<std::int64_t>(hi, -1);
   const std::int64_t mirror_lo = std::max(lo, -hi), mirror_hi = std::min(left_hi, -right_lo);
   if (right_lo <= hi && mirror_lo <= mirror_hi) {
      compute(mirror_hi + 1, left_hi); // may run on into the right: computed again after
      compute(right_lo, hi);
      k.mirror(w + mirror_lo, w - mirror_lo, int(mirror_hi - mirror_lo + 1));
      compute(lo, mirror_lo - 1); // may run on into the mirrored part: the same weights
   } else {
      compute(lo, left_hi);
      compute(right_lo, hi);
   }
}

// Lays out weights w[dx], dx from lo to hi, at row with PAD entries on either
// side, and computes them; the last `before` entries ahead of them and the
// first `after` behind them are zeros (at most PAD each).
void fill_padded_row(double *row, std::int64_t lo, std::int64_t hi, std::int64_t b, int radius,
                     bool point, const ROW_KERNELS &k, int before = PAD, int after = PAD)
{
   std::fill_n(row + PAD - before, before, 0.0);
   std::fill_n(row + PAD + (hi - lo + 1), after, 0.0);
   fill_weights(row + PAD - lo, lo, hi, b, radius, point, k);
}

// Where entry a of row b of a point table is.
double *point_entry(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t a)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   return t.storage + t.row_start[i] + (a - t.row_lo[i]);
}

// The entries a = lo .. hi of row b of a point table that can be copied from
// the rows before it (none where lo > hi): the weight at (a, b) is the weight
// at (b, a), the same sum of the same two exact squares, so entry a < b of
// row b is entry b of row a, which each row a from the table's first holds
// where the table's columns reach b (a^2 + b^2 within the radius puts b
// within row a's reach).
void copied_entries(const WEIGHT_TABLE &t, std::int64_t b, std::int64_t *lo, std::int64_t *hi)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   *lo = std::max<std::int64_t>(t.row_lo[i], t.b_lo);
   *hi = b > t.dx_hi ? *lo - 1 : std::min<std::int64_t>(t.row_hi[i], b - 1);
}

// Row b of a point table, w[a] from row_lo to row_hi, but the entries
// copy_lo .. copy_hi, which are left to be copied; and the zeros after
// (point_row_layout()).
void compute_point_row(WEIGHT_TABLE &t, std::int64_t b, std::int64_t copy_lo, std::int64_t copy_hi,
                       const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   const std::int64_t lo = t.row_lo[i], hi = t.row_hi[i];
   if (lo > hi)
      return;
   double *row = t.storage + t.row_start[i]; // w[lo]
   std::memset(row + (hi - lo + 1), 0, std::size_t(t.after) * sizeof *row); // all bits 0: +0.0
   if (t.radius == 0) {
      row[0] = 1.0; // the source's own pixel, with its full colour
      return;
   }
   const double dy2 = double(b) * double(b), radius = double(t.radius);
   auto compute = [&](std::int64_t from, std::int64_t to) { // may run on past `to`: see fill_weights()
      if (from <= to)
         k.point_weights(row + (from - lo), double(from), dy2, radius,
                         int((to - from + VECTOR_ROUNDING) / VECTOR_ROUNDING * VECTOR_ROUNDING));
   };
   if (copy_lo > copy_hi) {
      compute(lo, hi);
   } else {
      compute(lo, copy_lo - 1); // may run on into the copies, to be overwritten
      compute(copy_hi + 1, hi);
   }
}

// The entries before row b's first, mirrored (point_row_layout()), once the
// others are in place.
void mirror_point_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   t.filled[i] = 1;
   if (t.before > 0 && t.row_lo[i] <= t.row_hi[i]) { // row_lo is 0: w[-a] = w[a]
      double *row = t.storage + t.row_start[i];
      k.mirror(row - t.before, row + t.before, t.before);
   }
}

// Row b of a point table, all computed: for a row wanted on its own.
void fill_point_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   compute_point_row(t, b, 1, 0, k); // copies 1 .. 0: none
   mirror_point_row(t, b, k);
}

// A whole point table, its rows in order, copying what the rows before give
// (copied_entries()). Each TRANSPOSE_BLOCK rows at a time: their copies come,
// where they can, TRANSPOSE_BLOCK columns at a time, from as many rows before
// them read across, one transposed block each; the rest one by one.
void fill_point_table(WEIGHT_TABLE &t, const ROW_KERNELS &k)
{
   for (std::int64_t first = t.b_lo; first <= t.b_hi; first += TRANSPOSE_BLOCK) {
      const int rows = int(std::min<std::int64_t>(TRANSPOSE_BLOCK, t.b_hi - first + 1));
      std::int64_t copy_lo[TRANSPOSE_BLOCK], copy_hi[TRANSPOSE_BLOCK];
      std::int64_t blocks_lo = INT64_MIN, blocks_hi = INT64_MAX; // what every row copies
      for (int r = 0; r < rows; r++) {
         copied_entries(t, first + r, &copy_lo[r], &copy_hi[r]);
         compute_point_row(t, first + r, copy_lo[r], copy_hi[r], k);
         blocks_lo = std::max(blocks_lo, copy_lo[r]);
         blocks_hi = std::min(blocks_hi, copy_hi[r]); // below first: the rows read are complete
      }
      std::int64_t a = blocks_lo;
      if (rows == TRANSPOSE_BLOCK) {
         for (; a + TRANSPOSE_BLOCK - 1 <= blocks_hi; a += TRANSPOSE_BLOCK) {
            double *out[TRANSPOSE_BLOCK];
            const double *in[TRANSPOSE_BLOCK];
            for (int r = 0; r < TRANSPOSE_BLOCK; r++) {
               out[r] = point_entry(t, first + r, a);
               in[r] = point_entry(t, a + r, first);
            }
            k.transpose_block(out, in);
         }
      }
      for (int r = 0; r < rows; r++) {
         const std::int64_t b = first + r;
         for (std::int64_t c = std::max(copy_lo[r], a); c <= copy_hi[r]; c++)
            *point_entry(t, b, c) = *point_entry(t, c, b); // row c < b: computed there
         mirror_point_row(t, b, k);
      }
   }
}

// Row b of a table, computed when first asked for: where its column row_lo is.
const double *table_row(WEIGHT_TABLE &t, std::int64_t b, const ROW_KERNELS &k)
{
   const std::size_t i = std::size_t(b - t.b_lo);
   double *row = t.storage + t.row_start[i];
   if (!t.filled[i]) {
      if (t.point) {
         fill_point_row(t, b, k);
      } else {
         fill_padded_row(row - PAD, t.row_lo[i], t.row_hi[i], b, t.radius, false, k);
         t.filled[i] = 1;
      }
   }
   return row;
}

// Shares tables between the points of one radius below 2^24 and between the
// vertical lines of one radius, taking first those that save the most
// computing per byte, as long as they fit the budget together. Memory that
// lasts the whole render costs more than the arithmetic it saves unless each
// weight in it is read at least twice (MIN_TABLE_USES): points without a table
// have their rows computed as they come instead, into memory that every row
// reuses, each row's left half mirrored from its right. Tables for a radius
// of 0 are a few bytes and always made: their only weight is 1.
void plan_tables(ROW_PLAN &plan)
{
   std::vector<std::uint64_t> keys; // shape, radius, source
   for (std::size_t i = 0; i < plan.sources.size(); i++) {
      const PLANNED_SOURCE &p = plan.sources[i];
      if ((p.shape == SHAPE_POINT && p.radius < EXACT_IN_FLOAT) || p.shape == SHAPE_COLUMN)
         keys.push_back(std::uint64_t(p.shape == SHAPE_POINT) << 62 | std::uint64_t(p.radius) << 31 | i);
   }
   std::sort(keys.begin(), keys.end());

   std::vector<CANDIDATE> candidates;
   std::int64_t budget = TABLE_BUDGET_BYTES;
   for (std::size_t k = 0; k < keys.size();) {
      CANDIDATE c;
      c.table.point = keys[k] >> 62;
      c.table.radius = int(keys[k] >> 31 & 0x7fffffffu);
      const std::uint64_t group = keys[k] >> 31;
      for (; k < keys.size() && keys[k] >> 31 == group; k++)
         c.users.push_back(int(keys[k] & 0x7fffffffu));
      if (c.table.radius == 0) {
         if (!shape_table(c, plan, INT64_MAX))
            continue;
         budget -= c.bytes;
         c.saving = HUGE_VAL;
      } else if (!shape_table(c, plan, TABLE_BUDGET_BYTES) || c.uses < MIN_TABLE_USES) {
         continue;
      }
      candidates.push_back(std::move(c));
   }
   std::sort(candidates.begin(), candidates.end(),
             [](const CANDIDATE &a, const CANDIDATE &b) { return a.saving > b.saving; });

   std::int64_t size = 0;
   for (CANDIDATE &c : candidates) {
      if (c.table.radius != 0) {
         if (c.bytes > budget)
            continue;
         budget -= c.bytes;
      }
      lay_out_table(c.table, &size);
      const int index = int(plan.tables.size());
      for (int i : c.users)
         plan.sources[std::size_t(i)].table = index;
      plan.tables.push_back(std::move(c.table));
   }
   if (plan.tables.empty())
      return;
   plan.table_memory = unset<double>(std::size_t(size + TABLE_ALIGNMENT - 1));
   double *const storage = aligned(plan.table_memory.get());
   for (WEIGHT_TABLE &t : plan.tables) {
      t.storage = storage;
      if (!t.point) {
         table_row(t, 0, *plan.kernels); // every row needs it
      } else if (plan.kernels->copy_weights) {
         fill_point_table(t, *plan.kernels);
      }
   }
}

// ---------------------------------------------------------------------------
// The sweep: the sources that reach row y, in list order.

void advance_to_row(ROW_PLAN &plan, int y)
{
   if (plan.swept && y < plan.row) { // back up: start again
      plan.cursor = 0;
      plan.active.clear();
      plan.next_retire = INT_MAX;
      plan.previous_valid = false;
   }
   if (plan.swept && y == plan.row)
      return;
   plan.swept = true;
   plan.row = y;
   plan.active_changed = false;
   const std::vector<PLANNED_SOURCE> &sources = plan.sources;
   plan.joining.clear();
   for (; plan.cursor < sources.size() && sources[plan.cursor].first_row <= y; plan.cursor++)
      if (sources[plan.cursor].last_row >= y)
         plan.joining.push_back(int(plan.cursor));
   if (plan.joining.empty() && plan.next_retire >= y)
      return;

   auto by_index = [&sources](int a, int b) { return sources[std::size_t(a)].index < sources[std::size_t(b)].index; };
   if (!std::is_sorted(plan.joining.begin(), plan.joining.end(), by_index)) // rows were skipped
      std::sort(plan.joining.begin(), plan.joining.end(), by_index);
   plan.merged.clear();
   plan.next_retire = INT_MAX;
   std::size_t j = 0;
   auto take = [&](int i) {
      plan.merged.push_back(i);
      plan.next_retire = std::min(plan.next_retire, sources[std::size_t(i)].last_row);
   };
   for (int i : plan.active) {
      if (sources[std::size_t(i)].last_row < y)
         continue;
      for (; j < plan.joining.size() && by_index(plan.joining[j], i); j++)
         take(plan.joining[j]);
      take(i);
   }
   for (; j < plan.joining.size(); j++)
      take(plan.joining[j]);
   plan.active.swap(plan.merged);
   plan.active_changed = true;
   plan.active_invariant = std::all_of(plan.active.begin(), plan.active.end(), [&sources](int i) {
      const SHAPE shape = sources[std::size_t(i)].shape;
      return shape == SHAPE_EVERYWHERE || shape == SHAPE_COLUMN;
   });
   bool points_on_the_spot = false, lines = false;
   for (int i : plan.active) {
      const PLANNED_SOURCE &p = sources[std::size_t(i)];
      points_on_the_spot |= p.shape == SHAPE_POINT && p.radius >= EXACT_IN_FLOAT;
      lines |= p.shape == SHAPE_ROW;
   }
   plan.active_reusable = !plan.active_invariant && !points_on_the_spot;
   plan.active_lines = lines;
}

// ---------------------------------------------------------------------------
// The items of a row.

void clear_batch(ROW_PLAN &plan)
{
   plan.items.clear();
   plan.spans.clear();
   plan.item_channels = 0;
   plan.scratch_used = 0;
}

// Gives the batch's items to the kernels (see TILE_ROW): into the sums
// between batches, or at the last, packed into the row; only the last keeps
// its items.
void render_batch(ROW_PLAN &plan, ROW_STATE &st, bool last)
{
   const int tiles = (st.count + plan.tile_width - 1) / plan.tile_width;
   const int n = int(plan.items.size());
   // The tiles of item i: first_tile(i) .. end_tile(i) - 1, those beyond the
   // tiles rendered in the last.
   auto first_tile = [&](int i) { return std::min(plan.spans[std::size_t(i)].lo >> plan.tile_shift, tiles); };
   auto end_tile = [&](int i) { return std::min((plan.spans[std::size_t(i)].hi >> plan.tile_shift) + 1, tiles); };
   if (n <= 64) {
      std::fill(plan.start_masks.begin(), plan.start_masks.begin() + tiles + 1, 0);
      std::fill(plan.end_masks.begin(), plan.end_masks.begin() + tiles + 1, 0);
      for (int i = 0; i < n; i++) {
         plan.start_masks[std::size_t(first_tile(i))] |= std::uint64_t{1} << i;
         plan.end_masks[std::size_t(end_tile(i))] |= std::uint64_t{1} << i;
      }
   } else {
      // The items by first and by end tile.
      std::fill(plan.start_at.begin(), plan.start_at.begin() + tiles + 2, 0);
      std::fill(plan.end_at.begin(), plan.end_at.begin() + tiles + 2, 0);
      for (int i = 0; i < n; i++) {
         plan.start_at[std::size_t(first_tile(i)) + 1]++;
         plan.end_at[std::size_t(end_tile(i)) + 1]++;
      }
      for (int t = 1; t < tiles + 2; t++) {
         plan.start_at[std::size_t(t)] += plan.start_at[std::size_t(t) - 1];
         plan.end_at[std::size_t(t)] += plan.end_at[std::size_t(t) - 1];
      }
      for (int i = 0; i < n; i++) {
         plan.starts[std::size_t(plan.start_at[std::size_t(first_tile(i))]++)] = i;
         plan.ends[std::size_t(plan.end_at[std::size_t(end_tile(i))]++)] = i;
      }
      for (int t = tiles + 1; t > 0; t--) {
         plan.start_at[std::size_t(t)] = plan.start_at[std::size_t(t) - 1];
         plan.end_at[std::size_t(t)] = plan.end_at[std::size_t(t) - 1];
      }
      plan.start_at[0] = plan.end_at[0] = 0;
   }

   TILE_ROW row; // every field set below: clearing it first would cost a string instruction a row
   row.items = plan.items.data();
   row.item_count = n;
   row.start_masks = plan.start_masks.data();
   row.end_masks = plan.end_masks.data();
   row.start_at = plan.start_at.data();
   row.starts = plan.starts.data();
   row.end_at = plan.end_at.data();
   row.ends = plan.ends.data();
   row.active = plan.active_bits.data();
   row.tiles = tiles;
   row.width = st.count;
   row.negative_sums = st.lo[0] < 0 || st.lo[1] < 0 || st.lo[2] < 0;
   for (int ch = 0; ch < 3; ch++) {
      row.base[ch] = st.base[ch];
      row.shifts[ch] = plan.format.shifts[ch];
   }
   row.fill = plan.format.fill_bits;
   row.sums_in = st.batches > 0 ? plan.sums.get() : nullptr;
   row.sums_out = last ? nullptr : plan.sums.get();
   row.out = st.out;
   plan.kernels->render_tiles(row);

   st.batches++;
   if (!last)
      clear_batch(plan);
}


} // namespace

// Whether a row-wide product p, added to every sum s of the row and truncated
// (sum = (int)(p + s), two roundings), is the same as adding a whole number k
// to every sum; if so, sets *k. The sums are whole numbers within [lo, hi],
// and every result stays below 2^31 in magnitude (the caller checks).
//
// Exact when:
// - p is a whole number: s + p is exact, k = p.
// - p > 0 and every s >= 0, with frac(p) <= 1 - 2^-20: then k = floor(p).
//   With n = s + floor(p) + 1, the exact sum x = s + p lies in
//   [n - 1, n - 2^-20]. Both ends are doubles (below 2^31 doubles are 2^-22
//   apart or closer), so x rounds to a double in that range too, whose
//   truncation is n - 1. Closer to 1, s + p may round up to n: for s near
//   2^30 the doubles are 2^-22 apart, and 0.9999999 + 2^30 truncates to 2^30.
// - p < 0 and every s <= 0, with frac(-p) <= 1 - 2^-20: the same mirrored
//   (rounding to nearest is symmetric), k = -floor(-p).
// When s and p differ in sign, truncation toward zero rounds some sums down
// and others up: no single k serves, and the item stays a product.
bool fold_row_wide(double p, std::int64_t lo, std::int64_t hi, double *k)
{
   const double FRACTION_LIMIT = 1.0 - 1.0 / double(1 << 20);
   const double whole = std::floor(p);
   if (whole == p) {
      *k = p;
      return true;
   }
   if (p > 0 && lo >= 0 && p - whole <= FRACTION_LIMIT) { // p - whole: exact
      *k = whole;
      return true;
   }
   const double whole_negated = std::floor(-p);
   if (p < 0 && hi <= 0 && -p - whole_negated <= FRACTION_LIMIT) {
      *k = -whole_negated;
      return true;
   }
   return false;
}

namespace {

// Copies red, green and blue one by one: std::copy of the three became a
// call to memmove, whose wide stores the next read of them waited for.
template <class T> void copy_channels(const T from[3], T to[3])
{
   for (int ch = 0; ch < 3; ch++)
      to[ch] = from[ch];
}

bool within_sum_range(const std::int64_t lo[3], const std::int64_t hi[3])
{
   for (int ch = 0; ch < 3; ch++)
      if (lo[ch] < -SUM_MAX || hi[ch] > SUM_MAX)
         return false;
   return true;
}

// Starts an item at the end of the batch, every field 0. It is built in place:
// a copy of one built elsewhere would be read back before its parts were
// written (the processor cannot forward such stores), at a cost per item.
ROW_ITEM &new_item(ROW_PLAN &plan)
{
   return plan.items.emplace_back();
}

// Sets the bounds of every sum, new_lo and new_hi; once they leave int range,
// the next item and every later one of the row saturate.
void commit_bounds(ROW_STATE &st, const std::int64_t new_lo[3], const std::int64_t new_hi[3])
{
   if (!st.saturating && !within_sum_range(new_lo, new_hi))
      st.saturating = true;
   for (int ch = 0; ch < 3; ch++) {
      st.lo[ch] = std::max(new_lo[ch], std::int64_t{INT_MIN});
      st.hi[ch] = std::min(new_hi[ch], std::int64_t{INT_MAX});
   }
}

// The number of channels an item changes.
int channel_count(const ROW_ITEM &item)
{
   return (item.channels & 1) + (item.channels >> 1 & 1) + (item.channels >> 2 & 1);
}

// Finishes the last item, made after the bounds that it may reach were set,
// which reaches strip columns lo .. hi.
void finish_last_item(ROW_PLAN &plan, const ROW_STATE &st, std::int64_t lo, std::int64_t hi, int source)
{
   ROW_ITEM &item = plan.items.back();
   item.saturate = st.saturating;
   finish_item(item);
   plan.spans.push_back({std::int32_t(lo), std::int32_t(hi), source});
   plan.item_channels += channel_count(item) * (hi - lo + 1);
}

// Widens the bounds of every sum by a source whose weights vary along the row:
// a weight is 0..1, so the weighted component lies between 0 and c.
void bound_varying(ROW_STATE &st, const PLANNED_SOURCE &p)
{
   if (!st.varying) {
      st.varying = true;
      for (int ch = 0; ch < 3; ch++)
         st.lo[ch] = st.hi[ch] = st.base[ch];
   }
   std::int64_t new_lo[3], new_hi[3];
   for (int ch = 0; ch < 3; ch++) {
      const std::int64_t c = std::int64_t(p.component[ch]);
      new_lo[ch] = st.lo[ch] + std::min<std::int64_t>(c, 0);
      new_hi[ch] = st.hi[ch] + std::max<std::int64_t>(c, 0);
   }
   commit_bounds(st, new_lo, new_hi);
}

// An item of a varying source, of the given kind, over strip columns lo .. hi,
// once bound_varying() has taken the source in; the caller says where its
// weights come from.
ROW_ITEM &varying_item(ROW_PLAN &plan, const ROW_STATE &st, const PLANNED_SOURCE &p, int kind,
                       std::int64_t lo, std::int64_t hi)
{
   ROW_ITEM &item = new_item(plan);
   item.kind = kind;
   copy_channels(p.component, item.value);
   finish_last_item(plan, st, lo, hi, int(&p - plan.sources.data()));
   return item;
}

// What a source of weight w on every pixel of the row does to the sums once
// one source varies along the row: nothing, a whole number added to each
// (fold_row_wide()), or the product added and truncated; and the sums' bounds
// after it.
struct ROW_WIDE_STEP {
   int kind; // ITEM_INTEGER, ITEM_CONSTANT, or -1: nothing
   double value[3];
   std::int64_t lo[3], hi[3];
};

ROW_WIDE_STEP row_wide_step(const ROW_STATE &st, const PLANNED_SOURCE &p, double w)
{
   ROW_WIDE_STEP step;
   double product[3];
   for (int ch = 0; ch < 3; ch++)
      product[ch] = w * p.component[ch];
   bool fold = !st.saturating;
   for (int ch = 0; ch < 3 && fold; ch++) {
      fold = fold_row_wide(product[ch], st.lo[ch], st.hi[ch], &step.value[ch]);
      if (fold) { // else the value is not set
         step.lo[ch] = st.lo[ch] + std::int64_t(step.value[ch]);
         step.hi[ch] = st.hi[ch] + std::int64_t(step.value[ch]);
      }
   }
   if (fold && within_sum_range(step.lo, step.hi)) {
      const bool nothing = step.value[0] == 0 && step.value[1] == 0 && step.value[2] == 0;
      step.kind = nothing ? -1 : ITEM_INTEGER;
      return step;
   }
   step.kind = ITEM_CONSTANT;
   for (int ch = 0; ch < 3; ch++) {
      step.value[ch] = product[ch];
      step.lo[ch] = st.lo[ch] + std::int64_t(std::floor(std::min(product[ch], 0.0)));
      step.hi[ch] = st.hi[ch] + std::int64_t(std::ceil(std::max(product[ch], 0.0)));
   }
   return step;
}

// Whether a step adds its whole number to the item before it, as two whole
// numbers in a row add up (before: nullptr where there is none).
bool adds_up(const ROW_WIDE_STEP &step, const ROW_ITEM *before)
{
   return step.kind == ITEM_INTEGER && before && before->kind == ITEM_INTEGER;
}

// Adds a step's whole number to the item before it (adds_up()); the sums
// stay within int range, as the step's bounds say.
void add_up(ROW_ITEM &before, ROW_STATE &st, const ROW_WIDE_STEP &step)
{
   for (int ch = 0; ch < 3; ch++)
      before.value[ch] += step.value[ch];
   finish_item(before);
   copy_channels(step.lo, st.lo);
   copy_channels(step.hi, st.hi);
}

// A source with the same weight w on every pixel of the row.
void add_row_wide(ROW_PLAN &plan, ROW_STATE &st, const PLANNED_SOURCE &p, double w)
{
   if (!st.varying) {
      for (int ch = 0; ch < 3; ch++)
         st.base[ch] = truncate_sum(w * p.component[ch] + double(st.base[ch]));
      return;
   }
   const ROW_WIDE_STEP step = row_wide_step(st, p, w);
   if (step.kind < 0)
      return; // adds nothing
   if (adds_up(step, plan.items.empty() ? nullptr : &plan.items.back())) {
      add_up(plan.items.back(), st, step);
      return;
   }
   ROW_ITEM &item = new_item(plan);
   item.kind = step.kind;
   copy_channels(step.value, item.value);
   commit_bounds(st, step.lo, step.hi);
   finish_last_item(plan, st, 0, plan.width - 1, int(&p - plan.sources.data()));
}

// The strip columns lo .. hi within `half` columns of a source's (none where lo > hi).
void columns_within(const ROW_PLAN &plan, const PLANNED_SOURCE &p, std::int64_t half, std::int64_t *lo,
                    std::int64_t *hi)
{
   const std::int64_t x0 = plan.region.x0;
   *lo = std::max<std::int64_t>(p.x - half, x0) - x0;
   *hi = std::min<std::int64_t>(p.x + half, plan.region.x1 - 1) - x0;
}

// The strip columns lo .. hi that a point with a table reaches on row
// |dy| = b of it (none where lo > hi).
void table_point_reach(const ROW_PLAN &plan, const PLANNED_SOURCE &p, std::int64_t b, std::int64_t *lo,
                       std::int64_t *hi)
{
   const WEIGHT_TABLE &t = plan.tables[std::size_t(p.table)];
   columns_within(plan, p, t.half[std::size_t(b - t.b_lo)], lo, hi);
}

// Room in the batch's scratch for the weights of a point without a table over
// strip columns lo .. hi, or nullptr where it is full.
double *scratch_row(ROW_PLAN &plan, std::int64_t lo, std::int64_t hi)
{
   const std::size_t size = std::size_t(hi - lo + 1 + 2 * PAD);
   if (plan.scratch_used + size > plan.scratch_size)
      return nullptr;
   double *row = plan.scratch.get() + plan.scratch_used;
   plan.scratch_used += size;
   return row;
}

// Computes into row, from scratch_row(), the weights of a point without a
// table (of a radius below EXACT_IN_FLOAT) on row |dy| = b of it, over strip
// columns lo .. hi, and points its item at them.
void compute_point_item(const ROW_PLAN &plan, const PLANNED_SOURCE &p, std::int64_t b, std::int64_t lo,
                        std::int64_t hi, double *row, ROW_ITEM &item)
{
   const std::int64_t x0 = plan.region.x0, dx_lo = x0 + lo - p.x, dx_hi = x0 + hi - p.x;
   // Zeros where the tiles that hold its columns read beyond them: no more.
   const int tile_end = plan.tile_width - 1;
   fill_padded_row(row, dx_lo, dx_hi, b, p.radius, true, *plan.kernels, int(lo & tile_end),
                   int(tile_end - (hi & tile_end)));
   item.weights = row;
   item.offset = PAD + (x0 - p.x) - dx_lo;
   // What the weights are, for telling rows apart (the scratch is reused).
   item.first_dx = double(x0 - p.x);
   item.dy2 = double(b) * double(b);
   item.radius = p.radius;
}

// How a point with a table reads row |dy| = b of it: backwards left of the
// tile that holds the source's column, forwards from that tile's first
// column, split, on (see point_row_layout()).
struct POINT_PARTS {
   const double *row;
   std::int64_t split;
   std::ptrdiff_t backward_offset, forward_offset; // ROW_ITEM::offset of each part
};

POINT_PARTS point_parts(ROW_PLAN &plan, const PLANNED_SOURCE &p, std::int64_t b)
{
   WEIGHT_TABLE &t = plan.tables[std::size_t(p.table)];
   const std::int64_t first = t.row_lo[std::size_t(b - t.b_lo)];
   const std::int64_t column = std::int64_t{p.x} - plan.region.x0;
   POINT_PARTS parts;
   parts.row = table_row(t, b, *plan.kernels);
   parts.split = column - (column & (plan.tile_width - 1));
   parts.backward_offset = column - first; // column i: w[column - i]
   parts.forward_offset = -column - first; // column i: w[i - column]
   return parts;
}

// The items of a point with a table on row |dy| = b of it, which reaches
// columns lo .. hi. The two parts share no column: they are one source to the
// sums' bounds.
void add_table_point(ROW_PLAN &plan, ROW_STATE &st, const PLANNED_SOURCE &p, std::int64_t b,
                     std::int64_t lo, std::int64_t hi)
{
   const POINT_PARTS parts = point_parts(plan, p, b);
   bound_varying(st, p);
   if (lo < parts.split) {
      ROW_ITEM &item = varying_item(plan, st, p, ITEM_BACKWARD, lo, std::min(hi, parts.split - 1));
      item.weights = parts.row;
      item.offset = parts.backward_offset;
   }
   if (hi >= parts.split) {
      ROW_ITEM &item = varying_item(plan, st, p, ITEM_TABLE, std::max(lo, parts.split), hi);
      item.weights = parts.row;
      item.offset = parts.forward_offset;
   }
}

// The item of a point source on row y, if it reaches any column of it.
void add_point(ROW_PLAN &plan, ROW_STATE &st, const PLANNED_SOURCE &p, int y)
{
   const std::int64_t dy = std::int64_t{p.y} - y;
   const std::int64_t b = std::llabs(dy);
   if (p.table >= 0) {
      std::int64_t lo, hi;
      table_point_reach(plan, p, b, &lo, &hi);
      if (lo <= hi)
         add_table_point(plan, st, p, b, lo, hi);
      return;
   }
   std::int64_t half;
   double fdy2 = 0;
   if (p.radius < EXACT_IN_FLOAT) {
      half = isqrt(std::int64_t{p.radius} * p.radius - b * b);
   } else {
      fdy2 = float_square(dy);
      if (!point_reaches(0, fdy2, p.radius))
         return;
      half = last_reached(0, rounded_reach(p.radius),
                          [&](std::int64_t a) { return point_reaches(a, fdy2, p.radius); });
   }
   std::int64_t lo, hi;
   columns_within(plan, p, half, &lo, &hi);
   if (lo > hi)
      return;

   if (p.radius < EXACT_IN_FLOAT) {
      // This row's weights, computed now into the batch's scratch.
      double *row = scratch_row(plan, lo, hi);
      if (!row) {
         render_batch(plan, st, false); // frees the scratch, which holds a row
         row = scratch_row(plan, lo, hi);
      }
      bound_varying(st, p);
      compute_point_item(plan, p, b, lo, hi, row, varying_item(plan, st, p, ITEM_TABLE, lo, hi));
   } else {
      bound_varying(st, p);
      ROW_ITEM &item = varying_item(plan, st, p, ITEM_POINT, lo, hi);
      item.first_dx = double(plan.region.x0 - std::int64_t{p.x});
      item.dy2 = fdy2;
      item.radius = p.radius;
   }
}

void add_column(ROW_PLAN &plan, ROW_STATE &st, const PLANNED_SOURCE &p)
{
   const std::int64_t x0 = plan.region.x0;
   const std::int64_t lo = std::max<std::int64_t>(std::int64_t{p.x} - p.radius, x0) - x0;
   const std::int64_t hi = std::min<std::int64_t>(std::int64_t{p.x} + p.radius, plan.region.x1 - 1) - x0;
   bound_varying(st, p);
   if (p.table >= 0) {
      const WEIGHT_TABLE &t = plan.tables[std::size_t(p.table)];
      ROW_ITEM &item = varying_item(plan, st, p, ITEM_TABLE, lo, hi);
      item.weights = t.storage + t.row_start[0];
      item.offset = (x0 - p.x) - t.row_lo[0];
   } else {
      ROW_ITEM &item = varying_item(plan, st, p, ITEM_LINE, lo, hi);
      item.first_dx = double(x0 - p.x);
      item.radius = p.radius;
   }
}

// The weight on row y of a source of the same weight on every pixel of a row;
// false where it adds nothing to the row (a horizontal line at exactly its
// radius: weight 0).
bool row_wide_weight(const PLANNED_SOURCE &p, int y, double *w)
{
   *w = p.shape == SHAPE_EVERYWHERE ? p.weight : weight_at(std::fabs(double(std::int64_t{p.y} - y)), p.radius);
   return p.shape == SHAPE_EVERYWHERE || *w != 0.0;
}

void add_source(ROW_PLAN &plan, ROW_STATE &st, const PLANNED_SOURCE &p, int y)
{
   switch (p.shape) {
   case SHAPE_EVERYWHERE:
   case SHAPE_ROW: {
      double w;
      if (row_wide_weight(p, y, &w))
         add_row_wide(plan, st, p, w);
      return;
   }
   case SHAPE_COLUMN:
      add_column(plan, st, p);
      return;
   case SHAPE_POINT:
      add_point(plan, st, p, y);
      return;
   }
}

// A row's state before its first source: field by field, which costs less
// than clearing the whole record at every row (a string instruction).
ROW_STATE start_row(std::uint32_t *out, int count)
{
   ROW_STATE st;
   for (int ch = 0; ch < 3; ch++) {
      st.base[ch] = 0;
      st.lo[ch] = st.hi[ch] = 0;
   }
   st.varying = st.saturating = false;
   st.batches = 0;
   st.out = out;
   st.count = count;
   return st;
}

// Row y's state, in st as start_row() leaves it, and the items of its
// row-wide sources, where horizontal lines are among the active sources
// (active_lines): the active sources in order, as add_source() takes them, on
// the last row's items. Row-wide sources ahead of the first that varies along
// the row change the base. Sources that vary widen the sums' bounds
// (bound_varying()). Row-wide sources after them change their own item, or
// the whole number just before, as add_row_wide() adds theirs to it, where
// they did the same on the last row: whether one folds into a whole number,
// or adds nothing, may change from row to row. Every item's steps saturate or
// not as the bounds then say. Returns false where the items would not be
// those add_source() makes.
bool restate_row(ROW_PLAN &plan, ROW_STATE &st, int y)
{
   std::vector<ROW_ITEM> &items = plan.previous_items;
   const std::vector<SPAN> &spans = plan.previous_spans;
   std::size_t j = 0; // the first item of the next source that has one
   auto finish_own_items = [&](int source) {
      for (; j < items.size() && spans[j].source == source; j++) {
         items[j].saturate = st.saturating;
         finish_item(items[j]);
      }
   };
   for (int i : plan.active) {
      const PLANNED_SOURCE &p = plan.sources[std::size_t(i)];
      if (p.shape == SHAPE_POINT || p.shape == SHAPE_COLUMN) {
         bound_varying(st, p);
         finish_own_items(i);
         continue;
      }
      double w;
      if (!row_wide_weight(p, y, &w)) {
         if (j < items.size() && spans[j].source == i)
            return false; // had an item
         continue;
      }
      if (!st.varying) {
         add_row_wide(plan, st, p, w); // the base alone, no item
         continue;
      }
      const ROW_WIDE_STEP step = row_wide_step(st, p, w);
      const bool had = j < items.size() && spans[j].source == i;
      if (step.kind < 0) {
         if (had)
            return false;
         continue;
      }
      // The item before, if any, was made or changed on this row.
      if (adds_up(step, j > 0 ? &items[j - 1] : nullptr)) {
         if (had)
            return false;
         add_up(items[j - 1], st, step);
         continue;
      }
      if (!had || items[j].kind != step.kind)
         return false;
      copy_channels(step.value, items[j].value);
      commit_bounds(st, step.lo, step.hi);
      finish_own_items(i);
   }
   return j == items.size();
}

// Makes row y's items from the last row's, where the same sources are active
// and all but points with tables and horizontal lines weigh the same on every
// row (active_reusable): every item stays as it was, with the same sums'
// bounds, but that each point reads another row of its table over other
// columns; with horizontal lines, the sums and the row-wide items are worked
// out again (restate_row()). Returns false where the items would not be
// those the row's sources make: a point would not have the parts it had (its
// reach crossed the first column of its tile, or left the strip), or a
// row-wide item not the kind; the last row's items are then changed and no
// longer to be compared with.
bool reuse_items(ROW_PLAN &plan, ROW_STATE &st, int y)
{
   // How the sums stand once the items are made. Worked out in st itself, which
   // is started again where that fails: a copy of a record just written
   // field by field waits for the writes to land (they cannot be forwarded).
   auto fail = [&plan, &st] {
      plan.previous_valid = false;
      st = start_row(st.out, st.count);
      return false;
   };
   if (plan.active_lines) {
      if (!restate_row(plan, st, y))
         return fail();
   } else {
      const ROW_STATE &last = plan.previous_state;
      copy_channels(last.base, st.base);
      copy_channels(last.lo, st.lo);
      copy_channels(last.hi, st.hi);
      st.varying = last.varying;
      st.saturating = last.saturating;
   }
   std::vector<ROW_ITEM> &items = plan.previous_items;
   std::vector<SPAN> &spans = plan.previous_spans;
   plan.scratch_used = 0; // the last row's weights are done with
   std::int64_t item_channels = 0;
   auto count_channels = [&](std::size_t i) {
      item_channels += channel_count(items[i]) * std::int64_t{spans[i].hi - spans[i].lo + 1};
   };
   for (std::size_t i = 0; i < items.size(); i++) {
      const int source = spans[i].source;
      if (plan.sources[std::size_t(source)].shape != SHAPE_POINT) {
         count_channels(i);
         continue;
      }
      const PLANNED_SOURCE &p = plan.sources[std::size_t(source)];
      const std::int64_t b = std::llabs(std::int64_t{p.y} - y);
      std::int64_t lo, hi;
      if (p.table < 0) { // one item over its reach, its weights computed now
         columns_within(plan, p, isqrt(std::int64_t{p.radius} * p.radius - b * b), &lo, &hi);
         double *row = lo <= hi ? scratch_row(plan, lo, hi) : nullptr;
         if (!row)
            return fail();
         compute_point_item(plan, p, b, lo, hi, row, items[i]);
         spans[i].lo = std::int32_t(lo);
         spans[i].hi = std::int32_t(hi);
         count_channels(i);
         continue;
      }
      table_point_reach(plan, p, b, &lo, &hi);
      const POINT_PARTS parts = point_parts(plan, p, b);
      const bool backward = items[i].kind == ITEM_BACKWARD;
      const bool forward = !backward || (i + 1 < items.size() && spans[i + 1].source == source);
      if (lo > hi || (lo < parts.split) != backward || (hi >= parts.split) != forward)
         return fail();
      if (backward) {
         items[i].weights = parts.row;
         items[i].offset = parts.backward_offset;
         spans[i].lo = std::int32_t(lo);
         spans[i].hi = std::int32_t(std::min(hi, parts.split - 1));
         count_channels(i);
         if (!forward)
            continue;
         i++;
      }
      items[i].weights = parts.row;
      items[i].offset = parts.forward_offset;
      spans[i].lo = std::int32_t(std::max(lo, parts.split));
      spans[i].hi = std::int32_t(hi);
      count_channels(i);
   }
   plan.items.swap(items);
   plan.spans.swap(spans);
   plan.item_channels = item_channels;
   return true;
}

// ---------------------------------------------------------------------------
// Rendering.

// One channel of a row in passes: the columns written .. holding sums, all
// others base (none written yet: every pixel holds base).
struct PASS_CHANNEL {
   std::int32_t *sums;
   std::int32_t base;
   int lo = 0, hi = -1; // the columns written
};

// Sets columns lo .. hi of a channel to its base; a call costs more than
// the test where there are none.
void fill_gap(const ROW_KERNELS &k, PASS_CHANNEL &ch, int lo, int hi)
{
   if (lo <= hi)
      k.fill_pass(ch.sums + lo, ch.base, hi - lo + 1);
}

// Applies weights to columns lo .. hi of a channel: w[i] for column lo + i,
// or w[-i] backwards. Columns written so far take the step from their sums,
// the others from base; those between stay base, now written.
void weighted_span(const ROW_KERNELS &k, PASS_CHANNEL &ch, const double *w, bool backward, double c,
                   int lo, int hi, int flags)
{
   auto pass = [&](int from, int to, int more) {
      if (from <= to)
         k.weighted_pass(ch.sums + from, backward ? w - (from - lo) : w + (from - lo), c, ch.base,
                         to - from + 1, flags | more | (backward ? PASS_BACKWARD : 0));
   };
   if (ch.lo > ch.hi) {
      pass(lo, hi, PASS_SET);
      ch.lo = lo;
      ch.hi = hi;
      return;
   }
   fill_gap(k, ch, hi + 1, ch.lo - 1); // the columns between, if any
   fill_gap(k, ch, ch.hi + 1, lo - 1);
   pass(lo, std::min(hi, ch.lo - 1), PASS_SET);
   pass(std::max(lo, ch.lo), std::min(hi, ch.hi), 0);
   pass(std::max(lo, ch.hi + 1), hi, PASS_SET);
   ch.lo = std::min(ch.lo, lo);
   ch.hi = std::max(ch.hi, hi);
}

// The row in passes over int sums: each item, in order, over the columns it
// reaches, on each of its channels. Only the columns an item has varied hold
// sums; row-wide items change the others' base.
void render_passes(ROW_PLAN &plan, ROW_STATE &st)
{
   const ROW_KERNELS &k = *plan.kernels;
   const int n = st.count;
   PASS_CHANNEL channels[3];
   for (int ch = 0; ch < 3; ch++) {
      channels[ch].sums = plan.pass_sums[ch];
      channels[ch].base = st.base[ch];
   }
   for (std::size_t i = 0; i < plan.items.size(); i++) {
      const ROW_ITEM &it = plan.items[i];
      if (it.kind == ITEM_CONSTANT || it.kind == ITEM_INTEGER) {
         for (int ch = 0; ch < 3; ch++) {
            if (!(it.channels >> ch & 1))
               continue;
            PASS_CHANNEL &c = channels[ch];
            const int count = c.hi - c.lo + 1;
            if (it.kind == ITEM_CONSTANT) {
               c.base = truncate_sum(it.value[ch] + double(c.base));
               if (count > 0)
                  k.product_pass(c.sums + c.lo, it.value[ch], count, it.saturate);
            } else {
               // Whole numbers that add up may pass int; the sums stay within
               // it, as the bounds say, so adding modulo 2^32 gives them: a
               // loop the compiler turns into vector adds of ints.
               c.base = std::int32_t(c.base + std::int64_t(it.value[ch]));
               const auto v = std::uint32_t(std::int64_t(it.value[ch]));
               for (int x = c.lo; x <= c.hi; x++)
                  c.sums[x] = std::int32_t(std::uint32_t(c.sums[x]) + v);
            }
         }
         continue;
      }
      const int lo = plan.spans[i].lo, hi = std::min(plan.spans[i].hi, n - 1);
      if (lo > hi)
         continue;
      const double *w = plan.pass_weights.get();
      if (it.kind == ITEM_TABLE)
         w = it.weights + (it.offset + lo);
      else if (it.kind == ITEM_BACKWARD)
         w = it.weights + (it.offset - lo);
      else if (it.kind == ITEM_POINT)
         k.point_weights(plan.pass_weights.get(), it.first_dx + lo, it.dy2, it.radius, hi - lo + 1);
      else
         k.line_weights(plan.pass_weights.get(), it.first_dx + lo, it.radius, hi - lo + 1);
      for (int ch = 0; ch < 3; ch++)
         if (it.channels >> ch & 1)
            weighted_span(k, channels[ch], w, it.kind == ITEM_BACKWARD, it.value[ch], lo, hi,
                          it.saturate ? PASS_SATURATE : 0);
   }
   for (PASS_CHANNEL &c : channels) {
      if (c.lo > c.hi) {
         fill_gap(k, c, 0, n - 1);
      } else {
         fill_gap(k, c, 0, c.lo - 1);
         fill_gap(k, c, c.hi + 1, n - 1);
      }
   }
   k.pack_pass(st.out, channels[0].sums, channels[1].sums, channels[2].sums, n, plan.format.shifts,
               plan.format.fill_bits, st.lo[0] < 0 || st.lo[1] < 0 || st.lo[2] < 0);
}

// Whether the row's items are few enough per pixel for passes to cost less than tiles.
bool few_items(const ROW_PLAN &plan)
{
   return double(plan.item_channels) <= plan.kernels->pass_density * double(plan.width);
}

bool same_item(const ROW_ITEM &a, const ROW_ITEM &b)
{
   return a.kind == b.kind && a.saturate == b.saturate && a.value[0] == b.value[0] && a.value[1] == b.value[1] &&
          a.value[2] == b.value[2] && a.weights == b.weights && a.offset == b.offset &&
          a.first_dx == b.first_dx && a.dy2 == b.dy2 && a.radius == b.radius;
}

// Whether the row about to be rendered is the previous one again.
bool same_as_previous(const ROW_PLAN &plan, const ROW_STATE &st)
{
   if (!plan.previous_valid || plan.items.size() != plan.previous_items.size())
      return false;
   if (st.base[0] != plan.previous_state.base[0] || st.base[1] != plan.previous_state.base[1] ||
       st.base[2] != plan.previous_state.base[2])
      return false;
   for (std::size_t i = 0; i < plan.items.size(); i++)
      if (!same_item(plan.items[i], plan.previous_items[i]))
         return false;
   return true;
}

// Writes the last row again to out. Rows that repeat it come from a copy of
// the renderer's own, made at the first of them: a row read just after it
// was written waits for the writes, and copying each row from the one just
// before measured 1.3-1.6 times as long as copying from one row.
void repeat_last_row(ROW_PLAN &plan, std::uint32_t *out, int count)
{
   if (!plan.repeated_valid) {
      std::memcpy(plan.repeated.get(), plan.last_row, sizeof *out * std::size_t(plan.width));
      plan.repeated_valid = true;
   }
   std::memcpy(out, plan.repeated.get(), sizeof *out * std::size_t(count));
}

} // namespace

bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels)
{
   if (!kernels || region.x1 <= region.x0 || region.y1 <= region.y0 ||
       std::int64_t{region.x1} - region.x0 > MAX_ROW_WIDTH)
      return false;
   auto plan = std::make_unique<ROW_PLAN>();
   plan->kernels = kernels;
   plan->region = region;
   plan->format = format;
   plan->width = region.x1 - region.x0;
   plan->tile_width = kernels->tile_width;
   while (1 << plan->tile_shift < plan->tile_width)
      plan->tile_shift++;
   plan->tiles = (plan->width + plan->tile_width - 1) / plan->tile_width;

   plan_sources(*plan, list);
   plan_tables(*plan);

   // A batch is given to the kernels once it holds BATCH_ITEMS items; a
   // source makes two at most.
   const std::size_t batch = std::min<std::size_t>(BATCH_ITEMS + 1, 2 * plan->sources.size());
   plan->items.reserve(batch);
   plan->previous_items.reserve(batch);
   plan->spans.reserve(batch);
   plan->previous_spans.reserve(batch);
   plan->starts.resize(batch);
   plan->ends.resize(batch);
   plan->start_at.resize(std::size_t(plan->tiles) + 2);
   plan->end_at.resize(std::size_t(plan->tiles) + 2);
   plan->start_masks.resize(std::size_t(plan->tiles) + 1);
   plan->end_masks.resize(std::size_t(plan->tiles) + 1);
   plan->active_bits.assign((batch + 63) / 64, 0);
   plan->sums = unset<double>(std::size_t(plan->tiles) * plan->tile_width * 3);
   const std::size_t ints = ALIGNMENT_BYTES / sizeof(std::int32_t);
   const std::size_t channel_ints = (std::size_t(plan->width) + ints - 1) / ints * ints;
   plan->pass_memory = unset<std::int32_t>(3 * channel_ints + ints - 1);
   std::int32_t *const sums = aligned(plan->pass_memory.get());
   for (int ch = 0; ch < 3; ch++)
      plan->pass_sums[ch] = sums + std::size_t(ch) * channel_ints;
   plan->pass_weights = unset<double>(std::size_t(plan->width));
   plan->repeated = unset<std::uint32_t>(std::size_t(plan->width));
   // Room for several rows of weights of the points without a table.
   for (const PLANNED_SOURCE &p : plan->sources)
      if (p.shape == SHAPE_POINT && p.table < 0 && p.radius < EXACT_IN_FLOAT) {
         plan->scratch_size = std::size_t(4 * (plan->width + 2 * PAD));
         plan->scratch = unset<double>(plan->scratch_size);
         break;
      }
   rows.plan = std::move(plan);
   return true;
}

void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count)
{
   ROW_PLAN &plan = *rows.plan;
   advance_to_row(plan, y);
   if (count <= 0)
      return;
   if (plan.active_invariant && !plan.active_changed && plan.last_row && plan.previous_valid) {
      // The same sources, each with the same weights as on the last row: the same row.
      repeat_last_row(plan, out, count);
      plan.last_row = count == plan.width ? out : nullptr;
      return;
   }

   ROW_STATE st = start_row(out, count);
   const bool reused = plan.active_reusable && !plan.active_changed && plan.previous_valid &&
                       reuse_items(plan, st, y);
   if (!reused) {
      clear_batch(plan);
      for (int i : plan.active) {
         add_source(plan, st, plan.sources[std::size_t(i)], y);
         if (plan.items.size() >= std::size_t(BATCH_ITEMS))
            render_batch(plan, st, false);
      }
   }

   bool repeats = false; // whether the row is the last one again
   if (st.batches > 0) {
      render_batch(plan, st, true);
      plan.previous_valid = false;
   } else {
      if (plan.items.empty()) { // the same sums everywhere
         std::fill(out, out + count, pack_pixel(st.base[0], st.base[1], st.base[2], plan.format.shifts, plan.format.fill_bits));
      } else if (!reused && plan.last_row && same_as_previous(plan, st)) { // reused: no last row's items to compare
         repeat_last_row(plan, out, count);
         repeats = true;
      } else if (few_items(plan)) {
         render_passes(plan, st);
      } else {
         render_batch(plan, st, true);
      }
      plan.previous_items.swap(plan.items); // for the next row to compare or reuse
      plan.previous_spans.swap(plan.spans);
      plan.previous_valid = true;
      plan.previous_state = st;
   }
   plan.repeated_valid = repeats;
   plan.last_row = count == plan.width ? out : nullptr;
}

} // namespace velmora
