// The sums' bounds: when a row-wide source is a whole number added to every
// sum, and what it does to the bounds.

#include "gradient/sum_bounds.h"

#include "gradient/kernels/row_kernels.h"

#include <cmath>

namespace velmora {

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

ROW_WIDE_STEP row_wide_step(const ROW_SUMS &sums, const double component[3], double w)
{
   ROW_WIDE_STEP step;
   double product[3];
   for (int ch = 0; ch < 3; ch++)
      product[ch] = w * component[ch];
   bool fold = !sums.saturating;
   for (int ch = 0; ch < 3 && fold; ch++) {
      fold = fold_row_wide(product[ch], sums.lo[ch], sums.hi[ch], &step.value[ch]);
      if (fold) { // else the value is not set
         step.lo[ch] = sums.lo[ch] + std::int64_t(step.value[ch]);
         step.hi[ch] = sums.hi[ch] + std::int64_t(step.value[ch]);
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
      step.lo[ch] = sums.lo[ch] + std::int64_t(std::floor(std::min(product[ch], 0.0)));
      step.hi[ch] = sums.hi[ch] + std::int64_t(std::ceil(std::max(product[ch], 0.0)));
   }
   return step;
}

} // namespace velmora
