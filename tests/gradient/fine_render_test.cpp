// The fine arithmetic's calls, render_gradient_canvas_options() and
// render_gradient_canvas16(): every mode (8-bit nearest or dithered, 16-bit;
// sRGB or linear light) against the fine yardstick on random lists and the
// examples, with every set of fine kernels and pixel by pixel, on awkward
// sizes, regions, strides and channel layouts; pieces of a picture (bands,
// strips, threads) against the whole; the codes' definitions on values worked
// out by hand; the dither tile's promise; invalid arguments; memory that runs
// out.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "gradient/dither_tile.h"
#include "gradient/render_internal.h"
#include "sources/examples.h"
#include "support/allocation_failures.h"
#include "support/fine_reference.h"
#include "kernel_sets.h"
#include "support/memory_bitmaps.h"
#include "support/random_sources.h"
#include <velmora/gradient.h>

namespace {

using velmora::FINE_KERNELS;

struct Mode {
   const char *name;
   bool linear;
   REFERENCE_CODES codes;
};

const Mode MODES[] = {
   {"nearest", false, REFERENCE_NEAREST_8},
   {"dithered", false, REFERENCE_DITHER_8},
   {"16-bit", false, REFERENCE_CODE_16},
   {"linear nearest", true, REFERENCE_NEAREST_8},
   {"linear dithered", true, REFERENCE_DITHER_8},
   {"linear 16-bit", true, REFERENCE_CODE_16},
};

GRADIENT_OPTIONS options_of(const Mode &m)
{
   GRADIENT_OPTIONS o;
   o.arithmetic = GRADIENT_FINE;
   o.dither = m.codes == REFERENCE_DITHER_8;
   o.light = m.linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return o;
}

struct Region {
   int left, top, w, h;
};

// The yardstick's codes of every pixel of the region, row by row.
std::vector<REFERENCE_PIXEL> yardstick(const GRADIENT_LIST *list, const Region &r, const Mode &m)
{
   std::vector<REFERENCE_PIXEL> out;
   for (int j = 0; j < r.h; j++)
      for (int i = 0; i < r.w; i++)
         out.push_back(fine_reference_pixel(list, r.left + i, r.top + j, m.linear, m.codes));
   return out;
}

// How 32-bit pixels are packed.
struct Format {
   int shifts[3];
   std::uint32_t fill;
};
const Format FORMATS[] = {{{16, 8, 0}, 0xFF000000u}, {{0, 8, 16}, 0}, {{24, 16, 8}, 0xFFu}, {{3, 12, 21}, 0x80000007u}};

// Where 16-bit channels go.
struct Layout {
   int step, offsets[3];
};
const Layout LAYOUTS[] = {{3, {0, 1, 2}}, {4, {2, 1, 0}}, {4, {1, 2, 3}}, {5, {4, 0, 2}}, {3, {2, 0, 1}}};

const std::uint32_t UNTOUCHED = 0xDEADBEEFu;
const std::uint16_t UNTOUCHED16 = 0xBEEF;

// A canvas over memory of its own, filled with UNTOUCHED, and what its memory
// must hold once rendered: the codes inside, UNTOUCHED everywhere else (row
// gaps, other values of a pixel, a margin after the last row). Made before
// the render, so that the render is all that allocates in between.
template <class T> struct Picture {
   std::vector<T> memory, expected;

   std::string difference() const
   {
      for (std::size_t k = 0; k < memory.size(); k++)
         if (memory[k] != expected[k])
            return "value " + std::to_string(k) + " is " + std::to_string(memory[k]) + ", not " +
                   std::to_string(expected[k]);
      return "";
   }
};

// 32-bit pixels, rows `gap` pixels apart beyond the width.
struct Pixels : Picture<std::uint32_t> {
   GRADIENT_CANVAS canvas;

   Pixels(const Region &r, const std::vector<REFERENCE_PIXEL> &codes, const Format &f, int gap)
   {
      const int stride = r.w + gap;
      memory.assign(std::size_t(stride) * r.h + 8, UNTOUCHED);
      expected = memory;
      for (int j = 0; j < r.h; j++)
         for (int i = 0; i < r.w; i++) {
            const REFERENCE_PIXEL &c = codes[std::size_t(j) * r.w + i];
            expected[std::size_t(j) * stride + i] = std::uint32_t(c.r) << f.shifts[0] |
                                                    std::uint32_t(c.g) << f.shifts[1] |
                                                    std::uint32_t(c.b) << f.shifts[2] | f.fill;
         }
      canvas = {memory.data(), r.w, r.h, stride, r.left, r.top, f.shifts[0], f.shifts[1], f.shifts[2], f.fill};
   }

