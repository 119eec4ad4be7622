// The pieces of velmora's file handling on their own, as velmora's programs
// use them: the band renderer against one canvas call and when memory runs
// out, the checked writer's first failure, and the safe file's commit and
// abandon.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <filesystem>
#include <string>
#include <vector>

#include "files/band_renderer.h"
#include <velmora/gradient.h>
#include "files/safe_file.h"
#include "support/allocation_failures.h"
#include "support/tool_process.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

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

// Where the row renderer's memory cannot be had, the bands stop with
// bad_alloc: never a picture finished pixel by pixel, right but hundreds of
// times slower. Each allocation of a whole run is made to fail in turn.
TEST(BandRenderer, MemoryRunningOutStopsInsteadOfSlowingDown)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   add_gradient_source(&list, GS_POINT, 30, 20, 255, 128, 0, 40);
   add_gradient_source(&list, GS_VLINE, 50, 0, 0, 0, 255, 25);
   BAND_SETTINGS settings;
   settings.width = 64;
   settings.height = 40;
   settings.band_rows = 8;
   settings.threads = 1; // the allocations come in one order
   const auto deliver = [](const BAND &) { return true; };

   const long plenty = 1L << 40;
   throwing_allocations_left = plenty;
   const bool whole = render_bands(list, settings, deliver);
   const long total = plenty - throwing_allocations_left;
   throwing_allocations_left = -1;
   ASSERT_TRUE(whole);
   ASSERT_GT(total, 5) << "the bands and the row renderers allocate";
   for (long n = 0; n < total; n++) {
      bool ran_out = false;
      throwing_allocations_left = n;
      try {
         render_bands(list, settings, deliver);
      } catch (const std::bad_alloc &) {
         ran_out = true;
      }
      throwing_allocations_left = -1;
      EXPECT_TRUE(ran_out) << "allocation " << n + 1 << " of " << total << " failed, and the bands went on";
   }
   free_gradient_list(&list);
}

// A write that fails is kept: every later write and flush fails too, with
// the first failure's errno.
TEST(CheckedWriter, TheFirstFailureStays)
{
   const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); // writing it fails with EBADF
   ASSERT_GE(fd, 0);
   CHECKED_WRITER writer(fd);
   EXPECT_TRUE(writer.write("x", 1)); // only buffered so far
   EXPECT_FALSE(writer.flush());
   EXPECT_EQ(writer.error(), EBADF);
   EXPECT_FALSE(writer.write("y", 1));
   EXPECT_FALSE(writer.flush());
   EXPECT_EQ(writer.error(), EBADF);
   close(fd);
}

// The safe file replaces its target on commit() and only then; abandoned or
// dropped, it leaves the target and no temporary file.
TEST(SafeFile, OnlyACommitReplacesTheTarget)
{
   Scratch scratch;
   scratch.write("target", "before");
   {
      SAFE_FILE file;
      ASSERT_EQ(file.open((scratch / "target").string()), "");
      const std::string temporary = file.temporary_path();
      EXPECT_TRUE(fs::exists(temporary));
      EXPECT_TRUE(file.sink().write("new", 3));
      file.abandon();
      EXPECT_FALSE(fs::exists(temporary));
   }
   EXPECT_EQ(slurp(scratch / "target"), "before");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"target"}));

   // Dropped without commit(): the same.
   {
      SAFE_FILE file;
      ASSERT_EQ(file.open((scratch / "target").string()), "");
      file.sink().write("new", 3);
   }
   EXPECT_EQ(slurp(scratch / "target"), "before");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"target"}));

   // Committed: replaced, and nothing else.
   {
      SAFE_FILE file;
      ASSERT_EQ(file.open((scratch / "target").string()), "");
      file.sink().write("after", 5);
      EXPECT_EQ(file.commit(), "");
   }
   EXPECT_EQ(slurp(scratch / "target"), "after");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"target"}));
}

} // namespace
