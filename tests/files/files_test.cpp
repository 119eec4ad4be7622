// The pieces of velmora's file handling on their own, as velmora's programs
// use them: the band renderer against one canvas call (classic or fine, 8 or
// 16 bits) and when memory runs out, the export's memory estimate, the
// checked writer's first failure, and the safe file's commit and abandon.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "gradient/band_renderer.h"
#include "files/image_export.h"
#include "files/png_encoder.h"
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

// 16-bit bands hold 6 bytes a pixel and 16-bit PNG rows 6 bytes a pixel and
// a filter byte, which the estimates count. 100x100 in bands of 10 on two
// threads, stored (no rows above): 3 bands held of 1000 pixels, 2 bytes a
// pixel more (6000 bytes); filtered bands of 10 x 601 bytes, not 10 x 301,
// and room for their compressed bytes (band + band / 64 + 4096: 10199, not
// 7153), for the two workers and the 3 bands held: 2 x (3000 + 3046) +
// 3 x 3046 = 21230 bytes more.
TEST(ExportMemory, SixteenBitBandsAndRowsCounted)
{
   EXPORT_SETTINGS settings;
   settings.width = 100;
   settings.height = 100;
   settings.band_rows = 10;
   settings.threads = 2;
   settings.compression = 0;
   const std::uint64_t eight = export_memory(settings, 5);
   settings.depth = 16;
   settings.options = {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB};
   EXPECT_EQ(export_memory(settings, 5), eight + 6000 + 21230);

   BAND_SETTINGS bands;
   bands.width = 100;
   bands.height = 100;
   bands.band_rows = 10;
   bands.threads = 2;
   const std::uint64_t eight_bit_bands = band_memory(bands, 5);
   bands.depth = 16;
   EXPECT_EQ(band_memory(bands, 5), eight_bit_bands + 6000);
   EXPECT_EQ(band_ring_shape(bands).pixel_bytes, 6);

   // The rows above a band hold the 32 KiB window and one row more: 301-byte
   // rows need 109 of them, 601-byte rows 55.
   EXPECT_EQ(png_rows_above(100, 1000, 6, 8), 110);
   EXPECT_EQ(png_rows_above(100, 1000, 6, 16), 56);
}

// As many threads as the budget holds, never more than asked. A 7680x4320
// PNG at level 6: bands of 34 rows (30720-byte rows in 1 MiB), each held with
// the 3 rows above it that the 32 KiB window needs (23041-byte filtered
// rows), 1136640 bytes, at most 14 held (16 MiB); a thread's row renderer,
// 8 MiB of tables and 7680 columns of 128 bytes (9371648), and 64 bytes a
// source; a compressing thread's filtered band (852517 bytes), its
// compressed bytes (799730) and 1 MiB; and each band held's compressed bytes.
// One thread: 2 bands, 15945211 bytes. From 14 threads on, 14 bands held and
// compressed: 64920702 bytes and 9371648 a thread: 664706174 on 64 threads,
// 655334526 on 63, 542874750 on 51, 533503102 on 50, 524131454 on 49.
TEST(ExportMemory, ThreadsThatFitTheBudget)
{
   const std::uint64_t MiB = std::uint64_t(1) << 20;
   const struct {
      int asked;
      std::uint64_t sources, budget;
      int threads;
   } cases[] = {
      {64, 0, 664706174, 64}, {64, 0, 664706173, 63}, {64, 0, 512 * MiB, 50},
      {64, 0, 533503102, 50}, {64, 1, 533503102, 49}, // the source's 64 bytes on each of 50 threads
      {64, 0, 533503101, 49}, {64, 0, 15945211, 1},   {64, 0, 15945210, 0},
      {4, 0, 1024 * MiB, 4},
   };
   for (const auto &c : cases) {
      EXPORT_SETTINGS settings;
      settings.width = 7680;
      settings.height = 4320;
      settings.threads = c.asked;
      EXPECT_EQ(threads_that_fit(settings, c.sources, c.budget), c.threads)
         << c.asked << " asked, " << c.sources << " sources, a budget of " << c.budget;
   }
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

// Every file and folder under the folder, links not followed, as paths
// relative to it with what each file holds ("->" and the text for a link).
std::vector<std::string> tree(const fs::path &dir, const std::string &prefix = "")
{
   std::vector<std::string> found;
   for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
      const std::string name = prefix + e.path().filename().string();
      const fs::file_status status = fs::symlink_status(e.path());
      if (fs::is_symlink(status))
         found.push_back(name + " -> " + fs::read_symlink(e.path()).string());
      else if (fs::is_directory(status)) {
         found.push_back(name + "/");
         for (const std::string &inside : tree(e.path(), name + "/"))
            found.push_back(inside);
      } else
         found.push_back(name + ": " + slurp(e.path()));
   }
   std::sort(found.begin(), found.end());
   return found;
}