   int render(const GRADIENT_LIST *list, const Mode &m, const FINE_KERNELS *k)
   {
      const GRADIENT_OPTIONS o = options_of(m);
      return velmora::render_canvas_options_with(&canvas, list, &o, k);
   }
};

// 16-bit channels laid out as given, rows `gap` values apart beyond the width.
struct Channels : Picture<std::uint16_t> {
   GRADIENT_CANVAS16 canvas;

   Channels(const Region &r, const std::vector<REFERENCE_PIXEL> &codes, const Layout &l, int gap)
   {
      const int stride = r.w * l.step + gap;
      memory.assign(std::size_t(stride) * r.h + 8, UNTOUCHED16);
      expected = memory;
      for (int j = 0; j < r.h; j++)
         for (int i = 0; i < r.w; i++) {
            const REFERENCE_PIXEL &c = codes[std::size_t(j) * r.w + i];
            std::uint16_t *pixel = &expected[std::size_t(j) * stride + std::size_t(i) * l.step];
            pixel[l.offsets[0]] = std::uint16_t(c.r);
            pixel[l.offsets[1]] = std::uint16_t(c.g);
            pixel[l.offsets[2]] = std::uint16_t(c.b);
         }
      canvas = {memory.data(), r.w, r.h, stride, r.left, r.top, l.step, l.offsets[0], l.offsets[1], l.offsets[2]};
   }

   int render(const GRADIENT_LIST *list, const Mode &m, const FINE_KERNELS *k)
   {
      const GRADIENT_OPTIONS o = options_of(m);
      return velmora::render_canvas16_with(&canvas, list, &o, k);
   }
};

// Renders and compares: "" if the memory holds what it must.
template <class P> std::string rendered(P picture, const GRADIENT_LIST *list, const Mode &m, const FINE_KERNELS *k)
{
   if (picture.render(list, m, k) != 0)
      return "the call refused a valid canvas";
   return picture.difference();
}

// Renders the region in the mode with every kernel set and expects the
// yardstick's codes; `variety` picks the pixel format or channel layout and
// the row gap.
void expect_yardstick(const GRADIENT_LIST *list, const Region &r, const std::vector<FineKernelSet> &sets,
                      int variety, const std::string &what)
{
   for (const Mode &m : MODES) {
      const std::vector<REFERENCE_PIXEL> codes = yardstick(list, r, m);
      for (const FineKernelSet &k : sets) {
         const int gap = variety % 3;
         const std::string problem =
            m.codes == REFERENCE_CODE_16
               ? rendered(Channels(r, codes, LAYOUTS[variety % 5], gap), list, m, k.kernels)
               : rendered(Pixels(r, codes, FORMATS[variety % 4], gap), list, m, k.kernels);
         ASSERT_EQ(problem, "") << what << ", " << m.name << " with " << k.name;
      }
   }
}

std::vector<Source> example_list(int n)
{
   std::vector<Source> out;
   for (int k = 0; k < velmora::examples[n].count; k++) {
      const velmora::SOURCE &e = velmora::examples[n].sources[k];
      out.push_back({e.kind, e.x, e.y, e.r, e.g, e.b, e.radius});
   }
   return out;
}

// ---------------------------------------------------------------------------
// Against the yardstick.

TEST(FineRender, RandomListsOnAwkwardSizes)
{
   SourceMaker maker(23);
   const std::vector<FineKernelSet> sets = fine_kernel_sets(true);
   const int sizes[][2] = {{1, 1}, {3, 7}, {7, 3}, {13, 5}, {17, 9}, {31, 4}, {33, 33}, {64, 48}, {65, 2}, {130, 3}};
   for (int round = 0; round < 25; round++)
      for (const auto &size : sizes) {
         const Region r = {maker.pick(-70, 70), maker.pick(-70, 70), size[0], size[1]};
         ScopedList list;
         const std::vector<Source> sources = maker.list(r.w, r.h);
         fill(&list, sources);
         expect_yardstick(&list, r, sets, round,
                          std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.left) +
                             ", " + std::to_string(r.top) + ", sources " + describe(sources));
         if (HasFatalFailure())
            return;
      }
}

