// The source list: what a record stores, the newest-first order, emptying and
// refilling, and a failed allocation.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/allocation_failures.h"
#include <velmora/gradient.h>
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"

namespace {

struct Stored {
   int kind, x, y, r, g, b, radius;
};

Stored stored(const GRADIENT_SOURCE *s)
{
   return {s->kind, s->x, s->y, s->r, s->g, s->b, s->radius};
}

bool operator==(const Stored &a, const Stored &b)
{
   return a.kind == b.kind && a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g &&
          a.b == b.b && a.radius == b.radius;
}

std::ostream &operator<<(std::ostream &os, const Stored &s)
{
   return os << "{kind " << s.kind << ", x " << s.x << ", y " << s.y << ", rgb " << s.r << " "
             << s.g << " " << s.b << ", radius " << s.radius << "}";
}

// The records of a list, first to last, checking the links against count.
std::vector<const GRADIENT_SOURCE *> records(const GRADIENT_LIST &list)
{
   std::vector<const GRADIENT_SOURCE *> out;
   for (const GRADIENT_SOURCE *s = list.first; s; s = s->next)
      out.push_back(s);
   EXPECT_EQ(static_cast<int>(out.size()), list.count);
   return out;
}

TEST(GradientList, InitMakesAnEmptyList)
{
   GRADIENT_LIST list;
   list.count = 42;
   list.first = reinterpret_cast<GRADIENT_SOURCE *>(&list);
   EXPECT_EQ(init_gradient_list(&list), 0);
   EXPECT_EQ(list.count, 0);
   EXPECT_EQ(list.first, nullptr);
}

TEST(GradientList, NewestSourceComesFirst)
{
   ScopedList list;
   ASSERT_EQ(add_gradient_source(&list, GS_POINT, 1, 1, 10, 0, 0, 5), 0);
   ASSERT_EQ(add_gradient_source(&list, GS_HLINE, 2, 2, 20, 0, 0, 5), 0);
   ASSERT_EQ(add_gradient_source(&list, GS_VLINE, 3, 3, 30, 0, 0, 5), 0);

   const auto recs = records(list.list);
   ASSERT_EQ(recs.size(), 3u);
   EXPECT_EQ(recs[0]->r, 30);
   EXPECT_EQ(recs[1]->r, 20);
   EXPECT_EQ(recs[2]->r, 10);
   EXPECT_EQ(recs[2]->next, nullptr);
}

struct StorageCase {
   const char *what;
   Stored given;
   Stored expected;
};

void PrintTo(const StorageCase &c, std::ostream *os) { *os << c.what; }

class GradientSourceStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(GradientSourceStorage, StoresWhatTheHeaderPromises)
{
   const StorageCase &c = GetParam();
   ScopedList list;
   const Stored &g = c.given;
   ASSERT_EQ(add_gradient_source(&list, g.kind, g.x, g.y, g.r, g.g, g.b, g.radius), 0);
   ASSERT_EQ(list.list.count, 1);
   EXPECT_EQ(stored(list.list.first), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
   Rules, GradientSourceStorage,
   ::testing::Values(
      // Ambient: x becomes 100 - intensity, radius is always 100, y is kept.
      StorageCase{"ambient40", {GS_AMBIENT, 40, 0, 255, 255, 255, 0}, {GS_AMBIENT, 60, 0, 255, 255, 255, 100}},
      StorageCase{"ambient0", {GS_AMBIENT, 0, 7, 1, 2, 3, -7}, {GS_AMBIENT, 100, 7, 1, 2, 3, 100}},
      StorageCase{"ambient100", {GS_AMBIENT, 100, -3, 1, 2, 3, 500}, {GS_AMBIENT, 0, -3, 1, 2, 3, 100}},
      StorageCase{"ambient101", {GS_AMBIENT, 101, 0, 1, 2, 3, 0}, {GS_AMBIENT, 100, 0, 1, 2, 3, 100}},
      StorageCase{"ambientMinus5", {GS_AMBIENT, -5, 0, 1, 2, 3, 0}, {GS_AMBIENT, 100, 0, 1, 2, 3, 100}},
      // 100 - intensity would overflow an int at both ends.
      StorageCase{"ambientIntMin", {GS_AMBIENT, INT_MIN, 0, 1, 2, 3, 0}, {GS_AMBIENT, 100, 0, 1, 2, 3, 100}},
      StorageCase{"ambientIntMax", {GS_AMBIENT, INT_MAX, 0, 1, 2, 3, 0}, {GS_AMBIENT, 100, 0, 1, 2, 3, 100}},
      // Other kinds: radius made absolute; every other value stored unchanged,
      // also the coordinate a line ignores and colours outside 0..255.
      StorageCase{"pointNegativeRadius", {GS_POINT, -100, 499, 0, 255, 0, -200}, {GS_POINT, -100, 499, 0, 255, 0, 200}},
      StorageCase{"pointZeroRadius", {GS_POINT, 3, 4, 5, 6, 7, 0}, {GS_POINT, 3, 4, 5, 6, 7, 0}},
      StorageCase{"hlineKeepsX", {GS_HLINE, 1234, 240, 0, 255, 255, 200}, {GS_HLINE, 1234, 240, 0, 255, 255, 200}},
      StorageCase{"vlineKeepsY", {GS_VLINE, 640, -99, 0, 0, 255, -200}, {GS_VLINE, 640, -99, 0, 0, 255, 200}},
      StorageCase{"unknownKind", {9, 1, 2, 3, 4, 5, -6}, {9, 1, 2, 3, 4, 5, 6}},
      StorageCase{"coloursUnclamped", {GS_POINT, 0, 0, -1, 256, 100000, 10}, {GS_POINT, 0, 0, -1, 256, 100000, 10}},
      // |INT_MIN| does not fit an int: the widest reach stands in for it.
      StorageCase{"radiusIntMin", {GS_VLINE, 0, 0, 1, 1, 1, INT_MIN}, {GS_VLINE, 0, 0, 1, 1, 1, INT_MAX}},
      StorageCase{"radiusIntMax", {GS_POINT, INT_MIN, INT_MAX, 1, 1, 1, -INT_MAX}, {GS_POINT, INT_MIN, INT_MAX, 1, 1, 1, INT_MAX}}),
   [](const ::testing::TestParamInfo<StorageCase> &info) { return info.param.what; });

TEST(GradientList, FreeEmptiesAndTheListCanBeFilledAgain)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   EXPECT_EQ(free_gradient_list(&list), 0); // on an empty list: only the reset
   EXPECT_EQ(list.count, 0);
   EXPECT_EQ(list.first, nullptr);

