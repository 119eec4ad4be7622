// The row kernels one by one, with every set this build has and this processor
// runs (the portable set always), against the yardstick's arithmetic, one step
// at a time (reference_render.h), never the engine's own: the tiles with every kind of item, saturating and not, in one
// batch or two, on widths that end anywhere in a tile, on values where a fused
// multiply-add would truncate differently, and never writing past the end; the
// weights on every length up to a few vectors, so that every tail is taken;
// the table helpers (mirror, transpose) in place.
//
// This file is built with -ffp-contract=off, as the yardstick and the engine
// are, so that what it works out itself is rounded one step at a time too.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gradient/render_internal.h"
#include "kernel_sets.h"
#include "support/reference_render.h"

namespace {

using namespace velmora; // the kernels are the renderer's inside

// Every set of row kernels this build has and this processor runs.
std::vector<const ROW_KERNELS *> each_kernel_set()
{
   std::vector<const ROW_KERNELS *> out;
   for (const KernelSet &k : kernel_sets(false))
      out.push_back(k.kernels);
   return out;
}

// Long enough for two whole vectors of the widest set and every tail after them.
const int MAX_LENGTH = 40;
// Elements after the n a kernel is given, which it must leave alone.
const int GUARD = 20;

// Where two arrays first differ, bit for bit (so that -0.0 is not 0.0), or "".
template <class T> std::string first_difference(const std::vector<T> &got, const std::vector<T> &want)
{
   for (std::size_t i = 0; i < want.size(); i++)
      if (std::memcmp(&got[i], &want[i], sizeof(T)) != 0) {
         std::ostringstream out;
         out.precision(17);
         out << "element " << i << (i >= want.size() - GUARD ? " (past the end)" : "") << ": "
             << got[i] << " instead of " << want[i];
         return out.str();
      }
   return "";
}

std::set<std::string> names(const std::vector<const ROW_KERNELS *> &sets)
{
   std::set<std::string> out;
   for (const ROW_KERNELS *k : sets)
      out.insert(k->name);
   return out;
}

// The sets that every processor this build is for runs, as CMake says
// (VELMORA_BASELINE_KERNELS, e.g. "portable sse2"); on a processor with more,
// the wider ones come on top.
TEST(RowKernelSets, TheBuildsSetsAreAllThere)
{
   const std::vector<const ROW_KERNELS *> sets = each_kernel_set();
   std::set<std::string> baseline;
   std::istringstream words(VELMORA_BASELINE_KERNELS);
   for (std::string w; words >> w;)
      baseline.insert(w);
   const std::set<std::string> have = names(sets);
   for (const std::string &name : baseline)
      EXPECT_EQ(have.count(name), 1u) << name << " is missing";
   EXPECT_EQ(have.size(), sets.size()) << "two sets share a name";
   if (baseline == std::set<std::string>{"portable"}) {
      EXPECT_EQ(have, baseline) << "a build without vector kernels has more";
   }

   ASSERT_NE(row_kernels(KERNELS_PORTABLE), nullptr);
   EXPECT_STREQ(row_kernels(KERNELS_PORTABLE)->name, "portable");
   // VELMORA_KERNELS picks a set where it names one that is here; any other
   // value is ignored (kernel_choice_check.py runs this test with each).
   const ROW_KERNELS *expected_best = sets.back();
   if (const char *forced = std::getenv("VELMORA_KERNELS"))
      for (const ROW_KERNELS *k : sets)
         if (k->name == std::string(forced))
            expected_best = k;
   EXPECT_EQ(best_row_kernels(), expected_best) << "the named set if it is here, else the widest: "
                                                << expected_best->name << ", not " << best_row_kernels()->name;
   EXPECT_STREQ(best_fine_kernels()->name, best_row_kernels()->name) << "the fine arithmetic uses the same set";
   EXPECT_EQ(row_kernels(-1), nullptr);
   EXPECT_EQ(row_kernels(KERNEL_LEVELS), nullptr);
   std::cout << "[          ] kernel sets here:";
   for (const ROW_KERNELS *k : sets)
      std::cout << " " << k->name;
   std::cout << " (best: " << best_row_kernels()->name << ")\n";
}

// The tiles of a row as the yardstick's steps make them: every item whose
// tiles hold a pixel applied to its sums in order (saturating, as the
// yardstick always does), then clamped and packed.
struct TileRowCase {
   int width = 0;
   std::vector<ROW_ITEM> items;
   std::vector<int> first_tile, end_tile;
   std::int32_t base[3] = {0, 0, 0};
   int shifts[3] = {16, 8, 0};
   std::uint32_t fill = 0;
   std::vector<std::vector<double>> tables; // the TABLE items' weights
   bool may_be_negative = true;             // whether packing clamps at 0

