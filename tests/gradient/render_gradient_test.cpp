// The renderer on real Allegro memory bitmaps: known pixels of the examples,
// the fall-off and accumulation rules, clamping and the Esc cut-off, against
// values worked out by hand. (Whole examples: examples_test.cpp.)

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/allocation_failures.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"
#include "support/reference_render.h"

namespace {

using namespace velmora;

const int SENTINEL = 0x123456; // what make_bitmap() fills with: "not drawn"

BitmapPtr render_example(int index, int w = 640, int h = 480)
{
   ScopedList list;
   fill_example_list(&list, index);
   BitmapPtr bmp = make_bitmap(w, h);
   render_gradient(bmp.get(), &list);
   return bmp;
}

struct KnownPixel {
   int example; // 1-based, as the examples are numbered on screen
   int x, y;
   Rgb expected;
};

TEST(RenderGradient, KnownPixelsOfTheExamples)
{
   const KnownPixel known[] = {
      {1, 0, 0, {255, 255, 153}},   {1, 320, 240, {153, 204, 255}},
      {1, 639, 479, {102, 255, 153}}, {3, 0, 0, {32, 32, 128}},
      {3, 639, 0, {254, 254, 254}},
   };
   BitmapPtr images[EXAMPLE_COUNT];
   for (const KnownPixel &k : known) {
      BitmapPtr &img = images[k.example - 1];
      if (!img)
         img = render_example(k.example - 1);
      EXPECT_EQ(pixel_rgb(img.get(), k.x, k.y), k.expected)
         << "example " << k.example << " at (" << k.x << ", " << k.y << ")";
   }
}

struct UniformCase {
   const char *what;
   std::vector<Source> sources;
   Rgb everywhere;
};

void PrintTo(const UniformCase &c, std::ostream *os) { *os << c.what; }

class RenderUniform : public ::testing::TestWithParam<UniformCase> {};

TEST_P(RenderUniform, EveryPixelGetsTheSameColour)
{
   const UniformCase &c = GetParam();
   ScopedList list;
   fill(&list, c.sources);
   BitmapPtr bmp = make_bitmap(13, 7);
   render_gradient(bmp.get(), &list);
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         ASSERT_EQ(pixel_rgb(bmp.get(), x, y), c.everywhere) << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(
   Cases, RenderUniform,
   ::testing::Values(
      UniformCase{"emptyListIsBlack", {}, {0, 0, 0}},
      UniformCase{"ambient40", {{GS_AMBIENT, 40, 0, 255, 255, 255, 0}}, {102, 102, 102}},
      UniformCase{"ambient10", {{GS_AMBIENT, 10, 0, 255, 255, 255, 0}}, {25, 25, 25}},
      UniformCase{"ambientOutOfRangeWeighsNothing", {{GS_AMBIENT, 101, 0, 255, 255, 255, 0}}, {0, 0, 0}},
      UniformCase{"unknownKindReachesEverywhere", {{7, 1000, -5, 10, 20, 30, 5}}, {10, 20, 30}},
      UniformCase{"unknownKindWithRadiusZero", {{-3, 0, 0, 10, 20, 30, 0}}, {10, 20, 30}},
      UniformCase{"sumsAbove255AreClamped", {{GS_AMBIENT, 100, 0, 200, 255, 1, 0}, {GS_AMBIENT, 100, 0, 200, 1, 1, 0}}, {255, 255, 2}},
      // Negative sums are drawn as 0 and never spill into another channel.
      UniformCase{"negativeComponentsGiveZero", {{9, 0, 0, -1000, 50, 60, 1}}, {0, 50, 60}},
      // Sums beyond int saturate instead of overflowing.
      UniformCase{"hugeComponentsSaturate", {{9, 0, 0, INT_MAX, INT_MIN, 7, 1}, {9, 0, 0, INT_MAX, INT_MIN, 7, 1}}, {255, 0, 14}},
      // Extreme positions and radii are out of reach or weigh (almost) nothing,
      // with no overflow on the way; only the last, all-reaching source shows.
      UniformCase{"extremeCoordinates",
                  {{GS_VLINE, INT_MIN, 0, 255, 255, 255, INT_MIN},
                   {GS_HLINE, 0, INT_MAX, 255, 255, 255, INT_MAX},
                   {GS_POINT, INT_MIN, INT_MAX, 255, 255, 255, INT_MAX},
                   {GS_POINT, INT_MAX, INT_MIN, 255, 255, 255, INT_MIN},
                   {GS_AMBIENT, INT_MIN, INT_MIN, 255, 255, 255, INT_MIN},
                   {12345, INT_MIN, INT_MAX, 1, 2, 77, 1}},
                  {1, 2, 77}}),
   [](const ::testing::TestParamInfo<UniformCase> &info) { return info.param.what; });

// One row through a point source: full colour at the source, linear fall-off,
// nothing at the radius and beyond it.
TEST(RenderGradient, PointSourceFallsOffLinearlyToItsRadius)
{
   ScopedList list;
   fill(&list, {{GS_POINT, 5, 0, 200, 100, 40, 4}});
   BitmapPtr bmp = make_bitmap(11, 1);
   render_gradient(bmp.get(), &list);
   const Rgb none{0, 0, 0};
   const Rgb expected[] = {none, none, {50, 25, 10}, {100, 50, 20}, {150, 75, 30}, {200, 100, 40},
                           {150, 75, 30}, {100, 50, 20}, {50, 25, 10}, none, none};
   for (int x = 0; x < 11; x++)
      EXPECT_EQ(pixel_rgb(bmp.get(), x, 0), expected[x]) << "at column " << x;
}

// Radius 0 reaches only the source's own pixel, with its full colour.
TEST(RenderGradient, RadiusZeroLightsOnlyTheSourcePixel)
{
   ScopedList list;
   fill(&list, {{GS_POINT, 2, 1, 9, 8, 7, 0}, {GS_HLINE, 0, 2, 0, 0, 100, 0}, {GS_VLINE, 4, 0, 0, 50, 0, 0}});
   BitmapPtr bmp = make_bitmap(5, 4);
   render_gradient(bmp.get(), &list);
   for (int y = 0; y < 4; y++)
      for (int x = 0; x < 5; x++) {
         const Rgb expected{(x == 2 && y == 1) ? 9 : 0,
                            (x == 2 && y == 1 ? 8 : 0) + (x == 4 ? 50 : 0),
                            (x == 2 && y == 1 ? 7 : 0) + (y == 2 ? 100 : 0)};
         EXPECT_EQ(pixel_rgb(bmp.get(), x, y), expected) << "at (" << x << ", " << y << ")";
      }
}

// Sums are truncated after every source: two halves of 255 give 127 + 127, not
// 255; and with a negative component the order of the sources shows.
TEST(RenderGradient, SumsAreTruncatedAfterEverySource)
{
   {
      ScopedList list;
      fill(&list, {{GS_POINT, 0, 0, 255, 255, 255, 2}, {GS_POINT, 2, 0, 255, 255, 255, 2}});
      BitmapPtr bmp = make_bitmap(3, 1);
      render_gradient(bmp.get(), &list);
      EXPECT_EQ(pixel_rgb(bmp.get(), 1, 0), (Rgb{254, 254, 254}));
   }
   const Source minus_half{GS_AMBIENT, 50, 0, -1, 0, 0, 0}; // -0.5 at every pixel
   const Source plus_half{GS_AMBIENT, 50, 0, 255, 0, 0, 0}; // 127.5 at every pixel
   struct {
      std::vector<Source> added;
      int red;
   } orders[] = {
      {{minus_half, plus_half}, 126}, // 127.5 -> 127, then 126.5 -> 126
      {{plus_half, minus_half}, 127}, // -0.5 -> 0, then 127.5 -> 127
   };
   for (const auto &order : orders) {
      ScopedList list;
      fill(&list, order.added);
      BitmapPtr bmp = make_bitmap(2, 2);
      render_gradient(bmp.get(), &list);
      EXPECT_EQ(pixel_rgb(bmp.get(), 1, 1).r, order.red);
   }
}

TEST(RenderGradient, NullArgumentsDrawNothing)
{
   ScopedList list;
   fill(&list, {{GS_AMBIENT, 100, 0, 255, 255, 255, 0}});
   render_gradient(nullptr, &list); // must simply return

   BitmapPtr bmp = make_bitmap(4, 3);
   render_gradient(bmp.get(), nullptr);
   for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++)
         EXPECT_EQ(getpixel(bmp.get(), x, y), SENTINEL);
}

// Without memory for its scratch rows and tables the renderer still draws every
// pixel, one at a time.
TEST(RenderGradient, DrawsEvenWithoutScratchMemory)
{
   ScopedList list;
   fill_example_list(&list, 1);
   BitmapPtr expected = make_bitmap(40, 30);
   reference_render(expected.get(), &list);
   BitmapPtr bmp = make_bitmap(40, 30);
   failing_throwing_allocations = true;
   render_gradient(bmp.get(), &list);
   failing_throwing_allocations = false;
   EXPECT_EQ(first_difference(bmp.get(), expected.get()), "");
}

// Esc: putpixel() is wrapped so that key[KEY_ESC] goes down while a chosen
// pixel is drawn, as if the user pressed it just then.
class EscDuringRender : public ::testing::Test {
 protected:
   static inline long pixels_until_esc = 0;
   static inline void (*real_putpixel)(BITMAP *, int, int, int) = nullptr;