   for (int round = 0; round < 3; round++) {
      for (int i = 0; i < 4; i++)
         ASSERT_EQ(add_gradient_source(&list, GS_POINT, i, i, i, i, i, i), 0);
      EXPECT_EQ(records(list).size(), 4u);
      EXPECT_EQ(free_gradient_list(&list), 0);
      EXPECT_EQ(list.count, 0);
      EXPECT_EQ(list.first, nullptr);
   }
}

TEST(GradientList, FailedAllocationLeavesTheListAsItWas)
{
   ScopedList list;
   ASSERT_EQ(add_gradient_source(&list, GS_POINT, 1, 2, 3, 4, 5, 6), 0);
   GRADIENT_SOURCE *const first = list.list.first;

   failing_nothrow_allocations = 1;
   EXPECT_EQ(add_gradient_source(&list, GS_HLINE, 9, 9, 9, 9, 9, 9), -1);
   failing_nothrow_allocations = 0;
   EXPECT_EQ(list.list.count, 1);
   EXPECT_EQ(list.list.first, first);
   EXPECT_EQ(first->next, nullptr);

   // The next allocation works again and links normally.
   EXPECT_EQ(add_gradient_source(&list, GS_VLINE, 7, 7, 7, 7, 7, 7), 0);
   EXPECT_EQ(records(list.list).size(), 2u);
}

// A list that holds INT_MAX sources takes no more, and stays as it was,
// without an allocation. No test can hold 2^31 records: the count is made to
// say so (add_gradient_source() trusts it, as it trusts the links).
TEST(GradientList, AFullListTakesNoMore)
{
   ScopedList list;
   ASSERT_EQ(add_gradient_source(&list, GS_POINT, 1, 2, 3, 4, 5, 6), 0);
   GRADIENT_SOURCE *const only = list.list.first;
   list.list.count = INT_MAX;
   const ALLOCATION_RECORD record;
   EXPECT_EQ(add_gradient_source(&list, GS_VLINE, 7, 7, 7, 7, 7, 7), -1);
   EXPECT_EQ(record.allocations(), 0);
   EXPECT_EQ(list.list.count, INT_MAX);
   EXPECT_EQ(list.list.first, only);
   EXPECT_EQ(only->next, nullptr);

   list.list.count = INT_MAX - 1; // one place left
   EXPECT_EQ(add_gradient_source(&list, GS_VLINE, 7, 7, 7, 7, 7, 7), 0);
   EXPECT_EQ(list.list.count, INT_MAX);
   EXPECT_EQ(list.list.first->next, only);
   list.list.count = 2; // the truth again, for free_gradient_list()
}

// A NULL list or source is refused, not dereferenced.
TEST(GradientList, NullArgumentsAreRefused)
{
   EXPECT_EQ(init_gradient_list(nullptr), -1);
   EXPECT_EQ(add_gradient_source(nullptr, GS_POINT, 1, 2, 3, 4, 5, 6), -1);
   EXPECT_EQ(free_gradient_list(nullptr), -1);
   EXPECT_EQ(get_source_distance(3, 4, nullptr), 0.0);
}

// A source's fall-off curve: linear until set; each curve's code taken on
// any kind but ambient light; anything else refused, the curve left as it was.
TEST(GradientList, CurvesAreSetOnTheRecordsTheListMade)
{
   ScopedList list;
   ASSERT_EQ(add_gradient_source(&list.list, GS_POINT, 1, 2, 3, 4, 5, 6), 0);
   GRADIENT_SOURCE *point = list.list.first;
   EXPECT_EQ(get_gradient_source_curve(point), GRADIENT_CURVE_LINEAR);
   for (int curve = GRADIENT_CURVE_LINEAR; curve <= GRADIENT_CURVE_LIGHT; curve++) {
      EXPECT_EQ(set_gradient_source_curve(point, curve), 0) << curve;
      EXPECT_EQ(get_gradient_source_curve(point), curve);
   }
   for (const int unknown : {-1, GRADIENT_CURVE_LIGHT + 1, 1000, INT_MIN}) {
      EXPECT_EQ(set_gradient_source_curve(point, unknown), -1) << unknown;
      EXPECT_EQ(get_gradient_source_curve(point), GRADIENT_CURVE_LIGHT) << unknown << ": left as it was";
   }
   ASSERT_EQ(add_gradient_source(&list.list, GS_AMBIENT, 40, 0, 255, 255, 255, 0), 0);
   EXPECT_EQ(set_gradient_source_curve(list.list.first, GRADIENT_CURVE_SMOOTH), -1) << "ambient light has no fall-off";
   EXPECT_EQ(set_gradient_source_curve(list.list.first, GRADIENT_CURVE_LINEAR), 0);
   for (const int kind : {int(GS_HLINE), int(GS_VLINE), 7}) {
      ASSERT_EQ(add_gradient_source(&list.list, kind, 1, 2, 3, 4, 5, 6), 0);
      EXPECT_EQ(set_gradient_source_curve(list.list.first, GRADIENT_CURVE_SOFT), 0) << kind;
   }
   EXPECT_EQ(set_gradient_source_curve(nullptr, GRADIENT_CURVE_SMOOTH), -1);
   EXPECT_EQ(get_gradient_source_curve(nullptr), GRADIENT_CURVE_LINEAR);
   EXPECT_EQ(get_gradient_source_curve(point), GRADIENT_CURVE_LIGHT) << "the newer records left it as it was";
}

TEST(GradientList, DistanceByKind)
{
   ScopedList list;
   fill(&list, {{GS_POINT, 3, 4, 1, 1, 1, 9}, {GS_HLINE, 0, -5, 1, 1, 1, 9},
                {GS_VLINE, 7, 0, 1, 1, 1, 9}, {GS_AMBIENT, 30, 0, 1, 1, 1, 0}, {17, 1, 1, 1, 1, 1, 9}});
   const auto recs = records(list.list); // newest first
   EXPECT_EQ(get_source_distance(0, 0, recs[0]), 0.0);  // unknown kind
   EXPECT_EQ(get_source_distance(0, 0, recs[1]), 70.0); // ambient: 100 - intensity
   EXPECT_EQ(get_source_distance(2, 0, recs[2]), 5.0);  // vertical line at column 7
   EXPECT_EQ(get_source_distance(0, 2, recs[3]), 7.0);  // horizontal line at row -5
   EXPECT_EQ(get_source_distance(0, 0, recs[4]), 5.0);  // point at (3, 4)
}

// A point's dx and dy are floats: beyond 2^24 they round (to the nearest
// float, ties to an even one) before they are squared in double; a line's
// difference is a whole number of up to 2^32 - 1, exact. Worked out by hand:
// 2^24 + 1 rounds down to 2^24, 2^24 + 3 (a tie) up to 2^24 + 4; 3 * 2^23 + 1
// and 2^25 + 1 round to 3 * 2^23 and 2^25, a 3-4-5 triangle of hypotenuse
// 5 * 2^23; two legs of 2^24 give sqrt(2^49) = 2^24 * sqrt(2); 2^24 and 4
// give sqrt(2^48 + 16), 2^-21 over 2^24; 2^32 - 1 is 2^32 as a float.
TEST(GradientList, DistanceRoundsAPointsDxAndDyToFloats)
{
   const struct {
      int kind, x, y, px, py;
      double distance;
   } cases[] = {
      {GS_POINT, 16777217, 0, 0, 0, 16777216.0},
      {GS_POINT, 16777219, 0, 0, 0, 16777220.0},
      {GS_POINT, 0, -16777219, 0, 0, 16777220.0},
      {GS_POINT, 25165825, 33554433, 0, 0, 41943040.0},
      {GS_POINT, 16777217, 16777217, 0, 0, 23726566.40606289},
      {GS_POINT, 16777217, 5, 0, 1, 16777216.000000477},
      {GS_POINT, INT_MAX, 0, -1, 0, 2147483648.0},
      {GS_POINT, INT_MIN, 0, INT_MAX, 0, 4294967296.0},
      {GS_VLINE, INT_MIN, 0, INT_MAX, 0, 4294967295.0},
      {GS_HLINE, 0, INT_MAX, 0, INT_MIN, 4294967295.0},
      {GS_VLINE, 16777217, 0, 0, 0, 16777217.0},
   };
   for (const auto &c : cases) {
      ScopedList list;
      ASSERT_EQ(add_gradient_source(&list, c.kind, c.x, c.y, 1, 1, 1, 9), 0);
      EXPECT_EQ(get_source_distance(c.px, c.py, list.list.first), c.distance)
         << "kind " << c.kind << " at (" << c.x << ", " << c.y << ") from (" << c.px << ", " << c.py << ")";
   }
}

} // namespace

// An example that loses a source halfway through still holds the others, in
// order, and the list releases every one of them.
TEST(GradientList, ExampleMissingASourceHalfwayThrough)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   int added = 0;
   for (int i = 0; i < 9; i++) { // the fifth source fails
      failing_nothrow_allocations = i == 4 ? 1 : 0;
      if (add_gradient_source(&list, GS_POINT, i, i, i, i, i, 10) == 0)
         added++;
   }
   EXPECT_EQ(added, 8);
   const auto recs = records(list);
   ASSERT_EQ(recs.size(), 8u);
   EXPECT_EQ(recs[3]->x, 5); // newest first: 8 7 6 5 3 2 1 0
   EXPECT_EQ(recs[4]->x, 3);
   EXPECT_EQ(free_gradient_list(&list), 0); // a leak here fails the sanitizer build
   EXPECT_EQ(list.count, 0);
}