   double weight(const ROW_ITEM &it, int x) const
   {
      auto fall_off = [](double d, double r) { return d > r ? 0.0 : 1.0 - d / r; };
      switch (it.kind) {
      case ITEM_TABLE: return it.weights[it.offset + x];
      case ITEM_BACKWARD: return it.weights[it.offset - x];
      case ITEM_POINT: {
         const double fdx = static_cast<float>(it.first_dx + x);
         return fall_off(std::sqrt(fdx * fdx + it.dy2), it.radius);
      }
      default: return fall_off(std::fabs(it.first_dx + x), it.radius);
      }
   }

   // The packed pixels; *negative tells whether any sum ends below 0.
   std::vector<std::uint32_t> expected(int tile_width, bool *negative = nullptr) const
   {
      std::vector<std::uint32_t> out(width);
      if (negative)
         *negative = false;
      for (int x = 0; x < width; x++) {
         int s[3] = {base[0], base[1], base[2]};
         const int tile = x / tile_width;
         for (std::size_t i = 0; i < items.size(); i++) {
            if (tile < first_tile[i] || tile >= end_tile[i])
               continue;
            const ROW_ITEM &it = items[i];
            for (int ch = 0; ch < 3; ch++) {
               if (it.kind == ITEM_CONSTANT)
                  s[ch] = reference_truncate(it.value[ch] + double(s[ch]));
               else if (it.kind == ITEM_INTEGER)
                  s[ch] = int(s[ch] + it.value[ch]);
               else
                  s[ch] = reference_add(s[ch], weight(it, x), int(it.value[ch]));
            }
         }
         if (negative && (s[0] < 0 || s[1] < 0 || s[2] < 0))
            *negative = true;
         out[x] = std::uint32_t(reference_clamp(s[0])) << shifts[0] |
                  std::uint32_t(reference_clamp(s[1])) << shifts[1] |
                  std::uint32_t(reference_clamp(s[2])) << shifts[2] | fill;
      }
      return out;
   }

   // Marks the items from saturate_from on as saturating, and finishes them
   // as the renderer does.
   void finish_items(std::size_t saturate_from)
   {
      for (std::size_t i = 0; i < items.size(); i++) {
         items[i].saturate = i >= saturate_from && items[i].kind != ITEM_INTEGER;
         finish_item(items[i]);
      }
   }

