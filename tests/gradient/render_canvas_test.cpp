// render_gradient_canvas(): the yardstick's colour of each position of the
// plane, in any pixel format, region and stride, with every set of row
// kernels; its invalid arguments; several threads at once; no scratch memory;
// and no notice taken of Allegro's global state.

#include <gtest/gtest.h>

#include <allegro.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/allocation_failures.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "support/kernel_sets.h"
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"
#include "support/reference_render.h"
#include "gradient/render_internal.h"

namespace {

using namespace velmora;

using velmora::render_canvas_with;
using velmora::ROW_KERNELS;

const std::uint32_t UNTOUCHED = 0xDEADBEEF;

struct Format {
   const char *name;
   int red_shift, green_shift, blue_shift;
   std::uint32_t fill_bits;
};

const Format FORMATS[] = {
   {"XRGB", 16, 8, 0, 0},
   {"ARGB", 16, 8, 0, 0xFF000000},
   {"ABGR", 0, 8, 16, 0xFF000000},
   {"RGBA", 24, 16, 8, 0x000000FF},
   {"odd shifts", 3, 12, 21, 0x80000007},
};

std::uint32_t pack(int r, int g, int b, const Format &f)
{
   return std::uint32_t(r) << f.red_shift | std::uint32_t(g) << f.green_shift |
          std::uint32_t(b) << f.blue_shift | f.fill_bits;
}

// A canvas over memory of its own, with everything filled with UNTOUCHED, and
// a margin after the last row that must stay so.
struct CanvasBuffer {
   std::vector<std::uint32_t> memory;
   GRADIENT_CANVAS canvas;

   CanvasBuffer(int left, int top, int w, int h, int stride, const Format &f)
      : memory(std::size_t(stride) * h + 16, UNTOUCHED)
   {
      canvas.pixels = memory.data();
      canvas.width = w;
      canvas.height = h;
      canvas.stride = stride;
      canvas.left = left;
      canvas.top = top;
      canvas.red_shift = f.red_shift;
      canvas.green_shift = f.green_shift;
      canvas.blue_shift = f.blue_shift;
      canvas.fill_bits = f.fill_bits;
   }

   std::uint32_t at(int i, int j) const { return memory[std::size_t(j) * canvas.stride + i]; }

   // Where the memory first differs from expected(i, j) inside the canvas, or
   // from UNTOUCHED outside it (row gaps and the margin); "" if nowhere.
   template <class Expected> std::string first_difference(Expected expected) const
   {
      const std::size_t stride = canvas.stride > 0 ? canvas.stride : 1;
      for (std::size_t k = 0; k < memory.size(); k++) {
         const int j = int(k / stride), i = int(k % stride);
         const bool inside = j < canvas.height && i < canvas.width;
         const std::uint32_t want = inside ? expected(i, j) : UNTOUCHED;
         if (memory[k] != want)
            return "word " + std::to_string(k) + (inside ? " (pixel " + std::to_string(i) + ", " +
                                                              std::to_string(j) + ")"
                                                        : " (outside the canvas)") +
                   ": " + std::to_string(memory[k]) + " instead of " + std::to_string(want);
      }
      return "";
   }
};

TEST(RenderCanvas, MatchesTheYardstickOnRandomListsAndRegions)
{
   const int W = 48, H = 40;
   SourceMaker maker(1907);
   for (int round = 0; round < 150; round++) {
      const std::vector<Source> sources = maker.list(W, H);
      ScopedList list;
      fill(&list, sources);

      const int left = maker.pick(0, W - 1), top = maker.pick(0, H - 1);
      const int w = maker.pick(0, W - left), h = maker.pick(0, H - top);
      const int stride = w + maker.pick(0, 1) * maker.pick(1, 5);
      const Format &f = FORMATS[maker.pick(0, 4)];
      for (const KernelSet &k : every_way(false)) {
         CanvasBuffer buffer(left, top, w, h, stride, f);
         ASSERT_EQ(render_canvas_with(&buffer.canvas, &list, k.kernels), 0);
         ASSERT_EQ(buffer.first_difference([&](int i, int j) {
            const REFERENCE_RGB c = reference_pixel(&list, left + i, top + j);
            return pack(c.r, c.g, c.b, f);
         }), "") << k.name << ", " << f.name << ", " << w << "x" << h << " at (" << left
                 << ", " << top << "), stride " << stride << ", sources " << describe(sources);
      }
   }
}

// Positions no bitmap can cover: negative, near INT_MAX, and wider than the
// row renderer's rows. The yardstick's colour of each plane position decides.
TEST(RenderCanvas, FarRegionsMatchTheYardstick)
{
   struct Region {
      int left, top, w, h;
   };
   const Region regions[] = {
      {-30, -20, 25, 17},
      {INT_MAX - 19, INT_MAX - 9, 19, 9},
      {INT_MIN, INT_MIN, 11, 5},
      {-35000, 3, 70001, 2}, // three strips of the row renderer
   };
   SourceMaker maker(77);
   for (const Region &r : regions)
      for (int round = 0; round < 8; round++) {
         std::vector<Source> sources = maker.list(r.w, r.h);
         for (Source &s : sources) { // move the sources to the region
            if (s.kind != GS_AMBIENT)
               s.x = int(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, 0LL + s.x + r.left)));
            s.y = int(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, 0LL + s.y + r.top)));
         }
         ScopedList list;
         fill(&list, sources);
         const Format &f = FORMATS[round % 5];
         for (const KernelSet &k : every_way(true)) {
            CanvasBuffer buffer(r.left, r.top, r.w, r.h, r.w, f);
            ASSERT_EQ(render_canvas_with(&buffer.canvas, &list, k.kernels), 0);
            ASSERT_EQ(buffer.first_difference([&](int i, int j) {
               const REFERENCE_RGB c = reference_pixel(&list, r.left + i, r.top + j);
               return pack(c.r, c.g, c.b, f);
            }), "") << k.name << " at (" << r.left << ", " << r.top << "), sources "
                    << describe(sources);
         }
      }
}

