// The row kernels one by one, with every set this build has and this processor
// runs (the portable set always), against the per-pixel arithmetic of
// source_math.h: on every length up to a few vectors, so that every tail is
// taken, reading weights forwards and backwards, on values where a fused
// multiply-add would truncate differently, and never writing past the end.
//
// This file is built with the engine's -ffp-contract=off, so that the
// expected values are computed with one rounding per step too.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render_internal.h"
#include "source_math.h"

namespace {

using namespace velmora; // the kernels are the renderer's inside

// Every set of row kernels this build has and this processor runs.
std::vector<const ROW_KERNELS *> kernel_sets()
{
   std::vector<const ROW_KERNELS *> out;
   for (int level = 0; level < KERNEL_LEVELS; level++)
      if (const ROW_KERNELS *k = row_kernels(level))
         out.push_back(k);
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
   const std::vector<const ROW_KERNELS *> sets = kernel_sets();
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
   EXPECT_EQ(best_row_kernels(), sets.back()) << "the widest set this processor runs";
   EXPECT_EQ(row_kernels(-1), nullptr);
   EXPECT_EQ(row_kernels(KERNEL_LEVELS), nullptr);
   std::cout << "[          ] kernel sets here:";
   for (const ROW_KERNELS *k : sets)
      std::cout << " " << k->name;
   std::cout << " (best: " << best_row_kernels()->name << ")\n";
}

// A weight, a component and a sum where the weight times the component,
// rounded, plus the sum truncates to one int, and the same without rounding
// the product (a fused multiply-add) to another. Weights are line weights
// 1 - d / r.
struct FusedDiffers {
   int d, r, component, sum;
};
const FusedDiffers FUSION_CASES[] = {
   {1, 6, 222, -198}, {380, 950, 220, -124}, {9, 21, 238, -117},
   {28, 183, 183, -191}, {14, 48, 192, -84}, {10, 11, 242, -140},
};

// sum[i] = (int)(w_i * c + sum[i]) for every kernel set, both directions and
// set_weighted alike, where fusing would give another int.
TEST(RowKernels, WeightedSumsRoundTheProductOnItsOwn)
{
   for (const FusedDiffers &f : FUSION_CASES) {
      const double w = source_weight(f.d, f.r);
      const int want = add_weighted(f.sum, w, f.component);
      ASSERT_NE(int(std::fma(w, double(f.component), double(f.sum))), want)
         << "not a case where fusing matters: d " << f.d << ", r " << f.r;
      for (const ROW_KERNELS *k : kernel_sets())
         for (int n = 1; n <= MAX_LENGTH; n++) {
            const std::vector<double> weights(n, w);
            std::vector<std::int32_t> sums(n + GUARD, -7), expected(n + GUARD, -7);
            std::fill(sums.begin(), sums.begin() + n, f.sum);
            std::fill(expected.begin(), expected.begin() + n, want);
            std::vector<std::int32_t> forwards = sums, backwards = sums, set = sums;
            k->add_weighted(forwards.data(), weights.data(), 1, f.component, n);
            k->add_weighted(backwards.data(), weights.data() + n - 1, -1, f.component, n);
            k->set_weighted(set.data(), weights.data(), 1, f.component, f.sum, n);
            ASSERT_EQ(first_difference(forwards, expected), "") << k->name << ", n " << n;
            ASSERT_EQ(first_difference(backwards, expected), "") << k->name << " backwards, n " << n;
            ASSERT_EQ(first_difference(set, expected), "") << k->name << " set, n " << n;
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
};

TEST_F(RandomRows, WeightedSumsMatchThePerPixelArithmetic)
{
   for (const ROW_KERNELS *k : kernel_sets())
      for (int round = 0; round < 20; round++)
         for (int n = 0; n <= MAX_LENGTH; n++) {
            // Weights read forwards from weights[0] or backwards from weights[n].
            std::vector<double> weights(n + 1);
            for (double &w : weights)
               w = pick(0, 5) ? 1.0 - double(pick(0, 999)) / 1000.0 : unit();
            const int c = pick(0, 3) ? pick(0, 255) : pick(-100000, 100000);
            const int base = pick(-1000, 1000);
            std::vector<std::int32_t> sums(n + GUARD);
            for (std::int32_t &s : sums)
               s = pick(-100000, 100000);
            for (const int step : {1, -1})
               for (const bool set : {false, true}) {
                  const double *first = step > 0 ? weights.data() : weights.data() + n;
                  std::vector<std::int32_t> want = sums, got = sums;
                  for (int i = 0; i < n; i++)
                     want[i] = add_weighted(set ? base : sums[i], first[i * step], c);
                  if (set)
                     k->set_weighted(got.data(), first, step, c, base, n);
                  else
                     k->add_weighted(got.data(), first, step, c, n);
                  ASSERT_EQ(first_difference(got, want), "")
                     << k->name << (set ? " set_weighted" : " add_weighted") << ", step " << step
                     << ", n " << n << ", c " << c;
               }

            const double product = double(pick(-300000, 300000)) * unit();
            std::vector<std::int32_t> want = sums, got = sums;
            for (int i = 0; i < n; i++)
               want[i] = truncate_sum(product + double(sums[i]));
            k->add_product(got.data(), product, n);
            ASSERT_EQ(first_difference(got, want), "") << k->name << " add_product, n " << n;

            got = sums;
            want = sums;
            std::fill(want.begin(), want.begin() + n, base);
            k->fill(got.data(), base, n);
            ASSERT_EQ(first_difference(got, want), "") << k->name << " fill, n " << n;
         }
}

// Point and line weights against the distance and weight of a real source at
// the pixels of one row.
TEST_F(RandomRows, WeightsMatchThePerPixelArithmetic)
{
   for (const ROW_KERNELS *k : kernel_sets())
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

            for (const int kind : {GS_POINT, GS_VLINE}) {
               s.kind = kind;
               std::vector<double> want(n + GUARD, 0.5), got = want;
               for (int i = 0; i < n; i++) {
                  const double d = source_distance(px + i, py, s);
                  want[i] = source_out_of_reach(d, s.radius) ? 0.0 : source_weight(d, s.radius);
               }
               if (kind == GS_POINT)
                  k->point_weights(got.data(), first_dx, dy2, r, n);
               else
                  k->line_weights(got.data(), first_dx, r, n);
               ASSERT_EQ(first_difference(got, want), "")
                  << k->name << (kind == GS_POINT ? " point_weights" : " line_weights") << ", n "
                  << n << ", first dx " << first_dx << ", dy " << dy << ", radius " << r;
            }
         }
}

TEST_F(RandomRows, PackClampsAndPlacesEveryChannel)
{
   struct Shifts {
      int r, g, b;
   };
   const Shifts formats[] = {{16, 8, 0}, {0, 8, 16}, {24, 16, 8}, {3, 12, 21}, {24, 24, 24}};
   const std::int32_t extremes[] = {INT_MIN, -1, 0, 255, 256, INT_MAX};
   auto channel = [&] {
      return pick(0, 9) == 0 ? extremes[pick(0, 5)] : std::int32_t(pick(-300, 600));
   };
   for (const ROW_KERNELS *k : kernel_sets())
      for (const Shifts &f : formats)
         for (int n = 0; n <= MAX_LENGTH; n++) {
            std::vector<std::int32_t> rgb[3];
            for (auto &c : rgb) {
               c.resize(n + GUARD);
               for (std::int32_t &v : c)
                  v = channel();
            }
            const std::uint32_t fill = std::uint32_t(pick(0, 255)) << 24 | std::uint32_t(pick(0, 1));
            std::vector<std::uint32_t> want(n + GUARD, 0xDEADBEEF), got = want;
            for (int i = 0; i < n; i++)
               want[i] = std::uint32_t(clamp_channel(rgb[0][i])) << f.r |
                         std::uint32_t(clamp_channel(rgb[1][i])) << f.g |
                         std::uint32_t(clamp_channel(rgb[2][i])) << f.b | fill;
            k->pack(got.data(), rgb[0].data(), rgb[1].data(), rgb[2].data(), n, f.r, f.g, f.b, fill);
            ASSERT_EQ(first_difference(got, want), "")
               << k->name << " pack, shifts " << f.r << " " << f.g << " " << f.b << ", n " << n;
         }
}

} // namespace