TEST(FineRender, TheExamplesInEveryMode)
{
   const std::vector<FineKernelSet> sets = fine_kernel_sets(false);
   for (int n = 0; n < velmora::EXAMPLE_COUNT; n++) {
      ScopedList list;
      fill(&list, example_list(n));
      expect_yardstick(&list, {0, 0, 640, 480}, sets, n, "example " + std::to_string(n + 1));
      if (HasFatalFailure())
         return;
   }
}

// Components of any size, far sources, huge radii (differences rounded to
// floats), radius 0, unknown kinds, a negative radius a list made by hand
// may hold: the sums are never truncated or saturated, and clamped at the end.
TEST(FineRender, ExtremeSources)
{
   const int big = 1 << 24;
   const std::vector<Source> sources = {
      {GS_POINT, -big - 1, 3, 200, 10, 0, big + big / 50},
      {GS_POINT, big + 3, -big - 1, 0, 90, 0, INT_MAX},
      {GS_POINT, INT_MAX, INT_MIN, 5, 5, 5, INT_MAX},
      {GS_VLINE, big + 1, 0, 0, 0, 120, big + big / 20},
      {GS_HLINE, 0, -big - 1, 30, 0, 0, big + 9},
      {GS_POINT, 5, 5, INT_MAX, 3, INT_MIN, 9},
      {GS_HLINE, 0, 2, INT_MAX, INT_MAX, 7, 4},
      {GS_AMBIENT, 50, 0, -255, 1 << 30, -(1 << 30), 0},
      {GS_POINT, 7, 4, 255, 0, 255, 0},
      {GS_VLINE, 9, 0, 0, 255, 0, 0},
      {GS_HLINE, 0, 6, 40, 40, 40, 0},
      {9, 0, 0, 12, -7, 300, 3},
   };
   ScopedList list;
   fill(&list, sources);
   list.list.first->radius = -5; // by hand: reaches nothing
   expect_yardstick(&list, {-3, -2, 41, 15}, fine_kernel_sets(true), 1, "extreme sources");
}

// A row whose sources are more than one batch of items holds is rendered in
// batches, the sums kept between them: row-wide sources after varying ones,
// lines and points that cover the whole row, in every mode and with every
// kernel set (the variants among them in batches of 16 rows of this narrow
// region), against the yardstick; and the batches are really taken (the
// kernels are called with the sums of a batch before).
const FINE_KERNELS *counted_fine = nullptr;
int fine_rows_from_sums = 0;

TEST(FineRender, RowsOfManySourcesInBatches)
{
   std::vector<Source> sources;
   for (int i = 0; i < 90; i++) {
      switch (i % 5) {
      case 0: sources.push_back({GS_VLINE, 40 + i, 0, 3 + i, 2 * i, 7, 400}); break;
      case 1: sources.push_back({GS_POINT, 60 - i, 9 + i % 7, 5, 1 + i, 200 - i, 300 + i}); break;
      case 2: sources.push_back({GS_AMBIENT, 3 + i % 4, 0, 9, 1, 4, 0}); break;
      case 3: sources.push_back({GS_HLINE, 0, 6 + i % 9, 11, 3, 2 * i, 7}); break;
      default: sources.push_back({GS_POINT, 10 * (i % 15), 8, 1 + i, 5, 3, 2}); break;
      }
   }
   ScopedList list;
   fill(&list, sources);
   const Region r = {-20, 5, 150, 12};
   expect_yardstick(&list, r, fine_kernel_sets(true), 2, "90 sources a row");

   counted_fine = velmora::best_fine_kernels();
   FINE_KERNELS counting = *counted_fine;
   counting.batch_weight_bytes = 0; // batches of 16 rows
   counting.render_tiles = [](const velmora::FINE_ROW &row) {
      fine_rows_from_sums += row.sums_in != nullptr;
      counted_fine->render_tiles(row);
   };
   const std::vector<REFERENCE_PIXEL> codes = yardstick(&list, r, MODES[0]);
   fine_rows_from_sums = 0;
   EXPECT_EQ(rendered(Pixels(r, codes, FORMATS[0], 0), &list, MODES[0], &counting), "");
   EXPECT_GE(fine_rows_from_sums, r.h) << "every row in more than one batch";
}

