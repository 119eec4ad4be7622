// The row renderer: a plan per render (what each source's weight depends on,
// which tables to build), then the rows one by one.

#include "row_renderer.h"

#include "source_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace velmora {

namespace {

const std::size_t TABLE_BUDGET_BYTES = 4u << 20;     // for all weight tables together
const std::int64_t EXACT_IN_FLOAT = std::int64_t{1} << 24; // integers below are exact floats
const std::int64_t SUM_LIMIT = std::int64_t{1} << 31;

enum SHAPE {
   SHAPE_EVERYWHERE, // one weight for every pixel (ambient, unknown kinds)
   SHAPE_ROW,        // one weight per row (horizontal lines)
   SHAPE_COLUMN,     // one weight per column (vertical lines)
   SHAPE_POINT       // a weight per (|dx|, |dy|) (points)
};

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

std::int64_t clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
   return std::min(std::max(v, lo), hi);
}

const double FULL_WEIGHT = 1.0;

} // namespace

// Weights of the point sources of one radius, by |dy| = b (rows) and |dx| = a
// (columns). Row b holds a from min_a (the nearest any of them gets to the
// image's columns) to half[b], the reach on that row.
struct POINT_TABLE {
   std::int64_t radius = 0, first_b = 0, last_b = -1, min_a = 0, max_a = 0;
   std::vector<std::int64_t> half;   // per b: the largest a stored
   std::vector<std::size_t> start;   // per b: where a = min_a is in weights
   std::unique_ptr<double[]> weights;
   std::int64_t copied = 0;          // entries that the (a, b) symmetry can give
   bool copies = false;              // whether it does: then all rows are filled at once
   std::vector<bool> filled;         // otherwise per b, whether its row is filled yet
};

// Part of a row that a source reaches, with the weight of its first pixel and
// the direction in which the weights of the following pixels are stored.
struct SEGMENT {
   int lo, hi; // columns relative to the row's first
   const double *weight;
   int step;
};

struct PLANNED_SOURCE {
   int shape = SHAPE_EVERYWHERE;
   std::int64_t x = 0, y = 0;
   int radius = 0;
   double component[3] = {0, 0, 0};
   double weight = 0;                     // SHAPE_EVERYWHERE
   const std::vector<double> *column = nullptr; // SHAPE_COLUMN: weights over [column_lo, column_hi)
   std::int64_t column_lo = 0, column_hi = 0;
   POINT_TABLE *table = nullptr;          // SHAPE_POINT with a shared table

   // The current row: the columns [lo, hi) the source reaches, and what it depends on.
   std::int64_t lo = 0, hi = 0;
   double row_weight = 0; // SHAPE_ROW
   double dy2 = 0;        // SHAPE_POINT without a table: the row's dy * dy, dy held as a float
};

