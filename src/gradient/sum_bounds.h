// The bounds of a row's sums while its items are made: every sum is bounded
// from the components applied so far, and only from the first source where a
// sum could leave int range on does each step saturate. While no source that
// varies along the row has been applied, the sums are one base for the row.
#ifndef VELMORA_SUM_BOUNDS_H
#define VELMORA_SUM_BOUNDS_H

#include "gradient/exact_arithmetic.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velmora {

// The largest magnitude a sum may take in a step that does not saturate.
const std::int64_t SUM_MAX = INT_MAX;

struct ROW_SUMS {
   std::int32_t base[3];      // the sums while no source varies along the row
   bool varying;              // whether one has been applied
   bool saturating;           // whether steps saturate from the next item on
   std::int64_t lo[3], hi[3]; // bounds of every sum of the row (while varying)
};

// What a source of weight w on every pixel of the row does to the sums once
// one source varies along the row: nothing, a whole number added to each
// (fold_row_wide()), or the product added and truncated; and the sums'
// bounds after it.
struct ROW_WIDE_STEP {
   int kind; // ITEM_INTEGER, ITEM_CONSTANT, or -1: nothing
   double value[3];
   std::int64_t lo[3], hi[3];
};

// The step of a row-wide source of these components and weight w (varying sums).
ROW_WIDE_STEP row_wide_step(const ROW_SUMS &sums, const double component[3], double w);

// Whether adding the product p to a sum s and truncating ((int)(p + s), two
// roundings) is the same as adding a whole number k for every whole s in
// [lo, hi] whose results stay within +-(2^31 - 1); if so, sets *k.
bool fold_row_wide(double p, std::int64_t lo, std::int64_t hi, double *k);

namespace { // internal linkage, as exact_arithmetic.h

// A row's sums before its first source: field by field, which costs less
// than clearing the whole record at every row (a string instruction).
inline ROW_SUMS start_sums()
{
   ROW_SUMS s;
   for (int ch = 0; ch < 3; ch++) {
      s.base[ch] = 0;
      s.lo[ch] = s.hi[ch] = 0;
   }
   s.varying = s.saturating = false;
   return s;
}

inline bool within_sum_range(const std::int64_t lo[3], const std::int64_t hi[3])
{
   for (int ch = 0; ch < 3; ch++)
      if (lo[ch] < -SUM_MAX || hi[ch] > SUM_MAX)
         return false;
   return true;
}

// Sets the bounds of every sum, new_lo and new_hi; once they leave int range,
// the next item and every later one of the row saturate.
inline void commit_bounds(ROW_SUMS &s, const std::int64_t new_lo[3], const std::int64_t new_hi[3])
{
   if (!s.saturating && !within_sum_range(new_lo, new_hi))
      s.saturating = true;
   for (int ch = 0; ch < 3; ch++) {
      s.lo[ch] = std::max(new_lo[ch], std::int64_t{INT_MIN});
      s.hi[ch] = std::min(new_hi[ch], std::int64_t{INT_MAX});
   }
}

// Widens the bounds of every sum by a source whose weights vary along the row:
// a weight is 0..1, so the weighted component lies between 0 and c.
inline void bound_varying(ROW_SUMS &s, const double component[3])
{
   if (!s.varying) {
      s.varying = true;
      for (int ch = 0; ch < 3; ch++)
         s.lo[ch] = s.hi[ch] = s.base[ch];
   }
   std::int64_t new_lo[3], new_hi[3];
   for (int ch = 0; ch < 3; ch++) {
      const std::int64_t c = std::int64_t(component[ch]);
      new_lo[ch] = s.lo[ch] + std::min<std::int64_t>(c, 0);
      new_hi[ch] = s.hi[ch] + std::max<std::int64_t>(c, 0);
   }
   commit_bounds(s, new_lo, new_hi);
}

// A row-wide source of weight w while no source varies: the base changes.
inline void add_to_base(ROW_SUMS &s, const double component[3], double w)
{
   for (int ch = 0; ch < 3; ch++)
      s.base[ch] = truncate_sum(w * component[ch] + double(s.base[ch]));
}

// Whether any sum may end below 0 (else packing skips that clamp).
inline bool sums_may_be_negative(const ROW_SUMS &s)
{
   return s.lo[0] < 0 || s.lo[1] < 0 || s.lo[2] < 0;
}

} // namespace
} // namespace velmora

#endif // VELMORA_SUM_BOUNDS_H
