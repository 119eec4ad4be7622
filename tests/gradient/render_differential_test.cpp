// The renderer against the plain yardstick on many random source lists, with
// every set of row kernels this processor can run and without any (pixel by
// pixel), on awkward sizes, clipped bitmaps, sub-bitmaps and bitmaps that must
// go through putpixel(): every pixel must be equal.

#include <gtest/gtest.h>

#include <allegro.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sources/examples.h"
#include <velmora/gradient.h>
#include "kernel_sets.h"
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"
#include "support/reference_render.h"
#include "gradient/render_internal.h"
#include "gradient/row_renderer.h"
#include "gradient/sum_bounds.h"
#include "gradient/source_math.h"

namespace {

using namespace velmora; // the renderer's inside, to compare its ways of drawing

// Renders with the yardstick and with every way the renderer can compute
// (pixel by pixel, and every set of row kernels, each made to take every road
// it can) into bitmaps made by `make` (same content before), and expects them
// equal.
template <class Make>
void expect_same_as_yardstick(const std::vector<Source> &sources, Make make, const std::string &what)
{
   ScopedList list;
   fill(&list, sources);
   BitmapPtr expected = make();
   reference_render(expected.get(), &list);
   for (const KernelSet &r : every_way(true)) {
      BitmapPtr got = make();
      render_gradient_with(got.get(), &list, r.kernels);
      ASSERT_EQ(first_difference(got.get(), expected.get()), "")
         << what << " with " << r.name << ", sources " << describe(sources);
   }
}

TEST(RenderDifferential, RandomListsOnAwkwardSizes)
{
   SourceMaker maker(20050803);
   const int sizes[][2] = {{1, 1}, {3, 7}, {7, 3}, {13, 5}, {17, 9}, {31, 4}, {33, 33}, {64, 48}, {65, 2}};
   for (int round = 0; round < 60; round++)
      for (const auto &size : sizes) {
         const int w = size[0], h = size[1];
         expect_same_as_yardstick(maker.list(w, h), [w, h] { return make_bitmap(w, h); },
                                  std::to_string(w) + "x" + std::to_string(h));
         if (HasFatalFailure())
            return;
      }
}

TEST(RenderDifferential, RandomListsAtFullSize)
{
   SourceMaker maker(42);
   for (int round = 0; round < 6; round++) {
      expect_same_as_yardstick(maker.list(640, 480), [] { return make_bitmap(640, 480); }, "640x480");
      if (HasFatalFailure())
         return;
   }
}

// Components so large that the sums could leave int range are drawn pixel by
// pixel, with the saturating arithmetic.
TEST(RenderDifferential, HugeComponents)
{
   const std::vector<Source> sources = {
      {GS_POINT, 5, 5, INT_MAX, 3, INT_MIN, 9},
      {GS_HLINE, 0, 2, INT_MAX, INT_MAX, 7, 4},
      {GS_AMBIENT, 50, 0, -255, 1 << 30, 1 << 30, 0},
   };
   expect_same_as_yardstick(sources, [] { return make_bitmap(12, 9); }, "huge components");
}

// Far sources with radii beyond 2^24, where the differences are rounded to
// floats before they are squared, and rows wider than the row renderer takes.
TEST(RenderDifferential, FarSourcesAndHugeRadii)
{
   const int big = 1 << 24;
   const std::vector<Source> sources = {
      {GS_POINT, -big - 1, 3, 200, 10, 0, big + big / 50}, // dx rounded to floats here
      {GS_POINT, big + 3, -big - 1, 0, 90, 0, INT_MAX},
      {GS_POINT, INT_MAX, INT_MIN, 5, 5, 5, INT_MAX},
      {GS_VLINE, big + 1, 0, 0, 0, 120, big + big / 20},
      {GS_HLINE, 0, -big - 1, 30, 0, 0, big + 9},
      {GS_POINT, 20, 7, 100, 100, 100, big + 2},
   };
   expect_same_as_yardstick(sources, [] { return make_bitmap(41, 15); }, "far sources");
}

// Components whose sums leave int range, of both signs, with row-wide sources
// before and after the varying ones: the sums saturate after each source,
// exactly as the yardstick's do, on every kernel set.
TEST(RenderDifferential, LargeSumsSaturate)
{
   SourceMaker maker(31);
   const int values[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -1000, -1, 0, 255, 1 << 29, 1 << 30, INT_MAX - 1, INT_MAX};
   auto component = [&] { return maker.pick(0, 2) ? values[maker.pick(0, 10)] : maker.pick(INT_MIN, INT_MAX); };
   for (int round = 0; round < 40; round++) {
      const int w = maker.pick(1, 45), h = maker.pick(1, 20);
      std::vector<Source> sources(std::size_t(maker.pick(2, 40)));
      for (Source &src : sources) {
         const int kinds[] = {GS_AMBIENT, GS_POINT, GS_POINT, GS_HLINE, GS_VLINE, 5};
         src.kind = kinds[maker.pick(0, 5)];
         src.x = src.kind == GS_AMBIENT ? maker.pick(0, 100) : maker.pick(-5, w + 5);
         src.y = maker.pick(-5, h + 5);
         src.radius = maker.pick(0, 3) ? maker.pick(0, 2 * (w + h)) : maker.pick(0, 2);
         src.r = component();
         src.g = maker.pick(0, 1) ? component() : maker.pick(0, 255);
         src.b = component();
      }
      expect_same_as_yardstick(sources, [w, h] { return make_bitmap(w, h); },
                               "large sums, " + std::to_string(w) + "x" + std::to_string(h));
      if (HasFatalFailure())
         return;
   }
}

// Many sources that each reach a few rows: they join and leave the sweep
// between rows; rows with more sources than one word of the kernels' bits, and
// with more than a batch of items (16384), whose sums go through memory.
TEST(RenderDifferential, ManySourcesJoinAndLeaveRows)
{
   SourceMaker maker(1234);
   std::vector<Source> small;
   for (int i = 0; i < 1500; i++)
      small.push_back({maker.pick(0, 4) ? GS_POINT : GS_HLINE, maker.pick(-8, 104), maker.pick(-8, 68),
                       maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 6)});
   for (int i = 0; i < 120; i++) // a band where a row holds more than 64 at once
      small.push_back({GS_POINT, maker.pick(0, 96), 30, maker.pick(0, 20), maker.pick(0, 20),
                       maker.pick(0, 20), maker.pick(0, 40)});
   expect_same_as_yardstick(small, [] { return make_bitmap(97, 61); }, "1620 small sources");

