// Passes over int sums: each item, in order, over the columns it reaches, on
// each of its channels. Only the columns an item has varied hold sums;
// row-wide items change the others' base.

#include "gradient/row_passes.h"

#include "gradient/scratch_memory.h"

#include <algorithm>

namespace velmora {

namespace {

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

} // namespace

void apply_in_passes(PASS_SUMS &passes, const ROW_ITEMS &items, const ROW_SUMS &sums, const ROW_KERNELS &k,
                     const PIXEL_FORMAT &format, std::uint32_t *out, int count)
{
   const int n = count;
   PASS_CHANNEL channels[3];
   for (int ch = 0; ch < 3; ch++) {
      channels[ch].sums = passes.sums[ch];
      channels[ch].base = sums.base[ch];
   }
   for (std::size_t i = 0; i < items.count; i++) {
      const ROW_ITEM &it = items.items[i];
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
      const int lo = items.spans[i].lo, hi = std::min(items.spans[i].hi, n - 1);
      if (lo > hi)
         continue;
      const double *w = passes.weights.get();
      if (it.kind == ITEM_TABLE)
         w = it.weights + (it.offset + lo);
      else if (it.kind == ITEM_BACKWARD)
         w = it.weights + (it.offset - lo);
      else if (it.kind == ITEM_POINT)
         k.point_weights(passes.weights.get(), it.first_dx + lo, it.dy2, it.radius, hi - lo + 1, it.curve);
      else
         k.line_weights(passes.weights.get(), it.first_dx + lo, it.radius, hi - lo + 1, it.curve);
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
   k.pack_pass(out, channels[0].sums, channels[1].sums, channels[2].sums, n, format.shifts, format.fill_bits,
               sums_may_be_negative(sums));
}

void reserve_passes(PASS_SUMS &passes, int width)
{
   const std::size_t ints = ALIGNMENT_BYTES / sizeof(std::int32_t);
   const std::size_t channel_ints = (std::size_t(width) + ints - 1) / ints * ints;
   passes.memory = allocate_unset<std::int32_t>(3 * channel_ints + ints - 1);
   std::int32_t *const sums = aligned(passes.memory.get());
   for (int ch = 0; ch < 3; ch++)
      passes.sums[ch] = sums + std::size_t(ch) * channel_ints;
   passes.weights = allocate_unset<double>(std::size_t(width));
}

bool few_items(const ROW_ITEMS &items, const ROW_KERNELS &kernels, int width)
{
   return double(items.channel_columns) <= kernels.pass_density * double(width);
}

} // namespace velmora
