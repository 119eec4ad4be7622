// The band renderer: bands of every size on any number of threads against
// one canvas call (classic or fine, 8 or 16 bits), options that do not fit
// the depth, and memory running out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "gradient/band_renderer.h"
#include "support/allocation_failures.h"
#include <velmora/gradient.h>

namespace {

using namespace velmora;

struct BandCase {
   int width, height, band_rows, threads, rows_above;
};

// Bands of every size, on any number of threads, give the pixels of one
// canvas call over the whole picture, in order and each row once; the rows
// asked for above each band are the picture's rows there.
TEST(BandRenderer, BandsOfAnySizeOnAnyThreadsMatchOneCanvasCall)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   add_gradient_source(&list, GS_POINT, 30, 20, 255, 128, 0, 40);
   add_gradient_source(&list, GS_VLINE, 70, 0, 0, 0, 255, 25);
   add_gradient_source(&list, GS_AMBIENT, 10, 0, 255, 255, 255, 0);
   for (const BandCase c : {BandCase{97, 61, 7, 1, 0}, BandCase{97, 61, 7, 2, 0}, BandCase{97, 61, 60, 3, 0},
                            BandCase{97, 61, 61, 2, 0}, BandCase{97, 61, 1, 4, 0}, BandCase{1, 1, 0, 2, 0},
                            BandCase{300, 50, 0, 2, 0}, BandCase{97, 61, 7, 2, 3}, BandCase{97, 61, 2, 3, 9},
                            BandCase{5, 4, 1, 1, 100}}) {
      std::vector<std::uint32_t> whole(std::size_t(c.width) * c.height);
      GRADIENT_CANVAS canvas = {};
      canvas.pixels = whole.data();
      canvas.width = canvas.stride = c.width;
      canvas.height = c.height;
      canvas.red_shift = 0;
      canvas.green_shift = 8;
      canvas.blue_shift = 16;
      canvas.fill_bits = 0xFF000000u;
      ASSERT_EQ(render_gradient_canvas(&canvas, &list), 0);

      BAND_SETTINGS settings;
      settings.width = c.width;
      settings.height = c.height;
      settings.band_rows = c.band_rows;
      settings.threads = c.threads;
      settings.rows_above = c.rows_above;
      settings.red_shift = 0;
      settings.green_shift = 8;
      settings.blue_shift = 16;
      settings.fill_bits = 0xFF000000u;
      std::vector<std::uint32_t> banded;
      int next_top = 0;
      EXPECT_TRUE(render_bands(list, settings, [&](const BAND &band) {
         EXPECT_EQ(band.top, next_top);
         EXPECT_EQ(band.rows_above, std::min(band.top, c.rows_above));
         const std::size_t above = std::size_t(band.rows_above) * c.width;
         EXPECT_TRUE(std::equal(band.pixels - above, band.pixels,
                                whole.begin() + std::ptrdiff_t(std::size_t(band.top) * c.width - above)))
            << "the rows above the band at " << band.top;
         next_top += band.rows;
         banded.insert(banded.end(), band.pixels, band.pixels + std::size_t(band.rows) * c.width);
         return true;
      }));
      EXPECT_TRUE(banded == whole) << c.width << "x" << c.height << " in bands of " << c.band_rows
                                   << " on " << c.threads << " threads, " << c.rows_above << " rows above";
   }
   // deliver() says stop: nothing more comes.
   BAND_SETTINGS settings;
   settings.width = 50;
   settings.height = 50;
   settings.band_rows = 5;
   settings.threads = 2;
   int delivered = 0;
   EXPECT_FALSE(render_bands(list, settings, [&](const BAND &) { return ++delivered < 3; }));
   EXPECT_EQ(delivered, 3);
   free_gradient_list(&list);
}

// The fine arithmetic's modes a band renderer takes, with the depth.
struct FineBands {
   const char *what;
   GRADIENT_OPTIONS options;
   int depth;
};
const FineBands FINE_BANDS[] = {
   {"dithered", {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}, 8},
   {"nearest in linear light", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 8},
   {"16-bit", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, 16},
   {"16-bit in linear light", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, 16},
};

// A picture's values from one fine call over the whole of it: 32-bit pixels
// as the settings' shifts say, or red, green and blue 16-bit channels, each
// as a number.
std::vector<std::uint32_t> fine_whole(const GRADIENT_LIST &list, const BAND_SETTINGS &s)
{
   const std::size_t pixels = std::size_t(s.width) * s.height;
   if (s.depth == 16) {
      std::vector<std::uint16_t> channels(pixels * 3);
      const GRADIENT_CANVAS16 canvas = {channels.data(), s.width, s.height, s.width * 3, 0, 0, 3, 0, 1, 2};
      EXPECT_EQ(render_gradient_canvas16(&canvas, &list, &s.options), 0);
      return std::vector<std::uint32_t>(channels.begin(), channels.end());
   }
   std::vector<std::uint32_t> whole(pixels);
   const GRADIENT_CANVAS canvas = {whole.data(), s.width,       s.height,      s.width,
                                   0,            0,             s.red_shift,   s.green_shift,
                                   s.blue_shift, s.fill_bits};
   EXPECT_EQ(render_gradient_canvas_options(&canvas, &list, &s.options), 0);
   return whole;
}