// Rows wider than the renderer takes at once are rendered in strips; each
// strip's dither and reach follow the plane.
TEST(FineRender, WideRowsInStrips)
{
   const std::vector<Source> sources = {{GS_VLINE, 50000, 0, 9, 90, 9, 20000},
                                        {GS_POINT, 32770, 1, 200, 0, 100, 300},
                                        {GS_HLINE, 0, 0, 0, 3, 200, 2},
                                        {GS_AMBIENT, 20, 0, 0, 40, 0, 0}};
   ScopedList list;
   fill(&list, sources);
   std::vector<FineKernelSet> sets = fine_kernel_sets(false);
   sets.erase(sets.begin()); // pixel by pixel: the yardstick's own road, and slow
   expect_yardstick(&list, {-1000, -1, 70000, 3}, sets, 0, "70000 wide");
}

// ---------------------------------------------------------------------------
// Pieces of one picture.

// 16-bit codes in one word: red whole in the top half, a mix of green and
// blue in the bottom one.
std::uint32_t word16(int r, int g, int b)
{
   return std::uint32_t(r) << 16 | ((std::uint32_t(g) ^ std::uint32_t(b) << 7 ^ std::uint32_t(b) >> 9) & 0xFFFFu);
}

// The codes of a region rendered in one call with the best kernels, 16-bit
// as word16(), 8-bit as 0xRRGGBB.
std::vector<std::uint32_t> render_whole(const GRADIENT_LIST *list, const Region &r, const Mode &m)
{
   const GRADIENT_OPTIONS o = options_of(m);
   std::vector<std::uint32_t> out(std::size_t(r.w) * r.h);
   if (m.codes == REFERENCE_CODE_16) {
      std::vector<std::uint16_t> channels(out.size() * 3);
      const GRADIENT_CANVAS16 c = {channels.data(), r.w, r.h, r.w * 3, r.left, r.top, 3, 0, 1, 2};
      EXPECT_EQ(render_gradient_canvas16(&c, list, &o), 0);
      for (std::size_t i = 0; i < out.size(); i++)
         out[i] = word16(channels[3 * i], channels[3 * i + 1], channels[3 * i + 2]);
      return out;
   }
   const GRADIENT_CANVAS c = {out.data(), r.w, r.h, r.w, r.left, r.top, 16, 8, 0, 0};
   EXPECT_EQ(render_gradient_canvas_options(&c, list, &o), 0);
   return out;
}

// Bands of rows, rendered by four threads at once, and columns rendered one
// after another: the same codes as the whole, as the dither tile and the
// sources follow the plane, not the canvas.
TEST(FineRender, BandsColumnsAndThreadsGiveThePicture)
{
   std::vector<Source> sources = example_list(1);
   sources.push_back({GS_VLINE, 30, 0, 20, 30, 60, 150});
   sources.push_back({GS_AMBIENT, 30, 0, 10, 10, 10, 0});
   ScopedList list;
   fill(&list, sources);
   const Region whole = {-37, -21, 300, 200};
   for (const Mode &m : MODES) {
      const std::vector<std::uint32_t> expected = render_whole(&list, whole, m);
      std::vector<std::uint32_t> bands(expected.size()), columns(expected.size());
      std::vector<std::thread> threads;
      const int cuts[] = {0, 1, 64, 77, 200};
      for (int t = 0; t < 4; t++)
         threads.emplace_back([&, t] {
            const Region band = {whole.left, whole.top + cuts[t], whole.w, cuts[t + 1] - cuts[t]};
            const std::vector<std::uint32_t> got = render_whole(&list, band, m);
            std::copy(got.begin(), got.end(), bands.begin() + std::ptrdiff_t(cuts[t]) * whole.w);
         });
      for (std::thread &t : threads)
         t.join();
      for (int x = 0; x < whole.w; x += 70) {
         const int w = std::min(70, whole.w - x);
         const std::vector<std::uint32_t> got = render_whole(&list, {whole.left + x, whole.top, w, whole.h}, m);
         for (int j = 0; j < whole.h; j++)
            std::copy(got.begin() + std::ptrdiff_t(j) * w, got.begin() + std::ptrdiff_t(j + 1) * w,
                      columns.begin() + std::ptrdiff_t(j) * whole.w + x);
      }
      EXPECT_TRUE(bands == expected) << m.name << ": bands on threads";
      EXPECT_TRUE(columns == expected) << m.name << ": columns";
   }
}