   // Every row holds them all: more items than one batch. Their weights stay
   // below 1 (they lie off the rows), so with components of 1 each truncates
   // back to what the sums were, and what the first sources applied gave shows
   // at the end; blue saturates now and then.
   std::vector<Source> crowded;
   for (int i = 0; i < 20000; i++)
      crowded.push_back({GS_POINT, maker.pick(0, 20), maker.pick(0, 1) ? -1 : 3, 1, 1,
                         i % 1000 == 0 ? INT_MAX : 1, maker.pick(20, 40)});
   crowded.push_back({GS_VLINE, 10, 0, 200, 120, 0, 30});
   crowded.push_back({GS_AMBIENT, 20, 0, 10, 20, 30, 0});
   expect_same_as_yardstick(crowded, [] { return make_bitmap(21, 3); }, "20002 sources on each row");
}

// Sources whose reach ends at the bitmap's edge, one pixel inside or outside
// it, one at a time, with radii where the differences are exact and where
// they are rounded to floats (2^26 + 3 columns away, a float is 2^26: within
// a radius of 2^26 + 2). A source that reaches no pixel with any weight may be
// left out; one that does may not. Components large enough for the smallest
// weight to show.
TEST(RenderDifferential, ReachEndsAtTheEdge)
{
   const int w = 9, h = 7;
   struct Reach {
      int radius;
      std::int64_t away; // from the nearest column or row of the bitmap
   };
   std::vector<Reach> reaches = {{(1 << 26) + 2, (1 << 26) + 3}, {(1 << 26) + 2, (1 << 26) + 5}};
   // Off a corner, 2 columns and 4 rows away: its last row reaches column 0
   // with weight 1 - sqrt(20) / 5.
   expect_same_as_yardstick({{GS_POINT, -2, -4, 255, 0, 0, 5}}, [w, h] { return make_bitmap(w, h); },
                            "off a corner");
   for (const int radius : {5, 1 << 20, (1 << 24) - 1, 1 << 24, (1 << 24) + 7, 1 << 27, INT_MAX - 2})
      for (const int miss : {-1, 0, 1})
         reaches.push_back({radius, std::int64_t{radius} + miss});
   for (const Reach &reach : reaches) {
      const int c = int(std::min<std::int64_t>(INT_MAX, std::max<std::int64_t>(255, std::int64_t{reach.radius} * 64)));
      const int left = int(std::max<std::int64_t>(INT_MIN, 0 - reach.away));
      const int below = int(std::min<std::int64_t>(INT_MAX, h - 1 + reach.away));
      const Source sources[] = {{GS_POINT, left, 3, c, 0, 0, reach.radius},
                                {GS_POINT, 4, below, 0, c, 0, reach.radius},
                                {GS_POINT, left, below, 0, 0, c, reach.radius}, // at the corner, diagonally
                                {GS_HLINE, 0, below, c, 0, 0, reach.radius},
                                {GS_VLINE, left, 0, 0, c, 0, reach.radius}};
      for (const Source &src : sources) {
         expect_same_as_yardstick({src}, [w, h] { return make_bitmap(w, h); },
                                  "radius " + std::to_string(reach.radius) + ", " +
                                     std::to_string(reach.away) + " away");
         if (HasFatalFailure())
            return;
      }
   }
}