// The fine arithmetic's bands, dithered, nearest or of 16-bit channels,
// hold the fine call's values over the whole picture, the rows above each
// band included: the dither follows the plane, not the bands or threads.
TEST(BandRenderer, FineBandsMatchOneFineCall)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   add_gradient_source(&list, GS_POINT, 30, 20, 255, 128, 0, 40);
   add_gradient_source(&list, GS_POINT, 40, 25, 90, 200, 30, 50);
   add_gradient_source(&list, GS_HLINE, 0, 45, 10, 60, 255, 30);
   add_gradient_source(&list, GS_AMBIENT, 10, 0, 40, 40, 40, 0);
   for (const FineBands &mode : FINE_BANDS)
      for (const BandCase c : {BandCase{97, 61, 7, 1, 0}, BandCase{97, 61, 7, 3, 5}, BandCase{97, 61, 1, 2, 2},
                               BandCase{130, 70, 0, 2, 0}, BandCase{5, 4, 1, 1, 100}}) {
         BAND_SETTINGS settings;
         settings.width = c.width;
         settings.height = c.height;
         settings.band_rows = c.band_rows;
         settings.threads = c.threads;
         settings.rows_above = c.rows_above;
         settings.fill_bits = 0xFF000000u;
         settings.options = mode.options;
         settings.depth = mode.depth;
         const std::vector<std::uint32_t> whole = fine_whole(list, settings);
         const std::size_t values = std::size_t(c.width) * (mode.depth == 16 ? 3 : 1);
         std::vector<std::uint32_t> banded;
         EXPECT_TRUE(render_bands(list, settings, [&](const BAND &band) {
            EXPECT_EQ(band.rows_above, std::min(band.top, c.rows_above));
            EXPECT_EQ(band.pixels == nullptr, mode.depth == 16) << mode.what;
            EXPECT_EQ(band.channels == nullptr, mode.depth == 8) << mode.what;
            const std::size_t from = (std::size_t(band.top) - std::size_t(band.rows_above)) * values;
            const std::size_t count = std::size_t(band.rows_above + band.rows) * values;
            const std::size_t above = std::size_t(band.rows_above) * values;
            std::vector<std::uint32_t> got;
            if (mode.depth == 16)
               got.assign(band.channels - above, band.channels - above + count);
            else
               got.assign(band.pixels - above, band.pixels - above + count);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + std::ptrdiff_t(from)))
               << mode.what << ": the band at " << band.top << " or the rows above it";
            banded.insert(banded.end(), got.begin() + std::ptrdiff_t(above), got.end());
            return true;
         }));
         EXPECT_TRUE(banded == whole) << mode.what << ", " << c.width << "x" << c.height << " in bands of "
                                      << c.band_rows << " on " << c.threads << " threads";
      }
   free_gradient_list(&list);
}

// Options the bands cannot hold are refused before anything is rendered.
TEST(BandRenderer, OptionsThatDoNotFitTheDepthAreRefused)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   add_gradient_source(&list, GS_AMBIENT, 10, 0, 40, 40, 40, 0);
   const FineBands wrong[] = {
      {"classic sums in 16 bits", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, 16},
      {"a dither in 16 bits", {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}, 16},
      {"a classic dither", {GRADIENT_CLASSIC, 1, GRADIENT_LIGHT_SRGB}, 8},
      {"classic sums in linear light", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_LINEAR}, 8},
      {"an unknown light", {GRADIENT_FINE, 0, 2}, 8},
      {"an unknown dither", {GRADIENT_FINE, 2, GRADIENT_LIGHT_SRGB}, 8},
      {"12 bits", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, 12},
   };
   for (const FineBands &w : wrong) {
      BAND_SETTINGS settings;
      settings.width = 8;
      settings.height = 8;
      settings.options = w.options;
      settings.depth = w.depth;
      int delivered = 0;
      EXPECT_THROW(render_bands(list, settings, [&](const BAND &) { return ++delivered > 0; }),
                   std::invalid_argument)
         << w.what;
      EXPECT_EQ(delivered, 0) << w.what;
   }
   free_gradient_list(&list);
}

// Where the row renderer's memory (or the fine renderer's) cannot be had,
// the bands stop with bad_alloc: never a picture finished pixel by pixel,
// right but hundreds of times slower. Each allocation of a whole run is made
// to fail in turn, classic and fine.
TEST(BandRenderer, MemoryRunningOutStopsInsteadOfSlowingDown)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   add_gradient_source(&list, GS_POINT, 30, 20, 255, 128, 0, 40);
   add_gradient_source(&list, GS_VLINE, 50, 0, 0, 0, 255, 25);
   for (const FineBands &mode : {FineBands{"classic", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, 8}, FINE_BANDS[0],
                                 FINE_BANDS[3]}) {
      BAND_SETTINGS settings;
      settings.width = 64;
      settings.height = 40;
      settings.band_rows = 8;
      settings.threads = 1; // the allocations come in one order
      settings.options = mode.options;
      settings.depth = mode.depth;
      const auto deliver = [](const BAND &) { return true; };

      const long plenty = 1L << 40;
      throwing_allocations_left = plenty;
      const bool whole = render_bands(list, settings, deliver);
      const long total = plenty - throwing_allocations_left;
      throwing_allocations_left = -1;
      ASSERT_TRUE(whole) << mode.what;
      ASSERT_GT(total, 5) << mode.what << ": the bands and the renderers allocate";
      for (long n = 0; n < total; n++) {
         bool ran_out = false;
         throwing_allocations_left = n;
         try {
            render_bands(list, settings, deliver);
         } catch (const std::bad_alloc &) {
            ran_out = true;
         }
         throwing_allocations_left = -1;
         EXPECT_TRUE(ran_out) << mode.what << ": allocation " << n + 1 << " of " << total
                              << " failed, and the bands went on";
      }
   }
   free_gradient_list(&list);
}

} // namespace
