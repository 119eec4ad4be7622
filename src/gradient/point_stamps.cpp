// Small points stamped band by band: which points reach which band (two
// walks through the list: their rows, then their stamps in place), the
// stencils, and each band's sums.

#include "gradient/point_stamps.h"

#include "gradient/exact_arithmetic.h"
#include "gradient/scratch_memory.h"
#include "gradient/source_math.h"
#include "gradient/source_plan.h"
#include "gradient/source_record.h"
#include "gradient/sum_bounds.h"

#include <algorithm>
#include <climits>

namespace velmora {

namespace {

// Stencil rows hold whole vectors of the widest kernels.
const int STENCIL_ROUNDING = 8;
// Columns of sums before the region's first and after its last: a point
// reaches columns from 2r before its own, and its vectors run on past it.
const int SUMS_BEFORE = 2 * MAX_STAMP_RADIUS;
const int SUMS_AFTER = 2 * MAX_STAMP_RADIUS + STENCIL_ROUNDING;
// The sums of a band, at most, where the region is not too wide for a few rows.
const std::size_t BAND_BYTES = std::size_t{1} << 20;
const int MIN_BAND_ROWS = 8, MAX_BAND_ROWS = 64;

// Stencils by radius and curve: the one of radius r and curve c is stencil
// c * (MAX_STAMP_RADIUS + 1) + r.
const int STENCILS = CURVE_COUNT * (MAX_STAMP_RADIUS + 1);

std::size_t stencil_index(int radius, int curve)
{
   return std::size_t(curve) * (MAX_STAMP_RADIUS + 1) + std::size_t(radius);
}

int stencil_stride(int radius)
{
   return (2 * radius + 1 + STENCIL_ROUNDING - 1) / STENCIL_ROUNDING * STENCIL_ROUNDING;
}

// The rows a source of the list reaches, from the first walk.
struct ROWS {
   std::int32_t first, last; // first > last: none
};

// The first walk: the rows each source reaches, how many points each band
// gets, and which radii there are; false where a source that reaches the
// region is not a small point.
bool count_points(POINT_STAMPS &st, const GRADIENT_LIST &list, std::vector<ROWS> &rows, bool stencils[])
{
   const int y0 = st.region.y0;
   int index = 0;
   PLANNED_SOURCE p;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++) {
      if (!plan_source(*s, index, st.region, p)) {
         rows.push_back({1, 0});
         continue;
      }
      if (p.shape != SHAPE_POINT || p.radius > MAX_STAMP_RADIUS)
         return false;
      rows.push_back({p.first_row, p.last_row});
      stencils[stencil_index(p.radius, p.curve)] = true;
      for (int b = (p.first_row - y0) / st.band_rows; b <= (p.last_row - y0) / st.band_rows; b++)
         st.band_start[std::size_t(b) + 1]++;
   }
   return true;
}

// The stencil of each radius and curve there is, in one block.
void make_stencils(POINT_STAMPS &st, const bool wanted[], const ROW_KERNELS &k)
{
   std::size_t size = 0;
   st.stencil_at.assign(STENCILS, -1);
   for (int i = 0; i < STENCILS; i++)
      if (wanted[i]) {
         const int r = i % (MAX_STAMP_RADIUS + 1);
         st.stencil_at[std::size_t(i)] = std::int32_t(size);
         size += std::size_t(2 * r + 1) * std::size_t(stencil_stride(r));
      }
   st.stencil_memory = allocate_unset<double>(size + ALIGNMENT_BYTES / sizeof(double));
   double *const stencils = aligned(st.stencil_memory.get());
   st.stencils = stencils;
   for (int i = 0; i < STENCILS; i++) {
      if (!wanted[i])
         continue;
      const int r = i % (MAX_STAMP_RADIUS + 1), curve = i / (MAX_STAMP_RADIUS + 1);
      const int stride = stencil_stride(r);
      double *row = stencils + st.stencil_at[std::size_t(i)];
      for (int dy = -r; dy <= r; dy++, row += stride) {
         if (r == 0) { // the source's own pixel, with its full colour
            std::fill_n(row, stride, 0.0);
            row[0] = 1.0;
         } else { // beyond the radius, and so after 2r + 1 columns, the weights are 0
            k.point_weights(row, double(-r), double(dy) * double(dy), double(r), stride, curve);
         }
      }
   }
}

// What the band's stamps so far may do to its sums: bounds as in
// sum_bounds.h, and from the first stamp where they leave int range on,
// every stamp saturates.
struct BAND_BOUNDS {
   std::int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
   bool saturating = false;
};

// The second walk: each point's stamps, in its bands' places, in list order.
void place_stamps(POINT_STAMPS &st, const GRADIENT_LIST &list, const std::vector<ROWS> &rows)
{
   const int bands = int(st.band_start.size()) - 1;
   std::vector<std::size_t> next(st.band_start.begin(), st.band_start.end() - 1);
   std::vector<BAND_BOUNDS> bounds(static_cast<std::size_t>(bands));
   st.band_negative.assign(std::size_t(bands), 0);
   st.stamps.resize(st.band_start.back());
   int index = 0;
   for (const GRADIENT_SOURCE *s = list.first; s && index < list.count; s = s->next, index++) {
      const ROWS r = rows[std::size_t(index)];
      if (r.first > r.last)
         continue;
      const int stride = stencil_stride(s->radius);
      const std::int64_t column = std::int64_t{s->x} - s->radius - st.region.x0;
      const int value[3] = {s->r, s->g, s->b};
      for (int y = r.first; y <= r.last; y++) {
         std::int32_t &lo = st.row_lo[std::size_t(y - st.region.y0)], &hi = st.row_hi[std::size_t(y - st.region.y0)];
         lo = std::min(lo, std::int32_t(column));
         hi = std::max(hi, std::int32_t(column + stride - 1));
      }
      for (int b = (r.first - st.region.y0) / st.band_rows; b <= (r.last - st.region.y0) / st.band_rows; b++) {
         const int band_y0 = st.region.y0 + b * st.band_rows;
         // The band may run on past the plane's last row (INT_MAX).
         const int first = std::max(r.first, band_y0);
         const int last = int(std::min<std::int64_t>(r.last, std::int64_t{band_y0} + st.band_rows - 1));
         BAND_BOUNDS &k = bounds[std::size_t(b)];
         for (int ch = 0; ch < 3; ch++) {
            k.lo[ch] += std::min(value[ch], 0);
            k.hi[ch] += std::max(value[ch], 0);
            k.saturating |= k.lo[ch] < -SUM_MAX || k.hi[ch] > SUM_MAX;
            st.band_negative[std::size_t(b)] |= value[ch] < 0;
         }
         STAMP &stamp = st.stamps[next[std::size_t(b)]++];
         for (int ch = 0; ch < 3; ch++)
            stamp.value[ch] = value[ch];
         stamp.sums = std::int32_t((first - band_y0) * st.row_stride + column);
         stamp.weights = st.stencil_at[stencil_index(s->radius, source_curve(*s))] + (first - s->y + s->radius) * stride;
         stamp.rows = std::uint8_t(last - first + 1);
         stamp.columns = std::uint8_t(2 * s->radius + 1);
         stamp.weight_stride = std::uint8_t(stride);
         stamp.saturate = k.saturating;
      }
   }
}

// Band b's sums: zero where its points reach, then every point stamped.
void stamp_band(POINT_STAMPS &st, const ROW_KERNELS &k, int b)
{
   const int band_y0 = st.region.y0 + b * st.band_rows;
   const int rows = std::min(st.band_rows, st.region.y1 - band_y0);
   for (int row = 0; row < rows; row++) {
      const std::int32_t lo = st.row_lo[std::size_t(band_y0 - st.region.y0 + row)];
      const std::int32_t hi = st.row_hi[std::size_t(band_y0 - st.region.y0 + row)];
      for (int ch = 0; lo <= hi && ch < 3; ch++) {
         std::int32_t *sums = st.sums + ch * st.plane + row * st.row_stride;
         std::fill(sums + lo, sums + hi + 1, 0);
      }
   }
   const std::size_t first = st.band_start[std::size_t(b)];
   k.stamp(st.stamps.data() + first, st.band_start[std::size_t(b) + 1] - first, st.sums, st.stencils, st.row_stride,
           st.plane);
   st.band = b;
}

} // namespace