ROW_RENDERER::ROW_RENDERER() = default;
ROW_RENDERER::ROW_RENDERER(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER &ROW_RENDERER::operator=(ROW_RENDERER &&) noexcept = default;
ROW_RENDERER::~ROW_RENDERER() = default;

namespace {

// Columns [lo, hi) of [x0, x1) within `reach` of column x.
void span_around(PLANNED_SOURCE &p, std::int64_t x, std::int64_t reach, int x0, int x1)
{
   p.lo = clamp64(x - reach, x0, x1);
   p.hi = clamp64(x + reach + 1, x0, x1);
}

// Where a point source of radius r < 2^24 reaches on row y: |dx| <= sqrt(r^2 - dy^2).
bool point_row_reach(const PLANNED_SOURCE &p, int y, std::int64_t *b, std::int64_t *half)
{
   *b = std::llabs(p.y - y);
   if (*b > p.radius)
      return false;
   *half = isqrt(std::int64_t{p.radius} * p.radius - *b * *b);
   return true;
}

// The weights a point source would compute without a table: the pixels it reaches.
std::int64_t direct_point_cost(const PLANNED_SOURCE &p, const ROW_RENDERER &rows)
{
   std::int64_t cost = 0, b, half;
   const std::int64_t first = clamp64(p.y - p.radius, rows.y0, rows.y1);
   const std::int64_t last = clamp64(p.y + p.radius + 1, rows.y0, rows.y1);
   for (std::int64_t y = first; y < last; y++)
      if (point_row_reach(p, int(y), &b, &half))
         cost += clamp64(p.x + half + 1, rows.x0, rows.x1) - clamp64(p.x - half, rows.x0, rows.x1);
   return cost;
}

// The rows of a table for these sources: which b and a they need.
std::unique_ptr<POINT_TABLE> point_table_shape(int radius, const std::vector<PLANNED_SOURCE *> &users,
                                               const ROW_RENDERER &rows)
{
   auto t = std::make_unique<POINT_TABLE>();
   t->radius = radius;
   t->first_b = t->min_a = radius + 1;
   for (const PLANNED_SOURCE *p : users) {
      // The nearest and farthest |d| from a coordinate to a range of them.
      auto nearest = [](std::int64_t c, std::int64_t lo, std::int64_t hi) {
         return c < lo ? lo - c : (c > hi ? c - hi : 0);
      };
      auto farthest = [](std::int64_t c, std::int64_t lo, std::int64_t hi) {
         return std::max(std::llabs(c - lo), std::llabs(c - hi));
      };
      t->first_b = std::min(t->first_b, nearest(p->y, rows.y0, rows.y1 - 1));
      t->last_b = std::max(t->last_b, std::min<std::int64_t>(radius, farthest(p->y, rows.y0, rows.y1 - 1)));
      t->min_a = std::min(t->min_a, nearest(p->x, rows.x0, rows.x1 - 1));
      t->max_a = std::max(t->max_a, std::min<std::int64_t>(radius, farthest(p->x, rows.x0, rows.x1 - 1)));
   }
   std::size_t entries = 0;
   for (std::int64_t b = t->first_b; b <= t->last_b; b++) {
      const std::int64_t half = std::min(t->max_a, isqrt(std::int64_t{radius} * radius - b * b));
      t->half.push_back(half);
      t->start.push_back(entries);
      entries += std::max<std::int64_t>(half - t->min_a + 1, 0);
      // Entries with a < b that row a also holds, at column b, are copied.
      if (b <= t->max_a)
         t->copied += std::max<std::int64_t>(std::min(b - 1, half) - std::max(t->min_a, t->first_b) + 1, 0);
   }
   t->start.push_back(entries);
   return t;
}

std::size_t table_entries(const POINT_TABLE &t)
{
   return t.start.back();
}

// Computes the table's weights, row by row from b = first_b. A weight depends
// on a and b alike, so where row a < b exists and holds column b, entry (a, b)
// is copied from there instead of computed again.
void fill_point_table_with_copies(POINT_TABLE &t, const ROW_KERNELS &kernels)
{
   auto entry = [&t](std::int64_t b, std::int64_t a) {
      return t.weights.get() + t.start[b - t.first_b] + (a - t.min_a);
   };
   auto compute = [&](std::int64_t b, std::int64_t lo, std::int64_t hi) {
      if (lo <= hi)
         kernels.point_weights(entry(b, lo), double(lo), double(b) * double(b), double(t.radius),
                               int(hi - lo + 1));
   };
   for (std::int64_t b = t.first_b; b <= t.last_b; b++) {
      const std::int64_t half = t.half[b - t.first_b];
      const std::int64_t copy_lo = std::max(t.min_a, t.first_b), copy_hi = std::min(b - 1, half);
      if (b > t.max_a || copy_lo > copy_hi) {
         compute(b, t.min_a, half);
         continue;
      }
      compute(b, t.min_a, copy_lo - 1);
      for (std::int64_t a = copy_lo; a <= copy_hi; a++)
         *entry(b, a) = *entry(a, b);
      compute(b, copy_hi + 1, half);
   }
}

// The weights of table row b. Without copies, rows are computed when first
// needed, so that their first use finds them in the cache.
const double *point_table_row(POINT_TABLE &t, std::int64_t b, const ROW_KERNELS &kernels)
{
   const std::size_t i = b - t.first_b;
   double *row = t.weights.get() + t.start[i];
   if (!t.copies && !t.filled[i]) {
      kernels.point_weights(row, double(t.min_a), double(b) * double(b), double(t.radius),
                            int(t.half[i] - t.min_a + 1));
      t.filled[i] = true;
   }
   return row;
}

// Shares one table between the point sources of one radius where that saves
// square roots and divisions, as long as all tables fit the budget.
void plan_point_tables(ROW_RENDERER &rows, std::size_t *budget)
{
   std::map<int, std::vector<PLANNED_SOURCE *>> by_radius;
   for (PLANNED_SOURCE &p : rows.sources)
      if (p.shape == SHAPE_POINT && p.radius > 0 && p.radius < EXACT_IN_FLOAT)
         by_radius[p.radius].push_back(&p);

   struct CANDIDATE {
      std::unique_ptr<POINT_TABLE> table;
      std::vector<PLANNED_SOURCE *> users;
      std::int64_t saving;
   };
   std::vector<CANDIDATE> candidates;
   for (auto &[radius, users] : by_radius) {
      std::int64_t direct = 0;
      for (const PLANNED_SOURCE *p : users)
         direct += direct_point_cost(*p, rows);
      auto t = point_table_shape(radius, users, rows);
      t->copies = rows.kernels->copy_weights;
      const std::int64_t computed = std::int64_t(table_entries(*t)) - (t->copies ? t->copied : 0);
      if (computed < direct)
         candidates.push_back({std::move(t), users, direct - computed});
   }

   std::sort(candidates.begin(), candidates.end(),
             [](const CANDIDATE &a, const CANDIDATE &b) { return a.saving > b.saving; });
   for (CANDIDATE &c : candidates) {
      const std::size_t bytes = table_entries(*c.table) * sizeof(double);
      if (bytes > *budget)
         continue;
      *budget -= bytes;
      POINT_TABLE &t = *c.table;
      t.weights.reset(new double[table_entries(t)]); // every entry is filled before it is read
      if (t.copies)
         fill_point_table_with_copies(t, *rows.kernels);
      else
         t.filled.assign(t.half.size(), false);
      for (PLANNED_SOURCE *p : c.users)
         p->table = c.table.get();
      rows.point_tables.push_back(std::move(c.table));
   }
}

// Vertical lines weigh the same on every row: one table of their columns each.
void plan_column_tables(ROW_RENDERER &rows, std::size_t *budget)
{
   for (PLANNED_SOURCE &p : rows.sources) {
      if (p.shape != SHAPE_COLUMN || p.radius == 0)
         continue;
      span_around(p, p.x, p.radius, rows.x0, rows.x1);
      const std::size_t bytes = std::size_t(std::max<std::int64_t>(p.hi - p.lo, 0)) * sizeof(double);
      if (bytes > *budget)
         continue;
      *budget -= bytes;
      std::vector<double> &w = rows.column_weights.emplace_back(bytes / sizeof(double));
      rows.kernels->line_weights(w.data(), double(p.lo - p.x), double(p.radius), int(w.size()));
      p.column_lo = p.lo;
      p.column_hi = p.hi;
      p.column = &w;
   }
}

PLANNED_SOURCE plan_source(const GRADIENT_SOURCE &s)
{
   PLANNED_SOURCE p;
   p.x = s.x;
   p.y = s.y;
   p.radius = s.radius;
   p.component[0] = s.r;
   p.component[1] = s.g;
   p.component[2] = s.b;
   switch (s.kind) {
   case GS_POINT:
      p.shape = SHAPE_POINT;
      break;
   case GS_HLINE:
      p.shape = SHAPE_ROW;
      break;
   case GS_VLINE:
      p.shape = SHAPE_COLUMN;
      break;
   default: // ambient and unknown kinds: the same distance at every pixel
      p.shape = SHAPE_EVERYWHERE;
      p.weight = weight_at(source_distance(0, 0, s), s.radius);
      break;
   }
   return p;
}

// A source that can change no pixel: out of reach everywhere, or all black.
bool contributes_nothing(const PLANNED_SOURCE &p)
{
   const bool black = p.component[0] == 0 && p.component[1] == 0 && p.component[2] == 0;
   return black || p.radius < 0 || (p.shape == SHAPE_EVERYWHERE && p.weight == 0.0);
}

// Finds the columns the source reaches on row y and what its weights there depend on.
void locate_in_row(ROW_RENDERER &rows, PLANNED_SOURCE &p, int y, double *signature)
{
   *signature = 0;
   switch (p.shape) {
   case SHAPE_EVERYWHERE:
      return;
   case SHAPE_ROW:
      p.row_weight = weight_at(std::fabs(double(p.y - y)), p.radius);
      *signature = p.row_weight;
      return;
   case SHAPE_COLUMN:
      if (p.column) {
         p.lo = p.column_lo;
         p.hi = p.column_hi;
      } else {
         span_around(p, p.x, p.radius, rows.x0, rows.x1);
      }
      return;
   case SHAPE_POINT:
      break;
   }

   std::int64_t b = 0, half = 0;
   p.lo = p.hi = 0;
   *signature = -1;
   if (p.radius == 0) {
      if (p.y == y)
         span_around(p, p.x, 0, rows.x0, rows.x1);
   } else if (p.table) {
      b = std::llabs(p.y - y);
      if (b >= p.table->first_b && b <= p.table->last_b)
         span_around(p, p.x, p.table->half[b - p.table->first_b], rows.x0, rows.x1);
   } else if (p.radius < EXACT_IN_FLOAT) {
      if (point_row_reach(p, y, &b, &half)) {
         span_around(p, p.x, half, rows.x0, rows.x1);
         p.dy2 = double(b) * double(b);
      }
   } else {
      // Beyond 2^24 the differences are rounded to floats; reach a little
      // further than the radius and let the weights' own test decide.
      const std::int64_t reach = std::int64_t{p.radius} + (p.radius >> 20) + 2;
      b = p.y - y;
      if (std::llabs(b) <= reach) {
         span_around(p, p.x, reach, rows.x0, rows.x1);
         const double fdy = static_cast<float>(b);
         p.dy2 = fdy * fdy;
      }
   }
   if (p.lo < p.hi)
      *signature = double(b);
}

// The weights of a column or point source over its span on this row, in one
// segment, or two for a table read backwards left of the source and forwards
// from it. Returns the number of segments.
void pack_sums(const ROW_RENDERER &rows, std::uint32_t *out, const std::int32_t *red,
               const std::int32_t *green, const std::int32_t *blue, int n)
{
   const PIXEL_FORMAT &f = rows.format;
   rows.kernels->pack(out, red, green, blue, n, f.shifts[0], f.shifts[1], f.shifts[2], f.fill_bits);
}

int segments_in_row(ROW_RENDERER &rows, const PLANNED_SOURCE &p, int y, SEGMENT out[2])
{
   const int lo = int(p.lo - rows.x0), hi = int(p.hi - rows.x0), n = hi - lo;
   double *scratch = rows.weights.data();
   if (p.radius == 0) {
      out[0] = {lo, hi, &FULL_WEIGHT, 1};
   } else if (p.shape == SHAPE_COLUMN) {
      if (!p.column)
         rows.kernels->line_weights(scratch, double(p.lo - p.x), double(p.radius), n);
      out[0] = {lo, hi, p.column ? p.column->data() : scratch, 1};
   } else if (!p.table) {
      rows.kernels->point_weights(scratch, double(p.lo - p.x), p.dy2, double(p.radius), n);
      out[0] = {lo, hi, scratch, 1};
   } else {
      const POINT_TABLE &t = *p.table;
      const double *row = point_table_row(*p.table, std::llabs(p.y - y), *rows.kernels);
      const int centre = int(std::clamp<std::int64_t>(p.x - rows.x0, lo, hi));
      int count = 0; // left of the source |dx| falls, right of it |dx| grows
      if (lo < centre)
         out[count++] = {lo, centre, row + (p.x - p.lo - t.min_a), -1};
      if (centre < hi)
         out[count++] = {centre, hi, row + (rows.x0 + centre - p.x - t.min_a), 1};
      return count;
   }
   return 1;
}

} // namespace

bool prepare_row_renderer(ROW_RENDERER &rows, const GRADIENT_LIST &list, const REGION &region,
                          const PIXEL_FORMAT &format, const ROW_KERNELS *kernels)
{
   const int x0 = region.x0, x1 = region.x1;
   if (x1 - x0 > MAX_ROW_WIDTH || x1 <= x0 || region.y1 <= region.y0)
      return false;

   // With |sum| < 2^31 at every step the sums never saturate, and each step
   // is the same in doubles as through an int.
   std::int64_t reach[3] = {0, 0, 0};
   int visited = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      reach[0] += std::llabs(s->r);
      reach[1] += std::llabs(s->g);
      reach[2] += std::llabs(s->b);
      if (reach[0] >= SUM_LIMIT || reach[1] >= SUM_LIMIT || reach[2] >= SUM_LIMIT)
         return false;
   }

   rows.kernels = kernels;
   rows.x0 = x0;
   rows.x1 = x1;
   rows.y0 = region.y0;
   rows.y1 = region.y1;
   rows.format = format;
   rows.sources.clear();
   visited = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && visited < list.count; s = s->next, visited++) {
      PLANNED_SOURCE p = plan_source(*s);
      if (!contributes_nothing(p))
         rows.sources.push_back(p);
   }

   std::size_t budget = TABLE_BUDGET_BYTES;
   rows.point_tables.clear();
   rows.column_weights.clear();
   rows.column_weights.reserve(rows.sources.size()); // sources point into it: no reallocation
   plan_point_tables(rows, &budget);
   plan_column_tables(rows, &budget);

   const std::size_t n = x1 - x0;
   for (std::vector<std::int32_t> &sum : rows.sums)
      sum.assign(n, 0);
   rows.weights.assign(n, 0.0);
   rows.packed.assign(n, 0);
   rows.signature.assign(rows.sources.size(), 0.0);
   rows.previous_signature.assign(rows.sources.size(), 0.0);
   rows.last_row = nullptr;
   return true;
}

