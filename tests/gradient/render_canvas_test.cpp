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
#include "support/frame.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "kernel_sets.h"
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

// Regions that only small points reach are stamped in bands of up to 64
// rows: at the bottom of the plane, a band's last row lies beyond INT_MAX,
// and the points' rows in it must still be counted from where they are.
TEST(RenderCanvas, SmallPointsAtTheEndsOfThePlane)
{
   struct Region {
      int left, top, w, h;
   };
   const Region regions[] = {{INT_MIN, INT_MAX - 7, 13, 7}, {800, INT_MAX - 70, 20, 70}, {INT_MAX - 30, INT_MAX - 1, 30, 1}};
   SourceMaker maker(2024);
   for (const Region &r : regions)
      for (int round = 0; round < 20; round++) {
         std::vector<Source> sources;
         for (int i = 0; i < 6; i++) {
            const int radius = maker.pick(0, 32);
            sources.push_back({GS_POINT, int(std::max<long long>(INT_MIN, 0LL + r.left + maker.pick(-radius, r.w + radius))),
                               int(std::min<long long>(INT_MAX, 0LL + r.top + maker.pick(-radius, r.h + radius))),
                               maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 255), radius});
         }
         ScopedList list;
         fill(&list, sources);
         for (const KernelSet &k : every_way(false)) {
            CanvasBuffer buffer(r.left, r.top, r.w, r.h, r.w, FORMATS[0]);
            ASSERT_EQ(render_canvas_with(&buffer.canvas, &list, k.kernels), 0);
            ASSERT_EQ(buffer.first_difference([&](int i, int j) {
               const REFERENCE_RGB c = reference_pixel(&list, r.left + i, r.top + j);
               return pack(c.r, c.g, c.b, FORMATS[0]);
            }), "") << k.name << " at (" << r.left << ", " << r.top << "), sources " << describe(sources);
         }
      }
}

struct InvalidCase {
   const char *what;
   void (*spoil)(GRADIENT_CANVAS *canvas, const GRADIENT_LIST **list);
};

// Each fall-off curve on a point of radius 10, at distance 5 (q = 0.5) and
// 8 (q = 0.8, the double just above 0.8), red 200, worked out one IEEE
// operation at a time: the classic arithmetic truncates f * 200; the fine
// one rounds it to 8 bits.
//   linear 1 - q: 0.5 -> 100; 0.19999999999999996 -> 39.99999999999999
//   smooth w^2 (3 - 2w): 0.25 * 2 = 0.5 -> 100; 0.10399999999999995 -> 20.79999999999999
//   sharp w^2: 0.25 -> 50; 0.03999999999999998 -> 7.9999999999999964
//   soft 1 - q^2: 0.75 -> 150; 0.3599999999999999 -> 71.99999999999997
//   light (1 - q^2)^2 / (1 + 15 q^2): 0.5625 / 4.75 -> 23.684210526315788;
//         0.012226415094339612 -> 2.445283018867922
TEST(RenderCanvas, EachCurveByHand)
{
   const struct {
      int curve;
      int classic_5, classic_8, fine_5, fine_8;
   } cases[] = {
      {GRADIENT_CURVE_LINEAR, 100, 39, 100, 40}, {GRADIENT_CURVE_SMOOTH, 100, 20, 100, 21},
      {GRADIENT_CURVE_SHARP, 50, 7, 50, 8},      {GRADIENT_CURVE_SOFT, 150, 71, 150, 72},
      {GRADIENT_CURVE_LIGHT, 23, 2, 24, 2},
   };
   for (const auto &c : cases) {
      ScopedList list;
      ASSERT_EQ(add_gradient_source(&list.list, GS_POINT, 0, 0, 200, 0, 0, 10), 0);
      ASSERT_EQ(set_gradient_source_curve(list.list.first, c.curve), 0);
      for (const KernelSet &k : every_way(false)) {
         Frame frame(9, 1);
         const GRADIENT_CANVAS canvas = xrgb_canvas(frame); // row 0, columns 0 .. 8
         ASSERT_EQ(render_canvas_with(&canvas, &list.list, k.kernels), 0);
         EXPECT_EQ(int(frame.at(5, 0) >> 16 & 255), c.classic_5) << "curve " << c.curve << ", " << k.name;
         EXPECT_EQ(int(frame.at(8, 0) >> 16 & 255), c.classic_8) << "curve " << c.curve << ", " << k.name;
      }
      Frame fine(9, 1);
      const GRADIENT_CANVAS canvas = xrgb_canvas(fine);
      const GRADIENT_OPTIONS nearest = {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB};
      ASSERT_EQ(render_gradient_canvas_options(&canvas, &list.list, &nearest), 0);
      EXPECT_EQ(int(fine.at(5, 0) >> 16 & 255), c.fine_5) << "curve " << c.curve << ", fine";
      EXPECT_EQ(int(fine.at(8, 0) >> 16 & 255), c.fine_8) << "curve " << c.curve << ", fine";
   }
}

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