// The safe file walks the path as the kernel would: links to folders and to
// the file, relative to their folder, ".." after a link from where it led,
// at most 40 links; but never into /proc, whose names for open files (here
// one removed while open, which the kernel's link names "open (deleted)")
// are refused however they are reached. A file replaced is the one the
// kernel would have replaced, and a refusal leaves everything as it was.
TEST(SafeFile, WalksThePathAsTheKernelWouldButNeverIntoProc)
{
   const std::string INTO_PROC =
      "the path leads into /proc, where names stand for processes' open files: nothing there is replaced";
   const int held = open("/dev/null", O_RDONLY | O_CLOEXEC); // a number for the removed file
   ASSERT_GE(held, 0);
   const std::string fd = std::to_string(held);
   const struct {
      std::string path, problem;
      const char *written; // the file that now holds "after", where the problem is ""
   } cases[] = {
      {"to-real/picture", "", "real/picture"},
      {"a/b/up/picture", "", "real/picture"},
      {"real/inner/../made", "", "a/made"},
      {"forty-1", "", "real/picture"},
      {"forty-one-1", std::strerror(ELOOP), nullptr},
      {"real/", std::strerror(EISDIR), nullptr},
      {"real/picture/x", std::strerror(ENOTDIR), nullptr},
      {"nowhere/x", std::strerror(ENOENT), nullptr},
      {"/proc/self/fd/" + fd, INTO_PROC, nullptr},
      {"/proc/" + std::to_string(getpid()) + "/fd/" + fd, INTO_PROC, nullptr},
      {"/dev/fd/" + fd, INTO_PROC, nullptr},
      {"to-fd", INTO_PROC, nullptr},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      fs::create_directories(scratch / "a/b");
      fs::create_directory(scratch / "real");
      scratch.write("real/picture", "before");
      fs::create_directory_symlink("real", scratch / "to-real");
      fs::create_directory_symlink("../../real", scratch / "a/b/up");
      fs::create_directory_symlink("../a/b", scratch / "real/inner");
      fs::create_symlink("/dev/fd/" + fd, scratch / "to-fd");
      for (const int chain : {40, 41}) {
         const std::string name = chain == 40 ? "forty-" : "forty-one-";
         for (int link = 1; link <= chain; link++)
            fs::create_symlink(link < chain ? name + std::to_string(link + 1) : "real/picture",
                               scratch / (name + std::to_string(link)));
      }
      const int removed = open(scratch.file("open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(removed, 0);
      ASSERT_EQ(dup3(removed, held, O_CLOEXEC), held);
      close(removed);
      fs::remove(scratch / "open");
      const std::vector<std::string> before = tree(scratch.dir);

      const std::string path = c.path[0] == '/' ? c.path : scratch.file(c.path);
      SAFE_FILE file;
      EXPECT_EQ(file.open(path), c.problem) << c.path;
      if (c.problem.empty()) {
         EXPECT_TRUE(file.sink().write("after", 5));
         EXPECT_EQ(file.commit(), "") << c.path;
         // That file, and nothing else, changed or made.
         std::vector<std::string> expected = before;
         expected.erase(std::remove(expected.begin(), expected.end(), std::string(c.written) + ": before"),
                        expected.end());
         expected.push_back(std::string(c.written) + ": after");
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(tree(scratch.dir), expected) << c.path;
      } else {
         EXPECT_EQ(tree(scratch.dir), before) << c.path;
      }
   }
   close(held);
}

} // namespace