// ---------------------------------------------------------------------------
// The codes, worked out by hand.

// Ambient light of intensity I in percent: weight 1 - (100 - I) / 100.
double ambient_value(int intensity, int component)
{
   return (1.0 - (100 - intensity) / 100.0) * component;
}

// One pixel of ambient light alone, in a mode: its red code.
int ambient_code(int intensity, int component, const Mode &m, int copies = 1)
{
   ScopedList list;
   for (int i = 0; i < copies; i++)
      add_gradient_source(&list, GS_AMBIENT, intensity, 0, component, 0, 0, 0);
   return (m.codes == REFERENCE_CODE_16 ? render_whole(&list, {0, 0, 1, 1}, m)[0] >> 16
                                        : render_whole(&list, {0, 0, 1, 1}, m)[0] >> 16 & 255);
}

TEST(FineCodes, SixteenBitsRoundHalfToEven)
{
   struct Case {
      int intensity, component, copies, code;
   };
   const Case cases[] = {
      {50, 1, 1, 128},      // 0.5 * 257 = 128.5: to even
      {50, 3, 1, 386},      // 385.5
      {50, 5, 1, 642},      // 642.5
      {50, 255, 1, 32768},  // 127.5 * 257 = 32767.5
      {40, 255, 1, 26214},  // 102 * 257
      {100, 1, 1, 257},
      {100, 255, 1, 65535},
      {0, 255, 1, 0},
      {50, 255, 2, 65535},  // 127.5 + 127.5: nothing lost between sources
      {60, 255, 2, 65535},  // 153 + 153 = 306, clamped to 255
      {50, -255, 1, 0},     // below 0, clamped
   };
   for (const Case &c : cases)
      EXPECT_EQ(ambient_code(c.intensity, c.component, MODES[2], c.copies), c.code)
         << c.copies << " x intensity " << c.intensity << ", component " << c.component;
}

TEST(FineCodes, EightBitsToNearestKeepWhatTruncationLoses)
{
   struct Case {
      int intensity, component, copies, code;
   };
   const Case cases[] = {
      {50, 1, 1, 1},       // 0.5: halves up
      {50, 3, 1, 2},       // 1.5
      {50, 255, 1, 128},   // 127.5 (the classic arithmetic gives 127)
      {50, 255, 2, 255},   // 127.5 + 127.5 (the classic arithmetic gives 254)
      {33, 255, 1, 84},    // 84.15
      {34, 255, 1, 87},    // 86.7
      {100, 300, 1, 255},
   };
   for (const Case &c : cases)
      EXPECT_EQ(ambient_code(c.intensity, c.component, MODES[0], c.copies), c.code)
         << c.copies << " x intensity " << c.intensity << ", component " << c.component;
}

// ---------------------------------------------------------------------------
// The dither.

TEST(FineDither, EveryRankOnce)
{
   std::vector<int> seen(velmora::DITHER_LEVELS, 0);
   for (const auto &row : velmora::DITHER_RANKS)
      for (std::uint16_t rank : row) {
         ASSERT_LT(rank, velmora::DITHER_LEVELS);
         seen[rank]++;
      }
   EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), velmora::DITHER_LEVELS);
}