void render_row(ROW_RENDERER &rows, int y, std::uint32_t *out, int count)
{
   for (std::size_t i = 0; i < rows.sources.size(); i++)
      locate_in_row(rows, rows.sources[i], y, &rows.signature[i]);
   if (rows.last_row && rows.signature == rows.previous_signature) {
      if (out != rows.last_row)
         std::memcpy(out, rows.last_row, count * sizeof *out);
      return;
   }

   // A channel is flat while every pixel of the row holds the same sum (base):
   // then a row-wide source changes base alone, and the first source with a
   // span writes the channel's sums in one pass.
   const int n = rows.x1 - rows.x0;
   std::int32_t base[3] = {0, 0, 0};
   bool flat[3] = {true, true, true};
   for (const PLANNED_SOURCE &p : rows.sources) {
      if (p.shape == SHAPE_EVERYWHERE || p.shape == SHAPE_ROW) {
         const double w = p.shape == SHAPE_EVERYWHERE ? p.weight : p.row_weight;
         if (w == 0.0)
            continue;
         for (int ch = 0; ch < 3; ch++) {
            if (p.component[ch] == 0.0)
               continue;
            double q = w * p.component[ch];
            if (flat[ch]) {
               q = q + double(base[ch]);
               base[ch] = static_cast<std::int32_t>(q);
            } else {
               rows.kernels->add_product(rows.sums[ch].data(), q, n);
            }
         }
         continue;
      }
      if (p.lo >= p.hi)
         continue;
      SEGMENT segments[2];
      const int count = segments_in_row(rows, p, y, segments);
      const int lo = segments[0].lo, hi = segments[count - 1].hi;
      for (int ch = 0; ch < 3; ch++) {
         const double c = p.component[ch];
         if (c == 0.0)
            continue;
         std::int32_t *sum = rows.sums[ch].data();
         if (flat[ch]) {
            rows.kernels->fill(sum, base[ch], lo);
            rows.kernels->fill(sum + hi, base[ch], n - hi);
         }
         for (int i = 0; i < count; i++) {
            const SEGMENT &g = segments[i];
            if (flat[ch])
               rows.kernels->set_weighted(sum + g.lo, g.weight, g.step, c, base[ch], g.hi - g.lo);
            else
               rows.kernels->add_weighted(sum + g.lo, g.weight, g.step, c, g.hi - g.lo);
         }
         flat[ch] = false;
      }
   }

   // A whole row goes straight to out; part of one through the scratch row.
   std::uint32_t *packed = count == n ? out : rows.packed.data();
   if (flat[0] && flat[1] && flat[2]) {
      std::uint32_t pixel;
      pack_sums(rows, &pixel, &base[0], &base[1], &base[2], 1);
      std::fill(packed, packed + n, pixel);
   } else {
      for (int ch = 0; ch < 3; ch++)
         if (flat[ch])
            rows.kernels->fill(rows.sums[ch].data(), base[ch], n);
      pack_sums(rows, packed, rows.sums[0].data(), rows.sums[1].data(), rows.sums[2].data(), n);
   }
   if (packed != out)
      std::memcpy(out, packed, count * sizeof *out);
   rows.signature.swap(rows.previous_signature);
   rows.last_row = packed;
}

} // namespace velmora