   static void putpixel_then_maybe_esc(BITMAP *bmp, int x, int y, int color)
   {
      real_putpixel(bmp, x, y, color);
      if (--pixels_until_esc == 0)
         key[KEY_ESC] = 1;
   }

   void TearDown() override { key[KEY_ESC] = 0; }

   // Renders example 1 into a w x h bitmap, with Esc going down at the
   // given pixel (counted in drawing order from 1; 0 = down before the start).
   BitmapPtr render_with_esc_at(long pixel, int w, int h)
   {
      BitmapPtr bmp = make_bitmap(w, h);
      GFX_VTABLE wrapped = *bmp->vtable;
      real_putpixel = wrapped.putpixel;
      wrapped.putpixel = putpixel_then_maybe_esc;
      GFX_VTABLE *const original = bmp->vtable;
      bmp->vtable = &wrapped;
      pixels_until_esc = pixel;
      key[KEY_ESC] = pixel == 0 ? 1 : 0;

      ScopedList list;
      fill_example_list(&list, 0);
      render_gradient(bmp.get(), &list);
      bmp->vtable = original;
      return bmp;
   }
};

TEST_F(EscDuringRender, LaterRowsDrawOnlyTheirFirstPixel)
{
   const int w = 23, h = 9;
   BitmapPtr full = render_example(0, w, h);
   for (const int esc_row : {0, 4}) {
      for (const int esc_col : {0, 7, w - 1}) {
         BitmapPtr cut = render_with_esc_at(long(esc_row) * w + esc_col + 1, w, h);
         for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
               const bool drawn = y < esc_row || (y == esc_row && x <= esc_col) || x == 0;
               const int expected = drawn ? getpixel(full.get(), x, y) : SENTINEL;
               ASSERT_EQ(getpixel(cut.get(), x, y), expected)
                  << "Esc at (" << esc_col << ", " << esc_row << "), pixel (" << x << ", " << y << ")";
            }
      }
   }
}

TEST_F(EscDuringRender, EscDownBeforeTheStartDrawsOnlyColumnZero)
{
   const int w = 16, h = 5;
   BitmapPtr full = render_example(0, w, h);
   BitmapPtr cut = render_with_esc_at(0, w, h);
   for (int y = 0; y < h; y++) {
      EXPECT_EQ(getpixel(cut.get(), 0, y), getpixel(full.get(), 0, y));
      for (int x = 1; x < w; x++)
         EXPECT_EQ(getpixel(cut.get(), x, y), SENTINEL);
   }
}

} // namespace