// A flat colour: each code is floor(v) or floor(v) + 1, and over any 64 x 64
// window (every cell of the tile once) the codes average v within 1/4096.
TEST(FineDither, CodesAverageTheValue)
{
   struct Case {
      int intensity, component;
   };
   const Case cases[] = {{1, 1}, {50, 1}, {99, 1}, {33, 255}, {37, 100}, {71, 3}, {100, 255}, {0, 255}, {3, 17}};
   const Region windows[] = {{0, 0, 64, 64}, {-13, 37, 64, 64}, {1000000, -999, 64, 64}};
   for (const Case &c : cases)
      for (const Region &w : windows) {
         ScopedList list;
         add_gradient_source(&list, GS_AMBIENT, c.intensity, 0, c.component, c.component, c.component, 0);
         const double v = ambient_value(c.intensity, c.component);
         const std::vector<std::uint32_t> pixels = render_whole(&list, w, MODES[1]);
         double total = 0;
         for (std::uint32_t p : pixels) {
            const int code = int(p >> 16 & 255);
            ASSERT_TRUE(code == int(std::floor(v)) || code == int(std::floor(v)) + 1) << code << " for " << v;
            ASSERT_EQ(p & 0xFFFFu, std::uint32_t(code) << 8 | std::uint32_t(code)) << "a grey stays grey";
            total += code;
         }
         EXPECT_NEAR(total / double(pixels.size()), v, 1.0 / 4096)
            << "intensity " << c.intensity << ", component " << c.component << " at " << w.left << ", " << w.top;
      }
}

// ---------------------------------------------------------------------------
// Linear light.

// A colour at full weight is decoded and encoded again: every sRGB code comes
// back as it went, as 16-bit codes (c * 257) and as nearest 8-bit ones.
TEST(FineLinear, EveryCodeComesBack)
{
   ScopedList list;
   for (int c = 0; c < 256; c++)
      add_gradient_source(&list, GS_VLINE, c, 0, c, 255 - c, c / 2, 0); // column c alone
   for (const Mode *m : {&MODES[5], &MODES[3]}) {
      const std::vector<std::uint32_t> row = render_whole(&list, {0, 0, 256, 1}, *m);
      for (int c = 0; c < 256; c++) {
         const std::uint32_t want = m->codes == REFERENCE_CODE_16
                                       ? word16(257 * c, 257 * (255 - c), 257 * (c / 2))
                                       : std::uint32_t(c) << 16 | std::uint32_t(255 - c) << 8 | std::uint32_t(c / 2);
         EXPECT_EQ(row[std::size_t(c)], want) << m->name << ", code " << c;
      }
   }
}

// Half the light of white is not half its code: 0.5 in linear light is
// 0.73535698305244949... in sRGB (1.055 * 0.5^(1/2.4) - 0.055, worked out with
// Python's decimal module to 50 digits), 48191.6199 as a 16-bit code, 187.516
// as an 8-bit one; red and green half each make a brighter yellow than in sRGB.
TEST(FineLinear, HalfTheLightOfWhite)
{
   const double exact_16 = 48191.6199;
   ScopedList half;
   add_gradient_source(&half, GS_AMBIENT, 50, 0, 255, 255, 255, 0);
   EXPECT_NEAR(double(render_whole(&half, {0, 0, 1, 1}, MODES[5])[0] >> 16), exact_16, 1.0);
   EXPECT_EQ(render_whole(&half, {0, 0, 1, 1}, MODES[3])[0] & 255, 188u);
   EXPECT_EQ(render_whole(&half, {0, 0, 1, 1}, MODES[0])[0] & 255, 128u);

   ScopedList red_and_green;
   add_gradient_source(&red_and_green, GS_AMBIENT, 50, 0, 255, 0, 0, 0);
   add_gradient_source(&red_and_green, GS_AMBIENT, 50, 0, 0, 255, 0, 0);
   EXPECT_EQ(render_whole(&red_and_green, {0, 0, 1, 1}, MODES[3])[0], 0xBCBC00u);
   EXPECT_EQ(render_whole(&red_and_green, {0, 0, 1, 1}, MODES[0])[0], 0x808000u);
}

// ---------------------------------------------------------------------------
// The calls' arguments.

TEST(FineApi, ClassicOptionsAreTheClassicCall)
{
   ScopedList list;
   fill(&list, example_list(1));
   std::vector<std::uint32_t> classic(200 * 100), with_options(200 * 100, 1), with_null(200 * 100, 2);
   GRADIENT_CANVAS c = {classic.data(), 200, 100, 200, 300, 200, 0, 8, 16, 0xFF000000u};
   ASSERT_EQ(render_gradient_canvas(&c, &list), 0);
   const GRADIENT_OPTIONS zero = {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB};
   c.pixels = with_options.data();
   EXPECT_EQ(render_gradient_canvas_options(&c, &list, &zero), 0);
   c.pixels = with_null.data();
   EXPECT_EQ(render_gradient_canvas_options(&c, &list, nullptr), 0);
   EXPECT_TRUE(with_options == classic);
   EXPECT_TRUE(with_null == classic);
}

