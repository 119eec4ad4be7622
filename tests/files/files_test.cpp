// The pieces of velmora's file handling on their own, as velmora's programs
// use them: the export's memory estimate, the checked writer's first
// failure, and the safe file's commit and abandon.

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

// 16-bit bands hold 6 bytes a pixel and 16-bit PNG rows 6 bytes a pixel and
// a filter byte, which the estimates count. 100x100 in bands of 10 on two
// threads, stored (no rows above): 3 bands held of 1000 pixels, 2 bytes a
// pixel more (6000 bytes); filtered bands of 10 x 601 bytes, not 10 x 301,
// and room for their compressed bytes (band + band / 64 + 4096: 10199, not
// 7153), for the two workers and the 3 bands held: 2 x (3000 + 3046) +
// 3 x 3046 = 21230 bytes more. And the fine renderer in place of the row
// renderer on each of the two threads, for 5 sources over 100 columns and a
// tile of 64 more: 384 bytes a column, not 128 (41984 more), 272 bytes a
// source, not 176, and 128 for its one item, not 2 x 128 (160 fewer), and a
// batch of a narrow strip's items (2 MiB of weights, 256 KiB of tile lists and
// 1 MiB for the row that filled it: 3407872): 2 x 3449696 = 6899392 bytes more.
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
   EXPECT_EQ(export_memory(settings, 5), eight + 6000 + 21230 + 6899392);

   BAND_SETTINGS bands;
   bands.width = 100;
   bands.height = 100;
   bands.band_rows = 10;
   bands.threads = 2;
   const std::uint64_t eight_bit_bands = band_memory(bands, 5);
   bands.depth = 16;
   EXPECT_EQ(band_memory(bands, 5), eight_bit_bands + 6000 + 6899392);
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
// 8 MiB of tables, the sort's count of 65537 rows (524296 bytes) and 7680
// columns and a tile of 64 more at 128 bytes (9904136), and 176 bytes a
// source and 128 for each of its two items; a compressing thread's filtered
// band (852517 bytes), its compressed bytes (799730) and 1 MiB; and each band
// held's compressed bytes. One thread: 2 bands, 16477699 bytes. From 14
// threads on, 14 bands held and compressed: 64920702 bytes and 9904136 a
// thread: 698785406 on 64 threads, 688881270 on 63, 540319230 on 48,
// 530415094 on 47, 560127502 on 50 (and 21600 more with a source's 432
// bytes on each of them).
TEST(ExportMemory, ThreadsThatFitTheBudget)
{
   const std::uint64_t MiB = std::uint64_t(1) << 20;
   const struct {
      int asked;
      std::uint64_t sources, budget;
      int threads;
   } cases[] = {
      {64, 0, 698785406, 64}, {64, 0, 698785405, 63}, {64, 0, 512 * MiB, 47},
      {64, 0, 530415094, 47}, {64, 0, 530415093, 46}, {64, 0, 540319230, 48},
      {64, 0, 560127502, 50}, {64, 1, 560127502, 49}, // a source's 432 bytes on each of 50 threads
      {64, 1, 560149102, 50}, {64, 0, 560127501, 49}, {64, 0, 16477699, 1}, {64, 0, 16477698, 0},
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