struct InvalidCase {
   const char *what;
   void (*spoil)(GRADIENT_CANVAS *canvas, const GRADIENT_LIST **list);
};

TEST(RenderCanvas, InvalidArgumentsWriteNothing)
{
   const InvalidCase cases[] = {
      {"null list", [](GRADIENT_CANVAS *, const GRADIENT_LIST **l) { *l = nullptr; }},
      {"null pixels", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->pixels = nullptr; }},
      {"negative width", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->width = -1; }},
      {"negative height", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->height = -1; }},
      {"stride below width", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->stride = c->width - 1; }},
      {"red shift -1", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->red_shift = -1; }},
      {"green shift 25", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->green_shift = 25; }},
      {"blue shift 32", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->blue_shift = 32; }},
      {"left + width beyond INT_MAX", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->left = INT_MAX - c->width + 1; }},
      {"top + height beyond INT_MAX", [](GRADIENT_CANVAS *c, const GRADIENT_LIST **) { c->top = INT_MAX; }},
   };
   ScopedList example;
   fill_example_list(&example, 1);
   for (const InvalidCase &c : cases) {
      CanvasBuffer buffer(0, 0, 8, 4, 8, FORMATS[0]);
      const GRADIENT_LIST *list = &example;
      c.spoil(&buffer.canvas, &list);
      EXPECT_EQ(render_gradient_canvas(&buffer.canvas, list), -1) << c.what;
      for (std::uint32_t word : buffer.memory)
         ASSERT_EQ(word, UNTOUCHED) << c.what;
   }
   EXPECT_EQ(render_gradient_canvas(nullptr, &example), -1) << "null canvas";
}

// The edges of what is valid: an empty canvas, shifts of 24, a region that
// ends exactly at INT_MAX.
TEST(RenderCanvas, ValidEdges)
{
   ScopedList list;
   fill(&list, {{GS_AMBIENT, 100, 0, 1, 2, 3, 0}});
   CanvasBuffer empty(0, 0, 0, 3, 0, FORMATS[0]);
   EXPECT_EQ(render_gradient_canvas(&empty.canvas, &list), 0);
   EXPECT_EQ(empty.first_difference([](int, int) { return 0u; }), "");

   const Format high = {"high", 24, 24, 24, 0};
   CanvasBuffer at_the_end(INT_MAX - 4, INT_MAX - 2, 4, 2, 4, high);
   EXPECT_EQ(render_gradient_canvas(&at_the_end.canvas, &list), 0);
   EXPECT_EQ(at_the_end.first_difference([](int, int) { return std::uint32_t(1 | 2 | 3) << 24; }), "");
}

// Bands of one picture rendered by four threads at once, from one list, equal
// the picture rendered in one call.
TEST(RenderCanvas, ThreadsOnDisjointBandsGiveThePicture)
{
   ScopedList list;
   fill_example_list(&list, 1);
   CanvasBuffer whole(0, 0, 640, 480, 640, FORMATS[1]);
   ASSERT_EQ(render_gradient_canvas(&whole.canvas, &list), 0);

   CanvasBuffer bands(0, 0, 640, 480, 640, FORMATS[1]);
   std::vector<std::thread> threads;
   int results[4] = {-2, -2, -2, -2};
   for (int t = 0; t < 4; t++)
      threads.emplace_back([&, t] {
         GRADIENT_CANVAS band = bands.canvas;
         band.top = t * 120;
         band.height = 120;
         band.pixels += std::size_t(band.top) * band.stride;
         results[t] = render_gradient_canvas(&band, &list);
      });
   for (std::thread &t : threads)
      t.join();
   for (int r : results)
      EXPECT_EQ(r, 0);
   EXPECT_EQ(bands.first_difference([&](int i, int j) { return whole.at(i, j); }), "");
}