TEST(FineApi, InvalidArgumentsWriteNothing)
{
   ScopedList list;
   add_gradient_source(&list, GS_AMBIENT, 100, 0, 255, 255, 255, 0);
   std::vector<std::uint32_t> pixels(64, UNTOUCHED);
   std::vector<std::uint16_t> channels(256, UNTOUCHED16);
   const GRADIENT_CANVAS canvas = {pixels.data(), 4, 4, 4, 0, 0, 16, 8, 0, 0};
   const GRADIENT_CANVAS16 canvas16 = {channels.data(), 4, 4, 16, 0, 0, 4, 0, 1, 2};
   const GRADIENT_OPTIONS fine = {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB};

   struct Case8 {
      const char *what;
      GRADIENT_CANVAS canvas;
      GRADIENT_OPTIONS options;
   };
   auto canvas_with = [&](auto change) {
      GRADIENT_CANVAS c = canvas;
      change(c);
      return c;
   };
   auto options_with = [&](auto change) {
      GRADIENT_OPTIONS o = fine;
      change(o);
      return o;
   };
   const Case8 cases8[] = {
      {"unknown arithmetic", canvas, options_with([](GRADIENT_OPTIONS &o) { o.arithmetic = 2; })},
      {"dither 2", canvas, options_with([](GRADIENT_OPTIONS &o) { o.dither = 2; })},
      {"unknown light", canvas, options_with([](GRADIENT_OPTIONS &o) { o.light = 2; })},
      {"classic dithered", canvas, {GRADIENT_CLASSIC, 1, GRADIENT_LIGHT_SRGB}},
      {"classic in linear light", canvas, {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_LINEAR}},
      {"no pixels", canvas_with([](GRADIENT_CANVAS &c) { c.pixels = nullptr; }), fine},
      {"stride below width", canvas_with([](GRADIENT_CANVAS &c) { c.stride = 3; }), fine},
      {"shift 25", canvas_with([](GRADIENT_CANVAS &c) { c.green_shift = 25; }), fine},
      {"negative height", canvas_with([](GRADIENT_CANVAS &c) { c.height = -1; }), fine},
      {"beyond INT_MAX", canvas_with([](GRADIENT_CANVAS &c) { c.left = INT_MAX - 2; }), fine},
   };
   for (const Case8 &c : cases8) {
      EXPECT_EQ(render_gradient_canvas_options(&c.canvas, &list, &c.options), -1) << c.what;
      EXPECT_EQ(std::count(pixels.begin(), pixels.end(), UNTOUCHED), 64) << c.what;
   }
   EXPECT_EQ(render_gradient_canvas_options(nullptr, &list, &fine), -1);
   EXPECT_EQ(render_gradient_canvas_options(&canvas, nullptr, &fine), -1);

   struct Case16 {
      const char *what;
      GRADIENT_CANVAS16 canvas;
      GRADIENT_OPTIONS options;
   };
   auto canvas16_with = [&](auto change) {
      GRADIENT_CANVAS16 c = canvas16;
      change(c);
      return c;
   };
   const Case16 cases16[] = {
      {"classic", canvas16, {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}},
      {"dithered", canvas16, options_with([](GRADIENT_OPTIONS &o) { o.dither = 1; })},
      {"unknown light", canvas16, options_with([](GRADIENT_OPTIONS &o) { o.light = -1; })},
      {"no channels", canvas16_with([](GRADIENT_CANVAS16 &c) { c.channels = nullptr; }), fine},
      {"step 2", canvas16_with([](GRADIENT_CANVAS16 &c) { c.pixel_step = 2; c.blue_offset = 1; c.green_offset = 0; }), fine},
      {"two channels at one offset", canvas16_with([](GRADIENT_CANVAS16 &c) { c.blue_offset = 0; }), fine},
      {"offset beyond the step", canvas16_with([](GRADIENT_CANVAS16 &c) { c.green_offset = 4; }), fine},
      {"negative offset", canvas16_with([](GRADIENT_CANVAS16 &c) { c.red_offset = -1; }), fine},
      {"stride below width * step", canvas16_with([](GRADIENT_CANVAS16 &c) { c.stride = 15; }), fine},
      {"width * step beyond int", canvas16_with([](GRADIENT_CANVAS16 &c) { c.width = INT_MAX / 2; c.stride = INT_MAX; }), fine},
      {"negative width", canvas16_with([](GRADIENT_CANVAS16 &c) { c.width = -4; }), fine},
      {"beyond INT_MAX", canvas16_with([](GRADIENT_CANVAS16 &c) { c.top = INT_MAX - 3; }), fine},
   };
   for (const Case16 &c : cases16) {
      EXPECT_EQ(render_gradient_canvas16(&c.canvas, &list, &c.options), -1) << c.what;
      EXPECT_EQ(std::count(channels.begin(), channels.end(), UNTOUCHED16), 256) << c.what;
   }
   EXPECT_EQ(render_gradient_canvas16(&canvas16, &list, nullptr), -1);
   EXPECT_EQ(render_gradient_canvas16(nullptr, &list, &fine), -1);
   EXPECT_EQ(render_gradient_canvas16(&canvas16, nullptr, &fine), -1);

   // At the edges of what is valid: nothing to render, and the plane's end.
   GRADIENT_CANVAS16 empty = canvas16;
   empty.width = 0;
   EXPECT_EQ(render_gradient_canvas16(&empty, &list, &fine), 0);
   GRADIENT_CANVAS16 at_the_end = canvas16;
   at_the_end.left = INT_MAX - 4;
   at_the_end.top = INT_MAX - 4;
   EXPECT_EQ(render_gradient_canvas16(&at_the_end, &list, &fine), 0);
   EXPECT_EQ(channels[0], 65535);
   EXPECT_EQ(channels[3], UNTOUCHED16);
}