// Points of one radius share a table of weights by distance, read backwards
// left of the tile that holds a point's column and forwards from it on, so
// that tile reads mirrored weights to the left of the point. Here the points
// stand at the edges of tiles of every width (8, 16 and 64 columns), at the
// bitmap's edges, beyond its last column inside the last tile and beyond the
// tiles, and left of it; in the second list all just beyond the last column,
// so that the tile of a point's column holds columns of the bitmap; in the
// third every point is far from the columns, and the table starts further
// out than any of them reaches.
TEST(RenderDifferential, SharedPointTablesReadBothWays)
{
   const int w = 130, h = 50;
   std::vector<Source> near, right, far;
   const int columns[] = {-5, 0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 129, 131, 135, 200};
   for (int i = 0; i < int(std::size(columns)); i++)
      near.push_back({GS_POINT, columns[i], 5 + 3 * i, (i * 53) % 256, (i * 91) % 256, 255 - (i * 29) % 256, 40});
   for (const int x : {w + 2, w + 5, w + 9})
      right.push_back({GS_POINT, x, x % 40 + 5, 90, 180, 255, 40});
   for (const int x : {-150, -170, w + 160, w + 140})
      far.push_back({GS_POINT, x, x % 40 + 5, 200, 100, 50, 200});
   expect_same_as_yardstick(near, [w, h] { return make_bitmap(w, h); }, "points near and around tiles");
   expect_same_as_yardstick(right, [w, h] { return make_bitmap(w, h); }, "points just right of the columns");
   expect_same_as_yardstick(far, [w, h] { return make_bitmap(w, h); }, "points far from the columns");
}

