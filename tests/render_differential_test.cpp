// The renderer against the plain yardstick on many random source lists, with
// every set of row kernels this processor can run and without any (pixel by
// pixel), on awkward sizes, clipped bitmaps, sub-bitmaps and bitmaps that must
// go through putpixel(): every pixel must be equal.

#include <gtest/gtest.h>

#include <allegro.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "examples.h"
#include "gradient.h"
#include "memory_bitmaps.h"
#include "random_sources.h"
#include "reference_render.h"
#include "render_internal.h"

namespace {

using namespace velmora; // the renderer's inside, to compare its ways of drawing

struct Renderer {
   std::string name;
   const ROW_KERNELS *kernels; // nullptr: pixel by pixel
};

// Every way the renderer can compute on this machine.
std::vector<Renderer> renderers()
{
   std::vector<Renderer> out = {{"pixel-by-pixel", nullptr}};
   for (int level = 0; level < KERNEL_LEVELS; level++)
      if (const ROW_KERNELS *k = row_kernels(level))
         out.push_back({k->name, k});
   return out;
}

// Renders with the yardstick and with each renderer into bitmaps made by
// `make` (same content before), and expects them equal.
template <class Make>
void expect_same_as_yardstick(const std::vector<Source> &sources, Make make, const std::string &what)
{
   ScopedList list;
   fill(&list, sources);
   BitmapPtr expected = make();
   reference_render(expected.get(), &list);
   for (const Renderer &r : renderers()) {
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

TEST(RenderDifferential, TheExamples)
{
   for (int i = 0; i < EXAMPLE_COUNT; i++) {
      std::vector<Source> sources;
      for (int k = 0; k < examples[i].count; k++) {
         const EXAMPLE_SOURCE &e = examples[i].sources[k];
         sources.push_back({e.kind, e.x, e.y, e.r, e.g, e.b, e.radius});
      }
      expect_same_as_yardstick(sources, [] { return make_bitmap(640, 480); },
                               "example " + std::to_string(i + 1));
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
      for (const Renderer &r : renderers()) {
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

// Esc on the direct path. The renderer takes each row's address with
// bmp_write_line(); a bitmap whose bank switcher puts Esc down at a chosen row
// shows that row and every later one drawing only its first pixel.
class EscOnTheDirectPath : public ::testing::Test {
 protected:
   static inline int esc_row = 0;
   static inline uintptr_t (*real_bank)(BITMAP *, int) = nullptr;

   static uintptr_t bank_then_maybe_esc(BITMAP *bmp, int row)
   {
      if (row == esc_row)
         key[KEY_ESC] = 1;
      return real_bank(bmp, row);
   }

   void TearDown() override { key[KEY_ESC] = 0; }
};

TEST_F(EscOnTheDirectPath, FromAChosenRowOnOnlyColumnZeroIsDrawn)
{
   const int w = 37, h = 11;
   ScopedList list;
   fill_example_list(&list, 1);
   BitmapPtr full = make_bitmap(w, h);
   reference_render(full.get(), &list);
   for (const Renderer &r : renderers()) {
      if (!r.kernels)
         continue;
      for (const int row : {0, 4, h - 1}) {
         BitmapPtr bmp = make_bitmap(w, h);
         real_bank = reinterpret_cast<uintptr_t (*)(BITMAP *, int)>(bmp->write_bank);
         bmp->write_bank = reinterpret_cast<void *>(bank_then_maybe_esc);
         esc_row = row;
         key[KEY_ESC] = 0;
         render_gradient_with(bmp.get(), &list, r.kernels);
         bmp->write_bank = reinterpret_cast<void *>(real_bank);
         key[KEY_ESC] = 0;
         for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
               const bool drawn = y < row || x == 0;
               ASSERT_EQ(getpixel(bmp.get(), x, y), drawn ? getpixel(full.get(), x, y) : 0x123456)
                  << r.name << ", Esc at row " << row << ", pixel (" << x << ", " << y << ")";
            }
      }
   }
}

TEST_F(EscOnTheDirectPath, HeldFromTheStartLeavesOnlyColumnZeroOfAClippedBitmapUndrawn)
{
   // With the clip starting right of column 0, Esc read after column 0 ends
   // every row before anything is drawn.
   ScopedList list;
   fill_example_list(&list, 0);
   for (const Renderer &r : renderers()) {
      BitmapPtr bmp = make_bitmap(20, 6);
      set_clip_rect(bmp.get(), 2, 0, 19, 5);
      key[KEY_ESC] = 1;
      render_gradient_with(bmp.get(), &list, r.kernels);
      key[KEY_ESC] = 0;
      for (int y = 0; y < 6; y++)
         for (int x = 0; x < 20; x++)
            ASSERT_EQ(getpixel(bmp.get(), x, y), 0x123456) << r.name << " at (" << x << ", " << y << ")";
   }
}

} // namespace