bool prepare_stamps(POINT_STAMPS &st, const GRADIENT_LIST &list, const REGION &region, const ROW_KERNELS &kernels)
{
   st.region = region;
   const std::size_t ints = ALIGNMENT_BYTES / sizeof(std::int32_t);
   const std::size_t width = std::size_t(region.x1 - region.x0);
   st.row_stride = std::ptrdiff_t((SUMS_BEFORE + width + SUMS_AFTER + ints - 1) / ints * ints);
   st.band_rows = int(std::clamp<std::size_t>(BAND_BYTES / (3 * sizeof(std::int32_t) * std::size_t(st.row_stride)),
                                              MIN_BAND_ROWS, MAX_BAND_ROWS));
   const int height = region.y1 - region.y0, bands = (height + st.band_rows - 1) / st.band_rows;
   st.band_start.assign(std::size_t(bands) + 1, 0);
   std::vector<ROWS> rows;
   rows.reserve(std::size_t(std::max(list.count, 0)));
   bool stencils[STENCILS] = {};
   if (!count_points(st, list, rows, stencils))
      return false;
   for (std::size_t b = 1; b < st.band_start.size(); b++)
      st.band_start[b] += st.band_start[b - 1];
   if (st.band_start.back() == 0)
      return false; // no point reaches the region
   st.row_lo.assign(std::size_t(height), INT32_MAX);
   st.row_hi.assign(std::size_t(height), INT32_MIN);
   make_stencils(st, stencils, kernels);
   place_stamps(st, list, rows);

   st.plane = st.row_stride * st.band_rows;
   st.sums_memory = allocate_unset<std::int32_t>(std::size_t(3 * st.plane) + ints - 1);
   st.sums = aligned(st.sums_memory.get()) + SUMS_BEFORE;
   return true;
}

void write_stamped_row(POINT_STAMPS &st, const ROW_KERNELS &kernels, const PIXEL_FORMAT &format, int y,
                       std::uint32_t *out, int count)
{
   const int b = (y - st.region.y0) / st.band_rows, row = y - st.region.y0 - b * st.band_rows;
   if (b != st.band)
      stamp_band(st, kernels, b);
   const std::uint32_t nothing = pack_pixel(0, 0, 0, format.shifts, format.fill_bits);
   const int lo = std::max(st.row_lo[std::size_t(y - st.region.y0)], 0);
   const int hi = std::min(st.row_hi[std::size_t(y - st.region.y0)], count - 1);
   if (lo > hi) {
      std::fill(out, out + count, nothing);
      return;
   }
   std::fill(out, out + lo, nothing);
   const std::int32_t *red = st.sums + row * st.row_stride + lo;
   kernels.pack_pass(out + lo, red, red + st.plane, red + 2 * st.plane, hi - lo + 1, format.shifts,
                     format.fill_bits, st.band_negative[std::size_t(b)]);
   std::fill(out + hi + 1, out + count, nothing);
}

} // namespace velmora