// While the same sources reach row after row, a row's items are the last
// row's, each point reading another row of its table. Here two points stand
// inside their tiles (at 4 or 5 columns into a tile of 8 or 16, 36 or 45 into
// one of 64), so that near the ends of their reach they have no columns left
// of their tile, and further in they do: the items change and are made anew.
// A third joins part of the way down, and a line and ambient light stay.
// Horizontal lines change the sums from row to row, and the items of the
// row-wide sources after the first source that varies along the row:
// - lines ahead of the points change the base alone, with small components,
//   and with one so large that near its row the sums could leave int range,
//   where the items saturate;
// - after the points, a line whose whole number is 0 near the ends of its
//   reach (no item), whole numbers that add up into one item or not, row by
//   row, a line whose products are whole numbers on some rows only, and one
//   that makes some sums negative (products, not whole numbers, after it);
// - a point far left of the columns, whose weights have no table and are
//   computed row by row;
// - a huge line after a point with a large component, so that the items
//   after it saturate near its row;
// - whole numbers adding up to near 2^31, then a line that takes the sums
//   past it near its row, where its step saturates: the bounds must count
//   every whole number added.
TEST(RenderDifferential, RowsReuseTheLastRowsItems)
{
   // The lists in the order their sources apply: the reverse of the order
   // they are added in.
   const Source point_100 = {GS_POINT, 100, 31, 255, 0, 128, 40}, line_70 = {GS_VLINE, 70, 0, 0, 90, 0, 30},
                point_45 = {GS_POINT, 45, 31, 0, 200, 255, 40}, point_150 = {GS_POINT, 150, 100, 180, 180, 0, 40};
   const Source ambient_ahead = {GS_AMBIENT, 70, 0, 10, 10, 10, 0}, line_ahead = {GS_HLINE, 0, 40, 90, -60, 200, 25},
                huge_ahead = {GS_HLINE, 0, 20, INT_MAX, 0, INT_MIN, 6};
   const Source line_30 = {GS_HLINE, 0, 30, 7, 3, 1, 70};
   const struct {
      const char *name;
      std::vector<Source> applied;
   } lists[] = {
      {"points crossing their tiles", {point_150, point_45, line_70, point_100, {GS_AMBIENT, 90, 0, 20, 40, 60, 0}}},
      {"horizontal lines ahead", {ambient_ahead, line_ahead, point_150, point_45, line_70, point_100}},
      {"a huge horizontal line ahead",
       {huge_ahead, ambient_ahead, line_ahead, point_150, point_45, line_70, point_100}},
      {"horizontal lines after",
       {point_100, line_70, point_45, point_150, {GS_HLINE, 0, 20, 2, 2, 2, 30}, {GS_AMBIENT, 50, 0, 3, 5, 7, 0},
        line_30, {GS_HLINE, 0, 10, 60, 60, -60, 45}, {GS_HLINE, 0, 50, -90, 3, 250, 40}}},
      {"a point without a table",
       {line_30, {GS_POINT, -150, 300, 90, 255, 30, 400}, point_100, line_70, point_45, point_150}},
      {"a huge horizontal line after a point",
       {{GS_POINT, 100, 31, 700000000, 0, 128, 40}, {GS_HLINE, 0, 36, INT_MAX, INT_MIN, 5, 20}, line_70,
        point_45, point_150, {GS_AMBIENT, 50, 0, 1, 1, 1, 0}}},
      {"whole numbers adding up to near the end of int",
       {{GS_POINT, 100, 31, -1000, 0, 0, 40}, {GS_AMBIENT, 100, 0, 1 << 30, 0, 0, 0},
        {GS_AMBIENT, 100, 0, (1 << 30) - 5000, 0, 0, 0}, {GS_HLINE, 0, 36, 10000, 0, 0, 60},
        {GS_AMBIENT, 100, 0, -(INT_MAX - 100), 0, 0, 0}}},
   };
   for (const auto &list : lists) {
      const std::vector<Source> added(list.applied.rbegin(), list.applied.rend());
      expect_same_as_yardstick(added, [] { return make_bitmap(200, 72); }, list.name);
   }
}

// Points each of a radius of its own get their weights computed row by row
// into scratch memory, which many of them on one row overfill: the kernels
// then take the items so far and the scratch starts again.
TEST(RenderDifferential, ManyPointsOfTheirOwnRadius)
{
   std::vector<Source> sources;
   for (int i = 0; i < 60; i++)
      sources.push_back({GS_POINT, (i * 37) % 300, (i * 11) % 40, (i * 53) % 256, (i * 91) % 256,
                         (i * 29) % 256, 50 + i});
   expect_same_as_yardstick(sources, [] { return make_bitmap(300, 40); }, "60 radii");
}

