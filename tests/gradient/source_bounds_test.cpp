// get_source_bounds(): hand-worked rectangles, and for each case the edges
// held against the per-pixel distance (get_source_distance()): every
// position just outside the rectangle is out of reach, and the rectangle's
// own edge along the source's axis is in reach, so the bounds are tight.

#include <gtest/gtest.h>

#include <velmora/gradient.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

struct Bounds {
   int x0, y0, x1, y1;
};

GRADIENT_SOURCE record(int kind, int x, int y, int radius, int r = 255, int g = 128, int b = 0)
{
   GRADIENT_SOURCE s = {kind, x, y, r, g, b, radius, nullptr};
   return s;
}

bool in_reach(const GRADIENT_SOURCE &s, std::int64_t px, std::int64_t py)
{
   return get_source_distance(int(px), int(py), &s) <= double(s.radius);
}

bool inside_int(std::int64_t v)
{
   return v >= INT_MIN && v <= INT_MAX;
}

TEST(SourceBounds, HandWorkedRectangles)
{
   const std::int64_t BIG = std::int64_t{1} << 25; // beyond 2^24 dx rounds to a float
   const struct {
      const char *what;
      GRADIENT_SOURCE source;
      Bounds expected;
   } cases[] = {
      {"a point of radius 5", record(GS_POINT, 10, 20, 5), {5, 15, 15, 25}},
      {"a point of radius 0", record(GS_POINT, -3, 7, 0), {-3, 7, -3, 7}},
      // dx = 2^25 + 2 rounds to 2^25 (a tie, to even): within the radius 2^25 + 1.
      {"a point whose float dx reaches past its radius", record(GS_POINT, 0, 0, int(BIG + 1)),
       {-int(BIG + 2), -int(BIG + 2), int(BIG + 2), int(BIG + 2)}},
      {"a point near the end of int, clipped", record(GS_POINT, INT_MAX - 2, INT_MIN + 1, 10),
       {INT_MAX - 12, INT_MIN, INT_MAX, INT_MIN + 11}},
      {"a horizontal line", record(GS_HLINE, 99, 40, 3), {INT_MIN, 37, INT_MAX, 43}},
      {"a vertical line", record(GS_VLINE, -40, 99, 3), {-43, INT_MIN, -37, INT_MAX}},
      {"ambient light at 40 %", record(GS_AMBIENT, 60, 0, 100), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"an unknown kind", record(7, 1, 2, 3), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
   };
   for (const auto &c : cases) {
      Bounds b = {1, 2, 3, 4};
      ASSERT_EQ(get_source_bounds(&c.source, &b.x0, &b.y0, &b.x1, &b.y1), 1) << c.what;
      EXPECT_EQ(b.x0, c.expected.x0) << c.what;
      EXPECT_EQ(b.y0, c.expected.y0) << c.what;
      EXPECT_EQ(b.x1, c.expected.x1) << c.what;
      EXPECT_EQ(b.y1, c.expected.y1) << c.what;
   }
}

TEST(SourceBounds, SourcesThatChangeNothingAndBadArguments)
{
   const struct {
      const char *what;
      GRADIENT_SOURCE source;
   } none[] = {
      {"all components 0", record(GS_POINT, 5, 5, 100, 0, 0, 0)},
      {"a negative radius", record(GS_POINT, 5, 5, -1)},
      {"ambient light at 0 %", record(GS_AMBIENT, 100, 0, 100)},
   };
   for (const auto &c : none) {
      Bounds b = {1, 2, 3, 4};
      EXPECT_EQ(get_source_bounds(&c.source, &b.x0, &b.y0, &b.x1, &b.y1), 0) << c.what;
      EXPECT_EQ(b.x0, 1) << c.what << ": nothing set";
      EXPECT_EQ(b.y1, 4) << c.what << ": nothing set";
   }
   const GRADIENT_SOURCE s = record(GS_POINT, 0, 0, 1);
   int v = 0;
   EXPECT_EQ(get_source_bounds(nullptr, &v, &v, &v, &v), -1);
   EXPECT_EQ(get_source_bounds(&s, nullptr, &v, &v, &v), -1);
   EXPECT_EQ(get_source_bounds(&s, &v, &v, &v, nullptr), -1);
}

// Points and lines of radii around the float limits, at positions near the
// middle and the ends of int: just outside every edge is out of reach, the
// edge on the source's own row or column is in reach.
TEST(SourceBounds, EdgesAgreeWithThePerPixelDistance)
{
   const int radii[] = {0, 1, 7, 1000, (1 << 24) - 1, 1 << 24, (1 << 24) + 1, (1 << 24) + 3, 100000007,
                        1 << 30, INT_MAX};
   const int positions[] = {0, -12345, INT_MAX - 3, INT_MIN + 5};
   for (const int kind : {GS_POINT, GS_HLINE, GS_VLINE})
      for (const int radius : radii)
         for (const int at : positions) {
            const GRADIENT_SOURCE s = record(kind, at, -at / 2, radius);
            Bounds b;
            ASSERT_EQ(get_source_bounds(&s, &b.x0, &b.y0, &b.x1, &b.y1), 1);
            const std::string what = "kind " + std::to_string(kind) + ", radius " + std::to_string(radius) +
                                     ", at " + std::to_string(at);
            const bool columns_bounded = kind != GS_HLINE, rows_bounded = kind != GS_VLINE;
            if (columns_bounded) {
               EXPECT_TRUE(in_reach(s, b.x0, s.y)) << what;
               EXPECT_TRUE(in_reach(s, b.x1, s.y)) << what;
               for (const std::int64_t x : {std::int64_t{b.x0} - 1, std::int64_t{b.x1} + 1})
                  if (inside_int(x)) {
                     for (const std::int64_t y : {std::int64_t{s.y}, std::int64_t{b.y0}, std::int64_t{b.y1}})
                        EXPECT_FALSE(in_reach(s, x, y)) << what << ": column " << x << ", row " << y;
                  }
            }
            if (rows_bounded) {
               EXPECT_TRUE(in_reach(s, s.x, b.y0)) << what;
               EXPECT_TRUE(in_reach(s, s.x, b.y1)) << what;
               for (const std::int64_t y : {std::int64_t{b.y0} - 1, std::int64_t{b.y1} + 1})
                  if (inside_int(y)) {
                     for (const std::int64_t x : {std::int64_t{s.x}, std::int64_t{b.x0}, std::int64_t{b.x1}})
                        EXPECT_FALSE(in_reach(s, x, y)) << what << ": column " << x << ", row " << y;
                  }
            }
         }
}

} // namespace