// Threads that render one list at once, each a region of its own (where
// tables, rows reused and points computed row by row all come in), through
// the call itself (the first render of the program picks the kernels) and
// with every set of kernels: each region is the yardstick's. Run under
// ThreadSanitizer by the test script.
TEST(RenderCanvas, ThreadsRenderOneListAtOnce)
{
   ScopedList list;
   SourceMaker maker(8);
   std::vector<Source> sources = maker.list(200, 150);
   for (int i = 0; i < 30; i++)
      sources.push_back({GS_POINT, maker.pick(0, 199), maker.pick(0, 149), maker.pick(0, 255), maker.pick(0, 255),
                         maker.pick(0, 255), 40 + i % 3});
   fill(&list, sources);
   const std::vector<KernelSet> ways = every_way(true);
   const int THREADS = 6;
   struct Job {
      int left, top;
      std::vector<Frame> frames; // through the call, then with each way
   };
   std::vector<Job> jobs;
   for (int t = 0; t < THREADS; t++)
      jobs.push_back({t * 31 - 40, t * 17 - 20, {}});
   std::vector<std::thread> threads;
   for (Job &job : jobs)
      threads.emplace_back([&list, &ways, &job] {
         job.frames.push_back(canvas_frame(list.list, 90, 60, job.left, job.top));
         for (const KernelSet &k : ways) {
            Frame frame(90, 60);
            const GRADIENT_CANVAS canvas = xrgb_canvas(frame, job.left, job.top);
            if (render_canvas_with(&canvas, &list.list, k.kernels) == 0)
               job.frames.push_back(std::move(frame));
         }
      });
   for (std::thread &t : threads)
      t.join();
   for (const Job &job : jobs) {
      Frame expected(90, 60);
      for (int j = 0; j < 60; j++)
         for (int i = 0; i < 90; i++) {
            const REFERENCE_RGB c = reference_pixel(&list, job.left + i, job.top + j);
            expected.pixels[std::size_t(j) * 90 + i] = std::uint32_t(c.r << 16 | c.g << 8 | c.b);
         }
      ASSERT_EQ(job.frames.size(), ways.size() + 1) << "a render refused its canvas";
      for (std::size_t w = 0; w < job.frames.size(); w++)
         EXPECT_EQ(frame_difference(job.frames[w], expected), "")
            << "at (" << job.left << ", " << job.top << ") " << (w ? ways[w - 1].name : "through the call");
   }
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

// The weight tables take at most 8 MiB, however many the sources would
// like: here 8 points of radii 1500 to 1507 around a 1024 x 768 canvas, each
// of whose tables would take some 2.4 MB. Besides the tables, a render takes
// memory in proportion to the sources that reach the canvas and to its width:
// here allowed a row of weights (8 bytes a column) four times over for each
// source, and 64 KiB more. That the case is one for the budget shows in what
// it takes: more than one table's worth.
TEST(RenderCanvas, WeightTablesTakeAtMostEightMebibytes)
{
   const int W = 1024, H = 768, POINTS = 8;
   ScopedList list;
   for (int i = 0; i < POINTS; i++)
      ASSERT_EQ(add_gradient_source(&list, GS_POINT, i * 431 % W, i * 173 % H, 255 - i, i * 10, 128, 1500 + i), 0);
   const std::size_t tables = std::size_t(8) << 20, besides = std::size_t(POINTS) * W * 8 * 4 + (64 << 10);
   for (const KernelSet &k : kernel_sets(false)) {
      Frame frame(W, H);
      const GRADIENT_CANVAS canvas = xrgb_canvas(frame);
      const ALLOCATION_RECORD record;
      ASSERT_EQ(render_canvas_with(&canvas, &list, k.kernels), 0);
      const std::size_t peak = record.peak_bytes();
      EXPECT_LE(peak, tables + besides) << k.name;
      EXPECT_GT(peak, std::size_t(4) << 20) << k.name << ": the tables no longer fill the budget here";
   }
}

// What the row kernels were given, call by call: which kernel, and how many
// pixels, weights or item-pixels it worked through. Filled by COUNTING_KERNELS.
std::vector<std::pair<int, long long>> kernel_work;
const ROW_KERNELS *counted = nullptr;

// A kernel set that notes every call in kernel_work and passes it on to `counted`.
ROW_KERNELS counting_kernels()
{
   ROW_KERNELS k = *counted;
   k.apply_tiles = [](const TILE_ROW &row) {
      kernel_work.push_back({0, (long long)row.item_count * row.width});
      counted->apply_tiles(row);
   };
   k.weighted_pass = [](std::int32_t *sum, const double *weight, double c, std::int32_t base, int n, int flags) {
      kernel_work.push_back({1, n});
      counted->weighted_pass(sum, weight, c, base, n, flags);
   };
   k.product_pass = [](std::int32_t *sum, double product, int n, bool saturate) {
      kernel_work.push_back({2, n});
      counted->product_pass(sum, product, n, saturate);
   };
   k.fill_pass = [](std::int32_t *sum, std::int32_t value, int n) {
      kernel_work.push_back({3, n});
      counted->fill_pass(sum, value, n);
   };
   k.pack_pass = [](std::uint32_t *out, const std::int32_t *red, const std::int32_t *green, const std::int32_t *blue,
                    int n, const int shifts[3], std::uint32_t fill, bool negative) {
      kernel_work.push_back({4, n});
      counted->pack_pass(out, red, green, blue, n, shifts, fill, negative);
   };
   k.point_weights = [](double *weight, double first_dx, double dy2, double radius, int n, int curve) {
      kernel_work.push_back({5, n});
      counted->point_weights(weight, first_dx, dy2, radius, n, curve);
   };
   k.line_weights = [](double *weight, double first_dx, double radius, int n, int curve) {
      kernel_work.push_back({6, n});
      counted->line_weights(weight, first_dx, radius, n, curve);
   };
   k.mirror = [](double *out, const double *in, int n) {
      kernel_work.push_back({7, n});
      counted->mirror(out, in, n);
   };
   k.transpose_block = [](double *const out[], const double *const in[]) {
      kernel_work.push_back({8, TRANSPOSE_BLOCK * TRANSPOSE_BLOCK});
      counted->transpose_block(out, in);
   };
   k.stamp = [](const STAMP *stamps, std::size_t n, std::int32_t *sums, const double *stencils,
                std::ptrdiff_t row_stride, std::ptrdiff_t plane) {
      kernel_work.push_back({9, (long long)n});
      counted->stamp(stamps, n, sums, stencils, row_stride, plane);
   };
   return k;
}

// A source that reaches no pixel of the canvas costs next to nothing: 100000
// of them (points, lines and ambient light of no weight, near the canvas and
// far from it) among the sources of example 2 give the row kernels exactly
// the same work, call by call, take no allocation more, and no more memory
// than a few bytes each; and the pixels are the same.
TEST(RenderCanvas, SourcesThatReachNoPixelCostNextToNothing)
{
   const int W = 320, H = 240, MISSES = 100000;
   const std::vector<Source> example = velmora::example_sources(2);
   SourceMaker maker(404);
   std::vector<Source> misses;
   for (int i = 0; i < MISSES; i++) {
      const int radius = maker.pick(0, 300);
      const Source kinds[] = {
         {GS_POINT, W + radius + maker.pick(1, 5), maker.pick(-50, H + 50), 255, 0, 0, radius}, // right of it
         {GS_POINT, maker.pick(0, W), -radius - maker.pick(1, 1000000), 0, 255, 0, radius},    // above it
         {GS_HLINE, 0, H - 1 + radius + maker.pick(1, 5), 0, 0, 255, radius},                 // below it
         {GS_VLINE, -radius - maker.pick(1, 5), 0, 9, 9, 9, radius},                          // left of it
         {GS_AMBIENT, 100 + maker.pick(1, 50), 0, 255, 255, 255, 0},                          // no weight
      };
      misses.push_back(kinds[i % 5]);
   }
   ScopedList reaching, with_misses; // the misses before, between and after the others
   fill(&reaching, example);
   fill(&with_misses, std::vector<Source>(misses.begin(), misses.begin() + MISSES / 2));
   for (std::size_t i = 0; i < example.size(); i++)
      fill(&with_misses, {example[i], misses[i]});
   fill(&with_misses, std::vector<Source>(misses.begin() + MISSES / 2, misses.end()));

   for (const KernelSet &k : kernel_sets(false)) {
      counted = k.kernels;
      const ROW_KERNELS counting = counting_kernels();
      struct Run {
         std::vector<std::pair<int, long long>> work;
         long allocations;
         std::size_t peak;
         Frame frame{W, H};
      } runs[2];
      for (int with = 0; with < 2; with++) {
         Run &run = runs[with];
         const GRADIENT_CANVAS canvas = xrgb_canvas(run.frame);
         kernel_work.clear();
         kernel_work.reserve(1 << 16); // before the record: its memory is the test's
         const ALLOCATION_RECORD record;
         ASSERT_EQ(render_canvas_with(&canvas, with ? &with_misses.list : &reaching.list, &counting), 0);
         run.allocations = record.allocations();
         run.peak = record.peak_bytes();
         run.work = kernel_work;
      }
      ASSERT_FALSE(runs[0].work.empty()) << k.name << ": the kernels had nothing to do";
      EXPECT_TRUE(runs[1].work == runs[0].work) << k.name << ": " << runs[1].work.size() << " kernel calls, not "
                                                << runs[0].work.size();
      EXPECT_EQ(runs[1].allocations, runs[0].allocations) << k.name;
      EXPECT_LE(runs[1].peak, runs[0].peak + std::size_t(8) * MISSES) << k.name;
      EXPECT_EQ(frame_difference(runs[1].frame, runs[0].frame), "") << k.name;
   }
   counted = nullptr;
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