// A row-wide product added after a varying source is a whole number added
// only where that is exact: here, its fraction is so close to 1 that on a sum
// near 2^30 the addition rounds up to the next whole number (two roundings:
// the product, then the sum), and the engine must not fold it. The sums are
// brought back to 0..255 afterwards, so that the difference of one shows; in
// the second list the same with every sign turned.
TEST(RenderDifferential, RowWideProductsAtTheEdgeOfFolding)
{
   // A horizontal line of radius 5 weighs 1 - 4/5 on row 4, 4 rows away; times
   // c it is 2^25 - 2^-27, below 2^28 where doubles are 2^-24 apart.
   const int c = 167772160, big = 1 << 30;
   const double p = reference_weight(4.0, 5) * double(c);
   ASSERT_EQ(p, 33554432.0 - 1.0 / (1 << 27));
   ASSERT_EQ(double(big) + p, double(big) + 33554432.0) << "the sum does not round up";
   for (const int sign : {1, -1}) {
      const int back = big + int(std::floor(p)) - sign * 100;
      // Applied in this order: the point, the line, the point again (added last to first).
      const std::vector<Source> sources = {
         {GS_POINT, 2, 4, -sign * back, 0, 0, 0},
         {GS_HLINE, 0, 0, sign * c, 0, 0, 5},
         {GS_POINT, 2, 4, sign * big, 0, 0, 0},
      };
      ScopedList list;
      fill(&list, sources);
      ASSERT_EQ(reference_pixel(&list, 2, 4).r, sign > 0 ? 101 : 99) << "not at the edge";
      expect_same_as_yardstick(sources, [] { return make_bitmap(5, 6); },
                               sign > 0 ? "a product just below a whole number" : "negated");
   }
}

// Whole numbers added one after another add up to one: here to 2^31, beyond
// int, on sums that start near -2^31 and so end in range (found by the fuzzer).
TEST(RenderDifferential, WholeNumbersAddingUpPastInt)
{
   // Applied in this order: the first ambient light, the point, the others.
   const std::vector<Source> sources = {
      {GS_AMBIENT, 100, 0, 1 << 30, 7, 0, 0},
      {GS_AMBIENT, 100, 0, 1 << 30, 7, 0, 0},
      {GS_POINT, 3, 1, 1, 1, 1, 2},
      {GS_AMBIENT, 100, 0, -INT_MAX, 0, 0, 0},
   };
   expect_same_as_yardstick(sources, [] { return make_bitmap(9, 4); }, "2^31 in whole numbers");
}

// The condition for folding a row-wide product into a whole number, at its
// edge: where it folds, adding the whole number gives what the two roundings
// give for every sum in range (checked at both ends and in between); where the
// fraction is closer to 1, or the sums may have either sign, it refuses.
TEST(FoldRowWide, ExactWhereItFoldsAndRefusedBeyond)
{
   const double limit = 1.0 - 1.0 / (1 << 20); // the largest fraction folded
   const std::int64_t top = INT_MAX;
   struct Case {
      const char *what;
      double p;
      std::int64_t lo, hi;
      bool folds;
      double k;
   };
   const Case cases[] = {
      {"a whole number", 1000.0, -top + 1000, top - 1000, true, 1000.0},
      {"a negative whole number", -7.0, -top + 7, top - 7, true, -7.0},
      {"the largest fraction folded", 1000.0 + limit, 0, top - 1001, true, 1000.0},
      {"just beyond it", 1000.0 + limit + 1.0 / (1 << 30), 0, top - 1001, false, 0},
      {"where the sum rounds up", 1001.0 - 1.0 / (1 << 24), 0, top - 1001, false, 0},
      {"negative, at the largest fraction", -(1000.0 + limit), -top + 1001, 0, true, -1000.0},
      {"negative, just beyond", -(1000.0 + limit + 1.0 / (1 << 30)), -top + 1001, 0, false, 0},
      {"a small fraction", 0.5, 0, top - 1, true, 0.0},
      {"sums of either sign", 0.5, -5, 5, false, 0},
      {"a negative product on positive sums", -0.5, 0, 5, false, 0},
   };
   for (const Case &c : cases) {
      double k = -1;
      ASSERT_EQ(fold_row_wide(c.p, c.lo, c.hi, &k), c.folds) << c.what;
      if (!c.folds)
         continue;
      EXPECT_EQ(k, c.k) << c.what;
      std::vector<std::int64_t> sums;
      for (std::int64_t d = 0; d < 2000; d++) {
         sums.push_back(c.lo + d);
         sums.push_back(c.hi - d);
         sums.push_back(c.lo + (c.hi - c.lo) / 2000 * d);
      }
      for (std::int64_t sum : sums)
         ASSERT_EQ(std::int64_t(reference_truncate(c.p + double(sum))), sum + std::int64_t(k))
            << c.what << ", sum " << sum;
   }
   // Why the fraction is bounded: folding the one where the sum rounds up would be wrong.
   const double rounds_up = 1001.0 - 1.0 / (1 << 24);
   EXPECT_EQ(reference_truncate(rounds_up + double(1 << 30)), (1 << 30) + 1001);
}