   // Renders items [from, to) as one batch of the row: from the base or the
   // sums, into the sums or packed into out.
   void render_batch(const ROW_KERNELS &k, std::size_t from, std::size_t to,
                     const double *sums_in, double *sums_out, std::uint32_t *out) const
   {
      const int tw = k.tile_width, tiles = (width + tw - 1) / tw, n = int(to - from);
      std::vector<std::int32_t> start_at(tiles + 2, 0), end_at(tiles + 2, 0), starts, ends;
      for (int t = 0; t <= tiles; t++) {
         start_at[t] = std::int32_t(starts.size());
         end_at[t] = std::int32_t(ends.size());
         for (int i = 0; i < n; i++) {
            if (std::min(first_tile[from + i], tiles) == t)
               starts.push_back(i);
            if (std::min(end_tile[from + i], tiles) == t)
               ends.push_back(i);
         }
      }
      start_at[tiles + 1] = end_at[tiles + 1] = n;
      std::vector<std::uint64_t> active((n + 63) / 64 + 1, 0), start_masks(tiles + 1, 0),
         end_masks(tiles + 1, 0);
      if (n <= 64)
         for (int i = 0; i < n; i++) {
            start_masks[std::min(first_tile[from + i], tiles)] |= std::uint64_t{1} << i;
            end_masks[std::min(end_tile[from + i], tiles)] |= std::uint64_t{1} << i;
         }
      TILE_ROW row = {};
      row.items = items.data() + from;
      row.item_count = n;
      row.start_masks = start_masks.data();
      row.end_masks = end_masks.data();
      row.start_at = start_at.data();
      row.starts = starts.data();
      row.end_at = end_at.data();
      row.ends = ends.data();
      row.active = active.data();
      row.tiles = tiles;
      row.width = width;
      row.negative_sums = may_be_negative;
      for (int ch = 0; ch < 3; ch++) {
         row.base[ch] = base[ch];
         row.shifts[ch] = shifts[ch];
      }
      row.fill = fill;
      row.sums_in = sums_in;
      row.sums_out = sums_out;
      row.out = out;
      k.apply_tiles(row);
      for (std::uint64_t word : active)
         ASSERT_EQ(word, 0u) << "the active items' bits must be clear on return";
   }
};

// A weight, a component and a sum where the weight times the component,
// rounded, plus the sum truncates to one int (`want`, worked out in IEEE
// doubles step by step), and the same without rounding the product (a fused
// multiply-add) to the next one up. Weights are line weights 1 - d / r: 1 - 1/6
// is 0.8333333333333334, times 222 rounds to exactly 185, and 185 - 198 is
// -13, where the unrounded product 185.00000000000001... gives -12.99...
struct FusedDiffers {
   int d, r, component, sum, want;
};
const FusedDiffers FUSION_CASES[] = {
   {1, 6, 222, -198, -13},   {380, 950, 220, -124, 8}, {9, 21, 238, -117, 19},
   {28, 183, 183, -191, -36}, {14, 48, 192, -84, 52},  {10, 11, 242, -140, -118},
};

// Table weights, read forwards and backwards, and computed line weights on
// sums where fusing the multiply and the add would give another int, for
// every kernel set, in every lane of a few tiles (the table's weight is the
// same for all of them; the line's only at the first pixel). A whole number added after brings the first pixel's red
// to 128, where a difference of one shows in the pixel.
TEST(RowKernels, WeightedStepsRoundTheProductOnItsOwn)
{
   for (const FusedDiffers &f : FUSION_CASES) {
      const double w = reference_weight(f.d, f.r);
      const int want = f.want;
      ASSERT_EQ(reference_add(f.sum, w, f.component), want) << "the yardstick, d " << f.d << ", r " << f.r;
      ASSERT_NE(int(std::fma(w, double(f.component), double(f.sum))), want)
         << "not a case where fusing matters: d " << f.d << ", r " << f.r;
      for (const ROW_KERNELS *k : each_kernel_set()) {
         TileRowCase c;
         c.width = 3 * k->tile_width;
         c.base[0] = f.sum;
         c.tables.push_back(std::vector<double>(c.width, w));
         ROW_ITEM table = {}, backward = {}, line = {};
         table.kind = ITEM_TABLE;
         table.weights = c.tables[0].data();
         backward.kind = ITEM_BACKWARD;
         backward.weights = c.tables[0].data();
         backward.offset = c.width - 1;
         line.kind = ITEM_LINE;
         line.first_dx = -f.d;
         line.radius = f.r;
         for (ROW_ITEM *it : {&table, &backward, &line}) {
            it->value[0] = f.component;
            c.items = {*it};
            c.first_tile = {0};
            c.end_tile = {3};
            ROW_ITEM shift = {};
            shift.kind = ITEM_INTEGER;
            shift.value[0] = 128 - want;
            c.items.push_back(shift);
            c.first_tile.push_back(0);
            c.end_tile.push_back(3);
            c.finish_items(c.items.size());
            const std::vector<std::uint32_t> expected = c.expected(k->tile_width);
            std::vector<std::uint32_t> got(c.width);
            c.render_batch(*k, 0, c.items.size(), nullptr, nullptr, got.data());
            ASSERT_EQ(first_difference(got, expected), "")
               << k->name << (it == &line ? " line" : " table") << ", kind " << it->kind << ", d " << f.d
               << ", r " << f.r;
            ASSERT_EQ(expected[0] >> 16 & 255, 128u) << "the case is not at its edge";
         }
         // The passes, set from the sum as base and added to it.
         for (const int flags : {int(PASS_SET), 0, PASS_SET | PASS_BACKWARD, int(PASS_BACKWARD)}) {
            std::vector<std::int32_t> sums(MAX_LENGTH + GUARD, f.sum);
            const std::vector<double> weights(MAX_LENGTH, w);
            const double *first = weights.data() + (flags & PASS_BACKWARD ? MAX_LENGTH - 1 : 0);
            k->weighted_pass(sums.data(), first, f.component, f.sum, MAX_LENGTH, flags);
            for (int i = 0; i < MAX_LENGTH; i++)
               ASSERT_EQ(sums[i], want) << k->name << " weighted_pass, flags " << flags << ", pixel " << i;
         }
      }
   }
}

class RandomRows : public ::testing::Test {
 protected:
   std::mt19937 rng{2718};
   int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
   double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

