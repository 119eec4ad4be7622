// The renderer on real Allegro memory bitmaps: known pixels of the examples,
// the fall-off and accumulation rules, clamping and the Esc cut-off, against
// values worked out by hand. (Whole examples: examples_test.cpp.)

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gradient/render_internal.h"
#include "support/allocation_failures.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "kernel_sets.h"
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

// Esc read after every pixel, as gradient.h promises: a row ends after the
// pixel after which Esc is first seen down, and every later row while it
// stays down draws its first pixel only; once it is up again, rows are whole.
// A hook of the bitmap's puts Esc down at a chosen moment and up at a chosen
// row: its putpixel() (a wrapped vtable, so that every pixel goes through
// putpixel()), counting the pixels drawn, or its bank switcher, which the
// direct path calls as it takes each row's address (and putpixel() for each
// pixel).
enum EscHook { PUTPIXEL, BANK };

struct EscCase {
   const char *what;
   EscHook hook;
   long down_after; // Esc goes down once this many pixels are drawn
   int up_row;      // and up again from this row on
   int width, height;
   int clip_left = 0;
};

const int NEVER = INT_MAX;

const EscCase ESC_CASES[] = {
   {"putpixel: down before the start", PUTPIXEL, 0, NEVER, 16, 5},
   {"putpixel: after the first pixel", PUTPIXEL, 1, NEVER, 23, 9},
   {"putpixel: in row 0", PUTPIXEL, 8, NEVER, 23, 9},
   {"putpixel: at the end of row 0", PUTPIXEL, 23, NEVER, 23, 9},
   {"putpixel: after row 4's first pixel", PUTPIXEL, 4 * 23 + 1, NEVER, 23, 9},
   {"putpixel: in row 4", PUTPIXEL, 4 * 23 + 8, NEVER, 23, 9},
   {"putpixel: at the end of row 4", PUTPIXEL, 5 * 23, NEVER, 23, 9},
   {"putpixel: in row 2, up from row 5", PUTPIXEL, 2 * 23 + 5, 5, 23, 9},
   {"bank: from row 0", BANK, 0, NEVER, 37, 11},
   {"bank: from row 4", BANK, 4 * 37, NEVER, 37, 11},
   {"bank: from the last row", BANK, 10 * 37, NEVER, 37, 11},
   {"bank: rows 1 and 2", BANK, 23, 3, 23, 6},
   {"bank: rows 1 and 2, wider than the row renderer's rows", BANK, 70000, 3, 70000, 6},
   // Esc read after column 0, left of the clip, ends every row before anything is drawn.
   {"bank: from the start, clipped right of column 0", BANK, 0, NEVER, 20, 6, 2},
};

struct EscState {
   static inline EscCase at;
   static inline long drawn = 0;
   static inline void (*real_putpixel)(BITMAP *, int, int, int) = nullptr;
   static inline uintptr_t (*real_bank)(BITMAP *, int) = nullptr;

   static bool down(long pixels_before, int row)
   {
      return pixels_before >= at.down_after && row < at.up_row;
   }
   static void putpixel_then_esc(BITMAP *bmp, int x, int y, int color)
   {
      real_putpixel(bmp, x, y, color);
      key[KEY_ESC] = down(++drawn, y);
   }
   static uintptr_t bank_then_esc(BITMAP *bmp, int row)
   {
      key[KEY_ESC] = down(long(row) * at.width, row);
      return real_bank(bmp, row);
   }
};

// Example 1, and a point far right and a line that only a bitmap wider than
// the row renderer's rows shows.
std::vector<Source> esc_sources()
{
   std::vector<Source> sources = example_sources(1);
   sources.push_back({GS_POINT, 40000, 3, 255, 0, 0, 40000});
   sources.push_back({GS_VLINE, 69000, 0, 0, 255, 0, 500});
   return sources;
}

TEST(RenderGradient, EscCutsRowsShortWhileItIsDown)
{
   ScopedList list;
   fill(&list, esc_sources());
   for (const EscCase &c : ESC_CASES) {
      BitmapPtr full = make_bitmap(c.width, c.height);
      reference_render(full.get(), &list);
      for (const KernelSet &way : every_way(true)) {
         BitmapPtr bmp = make_bitmap(c.width, c.height);
         set_clip_rect(bmp.get(), c.clip_left, 0, c.width - 1, c.height - 1);
         GFX_VTABLE wrapped = *bmp->vtable;
         GFX_VTABLE *const original = bmp->vtable;
         void *const original_bank = bmp->write_bank;
         EscState::at = c;
         EscState::drawn = 0;
         if (c.hook == PUTPIXEL) {
            EscState::real_putpixel = wrapped.putpixel;
            wrapped.putpixel = EscState::putpixel_then_esc;
            bmp->vtable = &wrapped;
         } else {
            EscState::real_bank = reinterpret_cast<uintptr_t (*)(BITMAP *, int)>(bmp->write_bank);
            bmp->write_bank = reinterpret_cast<void *>(EscState::bank_then_esc);
         }
         key[KEY_ESC] = EscState::down(0, 0);
         render_gradient_with(bmp.get(), &list, way.kernels);
         key[KEY_ESC] = 0;
         bmp->vtable = original;
         bmp->write_bank = original_bank;
         for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
               const bool drawn =
                  x >= c.clip_left && (long(y) * c.width + x < c.down_after || y >= c.up_row || x == 0);
               ASSERT_EQ(getpixel(bmp.get(), x, y), drawn ? getpixel(full.get(), x, y) : SENTINEL)
                  << c.what << ", " << way.name << ", pixel (" << x << ", " << y << ")";
            }
      }
   }
}

} // namespace