// The row renderer sweeps its sources down the rows, or stamps regions that
// only small points reach a band of rows at a time; rows asked for out of
// order (skipped, again, or further up, in other bands) come out as right as
// in order.
TEST(RowRenderer, RowsInAnyOrder)
{
   SourceMaker maker(5150);
   std::vector<Source> swept, stamped;
   for (int i = 0; i < 200; i++)
      swept.push_back({maker.pick(0, 5) ? GS_POINT : GS_HLINE, maker.pick(-3, 50), maker.pick(-3, 40),
                       maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 8)});
   for (int i = 0; i < 300; i++)
      stamped.push_back({GS_POINT, maker.pick(-3, 50), maker.pick(-3, 200), maker.pick(0, 255), maker.pick(0, 255),
                         maker.pick(0, 255), maker.pick(0, 8)});
   struct Case {
      const char *what;
      const std::vector<Source> &sources;
      int h;
      std::vector<int> rows;
   };
   const Case cases[] = {{"swept", swept, 37, {0, 1, 5, 5, 6, 30, 2, 36, 0, 17, 18, 19}},
                         {"stamped", stamped, 197, {0, 1, 150, 151, 7, 196, 60, 59, 66, 0, 130}}};
   const PIXEL_FORMAT format = {{16, 8, 0}, 0xFF000000u};
   for (const Case &c : cases) {
      ScopedList list;
      fill(&list, c.sources);
      for (int level = 0; level < KERNEL_LEVELS; level++) {
         const ROW_KERNELS *k = row_kernels(level);
         if (!k)
            continue;
         ROW_RENDERER rows;
         ASSERT_TRUE(prepare_row_renderer(rows, list.list, {0, 47, 0, c.h}, format, k));
         std::vector<std::uint32_t> out(47);
         for (const int y : c.rows) {
            render_row(rows, y, out.data(), 47);
            for (int x = 0; x < 47; x++) {
               const REFERENCE_RGB p = reference_pixel(&list, x, y);
               ASSERT_EQ(out[x], std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | std::uint32_t(p.b) | 0xFF000000u)
                  << c.what << ", " << k->name << ", row " << y << ", column " << x;
            }
         }
      }
   }
}

// Regions that only small points reach are stamped a band of rows at a time
// (up to 64 rows, fewer on wide images): points of every radius stamped and
// of one beyond (which is not), on and off the edges, crowded, with negative
// components (sums below 0) and with extreme ones (sums that leave int range
// and saturate), on images of many bands, one row, one column, and wide.
TEST(RenderDifferential, SmallPointsOnly)
{
   SourceMaker maker(4242);
   struct Case {
      const char *what;
      int w, h, count, max_radius;
      int lo, hi; // the components
   };
   const Case cases[] = {
      {"radius 0..32, many bands", 61, 150, 400, 32, 0, 255},
      {"radius 0..3, crowded", 40, 70, 3000, 3, 0, 40},
      {"negative components", 33, 90, 300, 12, -255, 255},
      {"extreme components", 29, 75, 200, 9, INT_MIN, INT_MAX},
      {"one row", 50, 1, 40, 6, 0, 255},
      {"one column", 1, 80, 40, 6, 0, 255},
      {"radius 33 among them", 45, 80, 100, 33, 0, 255},
      {"wide: bands of few rows", 20000, 20, 300, 20, 0, 255},
   };
   for (const Case &c : cases) {
      std::vector<Source> sources;
      for (int i = 0; i < c.count; i++) {
         const int radius = maker.pick(0, c.max_radius);
         sources.push_back({GS_POINT, maker.pick(-radius, c.w - 1 + radius), maker.pick(-radius, c.h - 1 + radius),
                            maker.pick(c.lo, c.hi), maker.pick(c.lo, c.hi), maker.pick(0, 2) ? maker.pick(c.lo, c.hi) : 0,
                            radius});
      }
      expect_same_as_yardstick(sources, [&c] { return make_bitmap(c.w, c.h); }, c.what);
      if (HasFatalFailure())
         return;
   }
}