// Without any scratch memory the call still renders every pixel.
TEST(RenderCanvas, RendersWithoutScratchMemory)
{
   ScopedList list;
   fill_example_list(&list, 1);
   CanvasBuffer buffer(100, 50, 40, 30, 44, FORMATS[2]);
   failing_throwing_allocations = true;
   const int result = render_gradient_canvas(&buffer.canvas, &list);
   failing_throwing_allocations = false;
   EXPECT_EQ(result, 0);
   EXPECT_EQ(buffer.first_difference([&](int i, int j) {
      const REFERENCE_RGB c = reference_pixel(&list, 100 + i, 50 + j);
      return pack(c.r, c.g, c.b, FORMATS[2]);
   }), "");
}

// Memory that runs out part-way, after any number of allocations (while the
// plan is made, or between rows): every pixel still comes out right, the rest
// pixel by pixel. A canvas wider than the row renderer's rows has its strips
// planned one after another.
TEST(RenderCanvas, RendersWhenMemoryRunsOutPartWay)
{
   SourceMaker maker(99);
   std::vector<Source> many = maker.list(40, 30);
   for (int i = 0; i < 40; i++) // sources that come and go between rows, with tables and without
      many.push_back({GS_POINT, maker.pick(0, 39), maker.pick(0, 29), maker.pick(0, 255),
                      maker.pick(0, 255), maker.pick(0, 255), i % 2 ? 4 : maker.pick(1, 9)});
   const std::vector<Source> wide = {{GS_VLINE, 50000, 0, 9, 9, 9, 20000},
                                     {GS_POINT, 100, 0, 200, 0, 0, 300},
                                     {GS_AMBIENT, 20, 0, 0, 40, 0, 0}};
   struct Size {
      int left, w, h;
      const std::vector<Source> *sources;
   };
   for (const Size size : {Size{0, 40, 30, &many}, Size{-1000, 70000, 1, &wide}}) {
      ScopedList list;
      fill(&list, *size.sources);
      std::vector<std::uint32_t> expected(std::size_t(size.w) * size.h);
      for (int j = 0; j < size.h; j++)
         for (int i = 0; i < size.w; i++) {
            const REFERENCE_RGB c = reference_pixel(&list, size.left + i, j);
            expected[std::size_t(j) * size.w + i] = pack(c.r, c.g, c.b, FORMATS[1]);
         }
      // How many allocations a whole render makes: memory runs out after each.
      CanvasBuffer counting(size.left, 0, size.w, size.h, size.w, FORMATS[1]);
      throwing_allocations_left = 1000000;
      render_gradient_canvas(&counting.canvas, &list);
      const long made = 1000000 - throwing_allocations_left;
      throwing_allocations_left = -1;
      ASSERT_GT(made, 10);
      for (long allocations = 0; allocations <= made; allocations++) {
         CanvasBuffer buffer(size.left, 0, size.w, size.h, size.w, FORMATS[1]);
         throwing_allocations_left = allocations;
         const int result = render_gradient_canvas(&buffer.canvas, &list);
         throwing_allocations_left = -1;
         ASSERT_EQ(result, 0);
         ASSERT_EQ(buffer.first_difference([&](int i, int j) { return expected[std::size_t(j) * size.w + i]; }), "")
            << size.w << " wide, memory out after " << allocations << " of " << made << " allocations";
      }
   }
}

// Esc held and another colour depth change nothing: the call reads no global
// state of Allegro's.
TEST(RenderCanvas, IgnoresAllegroState)
{
   ScopedList list;
   fill_example_list(&list, 0);
   CanvasBuffer before(0, 0, 64, 48, 64, FORMATS[0]);
   ASSERT_EQ(render_gradient_canvas(&before.canvas, &list), 0);

   key[KEY_ESC] = 1;
   set_color_depth(16);
   CanvasBuffer after(0, 0, 64, 48, 64, FORMATS[0]);
   const int result = render_gradient_canvas(&after.canvas, &list);
   set_color_depth(32);
   key[KEY_ESC] = 0;
   EXPECT_EQ(result, 0);
   EXPECT_EQ(after.first_difference([&](int i, int j) { return before.at(i, j); }), "");
}

} // namespace