   // A radius, or a coordinate difference, mostly small, sometimes beyond
   // 2^24 where a float no longer holds every int.
   int span() { return pick(0, 5) ? pick(1, 3000) : pick(1 << 24, INT_MAX / 4); }

   // A component: mostly a colour (often 0, as in pure colours), sometimes
   // large, sometimes at the limits.
   int component(bool large)
   {
      if (pick(0, 3) == 0)
         return 0;
      if (!large)
         return pick(0, 4) ? pick(0, 255) : pick(-300, 300);
      const int extremes[] = {INT_MIN, INT_MIN + 1, -(1 << 30), 1 << 30, INT_MAX - 1, INT_MAX};
      return pick(0, 2) ? extremes[pick(0, 5)] : pick(INT_MIN, INT_MAX);
   }

   // A random item of any kind over the row's tiles.
   ROW_ITEM item(TileRowCase &c, int tile_width, bool large)
   {
      ROW_ITEM it = {};
      it.kind = pick(ITEM_TABLE, ITEM_INTEGER);
      for (double &v : it.value)
         v = component(large);
      switch (it.kind) {
      case ITEM_TABLE:
      case ITEM_BACKWARD: { // every column of every tile reads within the table
         const int padded = (c.width + tile_width - 1) / tile_width * tile_width;
         std::vector<double> w(padded + 7);
         for (double &x : w)
            x = pick(0, 3) ? 1.0 - double(pick(0, 999)) / 1000.0 : (pick(0, 1) ? unit() : 0.0);
         c.tables.push_back(std::move(w));
         it.weights = c.tables.back().data();
         it.offset = it.kind == ITEM_TABLE ? pick(0, 7) : padded - 1 + pick(0, 7);
         break;
      }
      case ITEM_POINT:
      case ITEM_LINE: {
         it.radius = span();
         it.first_dx = -double(pick(0, 1) ? pick(0, it.radius + 10) : span());
         const float dy = float(pick(0, 1) ? pick(0, 50) : span());
         it.dy2 = double(dy) * double(dy);
         break;
      }
      case ITEM_CONSTANT:
         for (double &v : it.value)
            v *= pick(0, 1) ? unit() : 1.0 - double(pick(0, 100)) / 100.0;
         break;
      case ITEM_INTEGER: // whole numbers are only ever added where sums stay in range
         for (double &v : it.value)
            v = large ? 0 : pick(-1000, 1000);
         break;
      }
      return it;
   }
};

// Random rows of items of every kind, against the yardstick's steps:
// components small enough that no sum leaves int range, with the saturating
// step from any item on (saturating changes nothing then), and components of
// any size with every step saturating; in one batch and in two (through the
// sums between them), on widths that end anywhere in a tile.
TEST_F(RandomRows, TilesMatchTheYardsticksSteps)
{
   const int formats[][3] = {{16, 8, 0}, {0, 8, 16}, {24, 16, 8}, {3, 12, 21}};
   for (const ROW_KERNELS *k : each_kernel_set())
      for (int round = 0; round < 300; round++) {
         TileRowCase c;
         const int tw = k->tile_width;
         c.width = pick(1, 4 * tw + 3);
         const int tiles = (c.width + tw - 1) / tw;
         const bool large = round % 3 == 0;
         const int n = round % 4 == 1 ? pick(65, 140) : pick(0, 12); // more than 64: the other way
         c.tables.reserve(n); // the items point into them
         for (int i = 0; i < n; i++) {
            c.items.push_back(item(c, tw, large));
            const int first = pick(0, tiles);
            c.first_tile.push_back(first);
            c.end_tile.push_back(pick(first, tiles + 1));
         }
         for (std::int32_t &b : c.base)
            b = large ? component(true) : pick(-1000, 1000);
         const int *f = formats[round % 4];
         std::copy(f, f + 3, c.shifts);
         c.fill = pick(0, 1) ? 0xFF000000u : 0u;
         c.finish_items(large ? 0 : pick(0, n));
         // Packing may skip the clamp at 0 where no sum ends below it.
         bool negative = false;
         const std::vector<std::uint32_t> expected = c.expected(tw, &negative);
         c.may_be_negative = negative || pick(0, 1);
         std::vector<std::uint32_t> one(c.width + GUARD, 0xDEADBEEF), two = one;
         c.render_batch(*k, 0, n, nullptr, nullptr, one.data());
         std::vector<std::uint32_t> want = expected;
         want.resize(c.width + GUARD, 0xDEADBEEF);
         ASSERT_EQ(first_difference(one, want), "")
            << k->name << ", width " << c.width << ", " << n << " items, round " << round;

         // The same row in two batches: the sums of every tile carried between them.
         const int split = pick(0, n);
         std::vector<double> sums(std::size_t(tiles) * tw * 3, -1.0);
         c.render_batch(*k, 0, split, nullptr, sums.data(), nullptr);
         c.render_batch(*k, split, n, sums.data(), nullptr, two.data());
         ASSERT_EQ(first_difference(two, want), "")
            << k->name << " in two batches split at " << split << ", width " << c.width << ", round "
            << round;
      }
}

// Point and line weights against the yardstick's distance and weight of a
// real source at the pixels of one row, with every fall-off curve.
TEST_F(RandomRows, WeightsMatchTheYardsticksSteps)
{
   for (const ROW_KERNELS *k : each_kernel_set())
      for (int round = 0; round < 40; round++)
         for (int n = 0; n <= MAX_LENGTH; n++) {
            GRADIENT_SOURCE s = {};
            s.x = pick(-1, 1) * span();
            s.y = pick(-1, 1) * span();
            s.radius = span();
            const int px = s.x + pick(-1, 1) * pick(0, s.radius + 10) - n / 2, py = pick(-100, 100);
            const double first_dx = double(std::int64_t{px} - s.x);
            const float dy = float(std::int64_t{s.y} - py);
            const double dy2 = double(dy) * double(dy);
            const double r = s.radius;

            for (const int kind : {GS_POINT, GS_VLINE})
               for (int curve = GRADIENT_CURVE_LINEAR; curve <= GRADIENT_CURVE_LIGHT; curve++) {
                  s.kind = kind;
                  std::vector<double> want(n + GUARD, 0.5), got = want;
                  for (int i = 0; i < n; i++) {
                     const double d = reference_distance(px + i, py, s);
                     want[i] = reference_reaches(d, s.radius) ? reference_weight(d, s.radius, curve) : 0.0;
                  }
                  if (kind == GS_POINT)
                     k->point_weights(got.data(), first_dx, dy2, r, n, curve);
                  else
                     k->line_weights(got.data(), first_dx, r, n, curve);
                  ASSERT_EQ(first_difference(got, want), "")
                     << k->name << (kind == GS_POINT ? " point_weights" : " line_weights") << ", curve " << curve
                     << ", n " << n << ", first dx " << first_dx << ", dy " << dy << ", radius " << r;
               }
         }
}

// The passes over int sums, on every length up to a few vectors: weighted
// steps from the sums or from a base, saturating or not, row-wide products,
// fills, and packing with the clamp at 0 or without; never past the end. Without
// saturation, values stay where no sum leaves int range, as the renderer
// makes sure.
TEST_F(RandomRows, PassesMatchTheYardsticksSteps)
{
   const int shifts[3] = {16, 8, 0};
   for (const ROW_KERNELS *k : each_kernel_set())
      for (int round = 0; round < 12; round++)
         for (int n = 0; n <= MAX_LENGTH; n++) {
            const bool large = round % 3 == 0;
            // The weights anywhere in memory: the kernels align their loads.
            std::vector<double> weight_memory(std::size_t(n) + 8);
            double *const weights = weight_memory.data() + pick(0, 7);
            for (int i = 0; i < n; i++)
               weights[i] = pick(0, 5) ? 1.0 - double(pick(0, 999)) / 1000.0 : unit();
            const int c = large ? component(true) : pick(-100000, 100000);
            const int base = large ? component(true) : pick(-1000, 1000);
            std::vector<std::int32_t> sums(n + GUARD);
            for (std::int32_t &v : sums)
               v = large ? component(true) : pick(-100000, 100000);
            for (int flags = 0; flags <= (PASS_SET | PASS_SATURATE | PASS_BACKWARD); flags++) {
               if (large && !(flags & PASS_SATURATE))
                  continue;
               // Backwards from the last weight: sum[i] takes weights[n - 1 - i].
               const bool backward = flags & PASS_BACKWARD;
               std::vector<std::int32_t> want = sums, got = sums;
               for (int i = 0; i < n; i++)
                  want[i] = reference_add(flags & PASS_SET ? base : sums[i], weights[backward ? n - 1 - i : i], c);
               k->weighted_pass(got.data(), weights + (backward && n > 0 ? n - 1 : 0), c, base, n, flags);
               ASSERT_EQ(first_difference(got, want), "")
                  << k->name << " weighted_pass, flags " << flags << ", n " << n << ", c " << c;
            }
            const double product = (large ? double(component(true)) : double(pick(-300000, 300000))) * unit();
            for (const bool saturate : {false, true}) {
               if (large && !saturate)
                  continue;
               std::vector<std::int32_t> want = sums, got = sums;
               for (int i = 0; i < n; i++)
                  want[i] = reference_truncate(product + double(sums[i]));
               k->product_pass(got.data(), product, n, saturate);
               ASSERT_EQ(first_difference(got, want), "") << k->name << " product_pass, n " << n;
            }
            {
               std::vector<std::int32_t> want = sums, got = sums;
               std::fill(want.begin(), want.begin() + n, base);
               k->fill_pass(got.data(), base, n);
               ASSERT_EQ(first_difference(got, want), "") << k->name << " fill_pass, n " << n;
            }
            for (const bool negative : {true, false}) {
               std::vector<std::int32_t> rgb[3];
               for (auto &ch : rgb) {
                  ch.resize(n + GUARD);
                  for (std::int32_t &v : ch)
                     v = negative ? (pick(0, 3) ? pick(-300, 600) : component(true)) : pick(0, 600);
               }
               const std::uint32_t fill = std::uint32_t(pick(0, 255)) << 24;
               std::vector<std::uint32_t> want(n + GUARD, 0xDEADBEEF), got = want;
               for (int i = 0; i < n; i++)
                  want[i] = std::uint32_t(reference_clamp(rgb[0][i])) << 16 |
                            std::uint32_t(reference_clamp(rgb[1][i])) << 8 |
                            std::uint32_t(reference_clamp(rgb[2][i])) | fill;
               k->pack_pass(got.data(), rgb[0].data(), rgb[1].data(), rgb[2].data(), n, shifts, fill, negative);
               ASSERT_EQ(first_difference(got, want), "") << k->name << " pack_pass, n " << n;
            }
         }
}

// The left half of a table row from its right: in every length, never past the end.
TEST(RowKernels, MirrorReversesIntoPlace)
{
   for (const ROW_KERNELS *k : each_kernel_set())
      for (int n = 0; n <= MAX_LENGTH; n++) {
         std::vector<double> in(n + 1), got(n + GUARD, 0.5), want = got;
         for (int i = 0; i <= n; i++)
            in[i] = 1.0 / (i + 3);
         for (int i = 0; i < n; i++)
            want[i] = in[n - i];
         k->mirror(got.data(), in.data() + n, n);
         ASSERT_EQ(first_difference(got, want), "") << k->name << " mirror, n " << n;
      }
}

// A block of a table's rows from its columns: rows anywhere in memory, at
// any alignment, each element to its place and nothing around the block touched.
TEST(RowKernels, TransposeBlockSwapsRowsAndColumns)
{
   const int B = TRANSPOSE_BLOCK, STRIDE = 3 * B + 5; // rows apart by an odd count
   for (const ROW_KERNELS *k : each_kernel_set())
      for (int shift = 0; shift < 3; shift++) {
         std::vector<double> in(B * STRIDE + GUARD), got(B * STRIDE + GUARD, 0.5), want = got;
         for (std::size_t i = 0; i < in.size(); i++)
            in[i] = 1.0 / double(i + 7);
         const double *in_rows[TRANSPOSE_BLOCK];
         double *out_rows[TRANSPOSE_BLOCK];
         for (int r = 0; r < B; r++) {
            in_rows[r] = in.data() + r * STRIDE + shift;
            out_rows[r] = got.data() + (B - 1 - r) * STRIDE + 2 * shift + 1; // rows in another order
         }
         for (int i = 0; i < B; i++)
            for (int j = 0; j < B; j++)
               want[std::size_t(out_rows[i] - got.data()) + j] = in_rows[j][i];
         k->transpose_block(out_rows, in_rows);
         ASSERT_EQ(first_difference(got, want), "") << k->name << " transpose_block, shift " << shift;
      }
}

} // namespace