// ---------------------------------------------------------------------------
// Memory.

// Without scratch memory, or with memory that runs out after any number of
// allocations, every code still comes out right (the rest pixel by pixel).
TEST(FineMemory, RendersWhenMemoryRunsOut)
{
   SourceMaker maker(2305);
   std::vector<Source> sources = maker.list(40, 30);
   for (int i = 0; i < 30; i++)
      sources.push_back({i % 3 ? GS_POINT : GS_VLINE, maker.pick(0, 39), maker.pick(0, 29), maker.pick(0, 255),
                         maker.pick(0, 255), maker.pick(0, 255), maker.pick(0, 12)});
   ScopedList list;
   fill(&list, sources);
   const Region r = {-5, 3, 40, 30};
   const FINE_KERNELS *best = velmora::best_fine_kernels();
   for (const Mode *m : {&MODES[1], &MODES[5]}) {
      const std::vector<REFERENCE_PIXEL> codes = yardstick(&list, r, *m);
      // A render under allocations that fail as set, from a picture made before.
      auto render_with_failures = [&](auto set_failures, auto clear_failures) {
         if (m->codes == REFERENCE_CODE_16) {
            Channels picture(r, codes, LAYOUTS[1], 1);
            set_failures();
            const int result = picture.render(&list, *m, best);
            clear_failures();
            return result != 0 ? std::string("refused") : picture.difference();
         }
         Pixels picture(r, codes, FORMATS[0], 1);
         set_failures();
         const int result = picture.render(&list, *m, best);
         clear_failures();
         return result != 0 ? std::string("refused") : picture.difference();
      };
      EXPECT_EQ(render_with_failures([] { failing_throwing_allocations = true; },
                                     [] { failing_throwing_allocations = false; }),
                "")
         << m->name << ", no memory at all";
      long made = 0; // how many allocations a whole render makes: memory runs out after each
      EXPECT_EQ(render_with_failures([] { throwing_allocations_left = 1000000; },
                                     [&made] {
                                        made = 1000000 - throwing_allocations_left;
                                        throwing_allocations_left = -1;
                                     }),
                "");
      ASSERT_GT(made, 10);
      for (long allocations = 0; allocations <= made; allocations++)
         ASSERT_EQ(render_with_failures([allocations] { throwing_allocations_left = allocations; },
                                        [] { throwing_allocations_left = -1; }),
                   "")
            << m->name << ", memory out after " << allocations << " of " << made;
   }
}

} // namespace