TEST(RenderDifferential, RowsWiderThanTheRowRenderer)
{
   const std::vector<Source> sources = {{GS_POINT, 40000, 1, 255, 0, 0, 9000},
                                        {GS_VLINE, 100, 0, 0, 255, 0, 50},
                                        {GS_AMBIENT, 20, 0, 0, 0, 255, 0}};
   expect_same_as_yardstick(sources, [] { return make_bitmap(70000, 2); }, "70000 wide");
}

// Clipping, sub-bitmaps, and bitmaps that go through putpixel(): the pixels
// outside the clip keep what they had, and the rest match the yardstick.
TEST(RenderDifferential, ClippedSubAndOtherBitmaps)
{
   SourceMaker maker(7);
   for (int round = 0; round < 20; round++) {
      const std::vector<Source> sources = maker.list(40, 30);
      expect_same_as_yardstick(sources, [] {
         BitmapPtr b = make_bitmap(40, 30);
         set_clip_rect(b.get(), 3, 5, 31, 22);
         return b;
      }, "clipped");
      expect_same_as_yardstick(sources, [] {
         BitmapPtr b = make_bitmap(40, 30);
         set_clip_rect(b.get(), 0, 0, 0, 0); // a single pixel
         return b;
      }, "clipped to one pixel");
      expect_same_as_yardstick(sources, [] {
         BitmapPtr b = make_bitmap(40, 30);
         set_clip_state(b.get(), FALSE);
         return b;
      }, "clipping off");
      if (HasFatalFailure())
         return;
   }
}

TEST(RenderDifferential, SubBitmapsWriteOnlyTheirPartOfTheParent)
{
   SourceMaker maker(11);
   for (int round = 0; round < 20; round++) {
      ScopedList list;
      fill(&list, maker.list(25, 17));
      BitmapPtr expected_parent = make_bitmap(40, 30);
      BitmapPtr expected_sub(create_sub_bitmap(expected_parent.get(), 9, 6, 25, 17));
      reference_render(expected_sub.get(), &list);
      expected_sub.reset();
      for (const KernelSet &r : every_way(true)) {
         BitmapPtr parent = make_bitmap(40, 30);
         BitmapPtr sub(create_sub_bitmap(parent.get(), 9, 6, 25, 17));
         render_gradient_with(sub.get(), &list, r.kernels);
         sub.reset();
         ASSERT_EQ(first_difference(parent.get(), expected_parent.get()), "") << r.name;
      }
   }
}

TEST(RenderDifferential, OtherDepthsAndDrawingModesGoThroughPutpixel)
{
   SourceMaker maker(5);
   const std::vector<Source> sources = {{GS_POINT, 10, 8, 200, 100, 50, 12},
                                        {GS_VLINE, 3, 0, 10, 250, 30, 6},
                                        {GS_AMBIENT, 30, 0, 90, 90, 90, 0}};
   // A 24-bit bitmap.
   expect_same_as_yardstick(sources, [] {
      BitmapPtr b(create_bitmap_ex(24, 21, 13));
      clear_to_color(b.get(), makecol24(1, 2, 3));
      return b;
   }, "24-bit bitmap");
   // XOR drawing over existing content.
   drawing_mode(DRAW_MODE_XOR, nullptr, 0, 0);
   expect_same_as_yardstick(sources, [] { return make_bitmap(21, 13, 0x00ff00ff); }, "XOR mode");
   solid_mode();
   // A current colour depth other than 32: makecol() gives 16-bit colours.
   set_color_depth(16);
   expect_same_as_yardstick(sources, [] { return make_bitmap(21, 13); }, "16-bit makecol");
   set_color_depth(32);
}

} // namespace
