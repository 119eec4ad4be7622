// Sources files saved and loaded: the writer against the reader through
// files (every example, a commented file and a file with every kind, loaded
// and saved unchanged, give the same sources, every field, and the same text
// when saved again), and what the loader opens: anything that can be read, as
// velmora-render reads pipes, or a regular file only, as the editor asks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "files/sources_file.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "support/tool_process.h"

namespace {

using namespace velmora;

using velmora::SOURCE;
using SOURCES = std::vector<SOURCE>;

const char *const EVERY_KIND = "Point  20 15  255 128 0   30   # a point\n"
                               "hline\t0 40\t0 255 255 12\n"
                               "   VLINE 70 0 40 40 200 25\n"
                               "ambient 25 0 255 255 255 0\n"
                               "ambient 0 -7 1 2 3 99\n"
                               "9 0 0 3 4 5 1\n"
                               "-2147483648 2147483647 -2147483648 0 255 0 2147483647\n"
                               "point -40 -30 255 0 0 0\n"
                               "point 5 5 1 2 3 40 Smooth\n"
                               "hline 0 9 4 5 6 7 sharp\n"
                               "vline 9 0 7 8 9 10 SOFT\n"
                               "point 1 1 1 1 1 1 light   # an inverse-square glow\n"
                               "point 2 2 2 2 2 2 linear\n";

SOURCES load(const std::string &path)
{
   SOURCES sources;
   const velmora::SOURCES_LOADED loaded = velmora::load_sources_file(path, &sources);
   EXPECT_EQ(loaded.result, velmora::SOURCES_LOADED::READ) << loaded.problem;
   return sources;
}

TEST(SourcesFile, LoadedAndSavedUnchangedTheSameSourcesAndText)
{
   Scratch scratch;
   scratch.write("every-kind.txt", EVERY_KIND);
   std::vector<std::string> files = {SAMPLES_DIR "/dusk.txt", (scratch / "every-kind.txt").string()};
   for (int n = 1; n <= EXAMPLE_COUNT; n++) {
      const std::string name = (scratch / ("example-" + std::to_string(n) + ".txt")).string();
      ASSERT_EQ(velmora::write_sources_file(name, velmora::example_sources(n)), "");
      files.push_back(name);
   }
   for (const std::string &file : files) {
      const SOURCES original = load(file);
      ASSERT_FALSE(original.empty()) << file;
      const std::string saved = (scratch / "saved.txt").string();
      ASSERT_EQ(velmora::write_sources_file(saved, original), "") << file;
      const SOURCES reloaded = load(saved);
      EXPECT_TRUE(reloaded == original) << file << ": the sources, in their order";
      const std::string text = slurp(saved);
      ASSERT_EQ(velmora::write_sources_file(saved, reloaded), "");
      EXPECT_EQ(slurp(saved), text) << file << ": saved again, the same text";
   }
   EXPECT_EQ(load(files[0].c_str()).size(), 6u) << "dusk.txt's six sources, its comments left out";
}

// A canvas size is written as the line after the comments and read back as it was.
TEST(SourcesFile, TheSizeLineRoundTrip)
{
   Scratch scratch;
   const SOURCES sources = {{GS_POINT, 320, 240, 0, 0, 255, 500}};
   const std::string path = (scratch / "sized.txt").string();
   ASSERT_EQ(velmora::write_sources_file(path, sources, {1280, 720}), "");
   EXPECT_EQ(slurp(path), "# velmora gradient: one source a line, KIND X Y R G B RADIUS [CURVE];\n"
                          "# the last line is applied first.\n"
                          "size     1280   720\n"
                          "point     320   240   0   0 255   500\n");
   SOURCES read;
   velmora::CANVAS_SIZE size;
   velmora::SOURCES_READING reading;
   reading.size = &size;
   ASSERT_EQ(velmora::load_sources_file(path, &read, reading).result, velmora::SOURCES_LOADED::READ);
   EXPECT_TRUE(read == sources);
   EXPECT_EQ(size.width, 1280);
   EXPECT_EQ(size.height, 720);
}

// The loading of path under the opening, or (with a note of the failure) a
// refusal if it still waits after a while: it is then released by a writer
// that opens the path and goes at once, as a pipe's reader waits for one.
SOURCES_LOADED load_without_waiting(const std::string &path, std::vector<SOURCE> *sources,
                                    const SOURCES_OPENING &opening)
{
   std::future<SOURCES_LOADED> loading =
      std::async(std::launch::async, [&] { return load_sources_file(path, sources, {}, opening); });
   if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << path << ": still waiting after 10 s";
      const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0)
         close(writer);
   }
   return loading.get();
}

// velmora-render reads whatever can be read; the editor asks for a regular
// file only and refuses anything else at once: a named pipe without a writer
// (which would hold it up), a device, a folder. The messages are the lines
// the programs print.
TEST(SourcesFile, ARegularFileOnlyWhereAsked)
{
   Scratch scratch;
   scratch.write("good.txt", "point 1 2 3 4 5 6\n");
   std::filesystem::create_directory(scratch / "folder");
   ASSERT_EQ(mkfifo(scratch.file("pipe").c_str(), 0600), 0);
   const std::string NOT_REGULAR = ": cannot read: not a regular file";
   const struct {
      std::string path;
      bool regular_file_only;
      SOURCES_LOADED::RESULT result;
      int error;
      std::string problem; // after the path
      std::size_t sources;
   } cases[] = {
      {scratch.file("good.txt"), false, SOURCES_LOADED::READ, 0, "", 1},
      {scratch.file("good.txt"), true, SOURCES_LOADED::READ, 0, "", 1},
      {"/dev/null", false, SOURCES_LOADED::READ, 0, "", 0},
      {"/dev/null", true, SOURCES_LOADED::CANNOT_READ, EINVAL, NOT_REGULAR, 0},
      {scratch.file("pipe"), true, SOURCES_LOADED::CANNOT_READ, EINVAL, NOT_REGULAR, 0},
      {scratch.file("folder"), false, SOURCES_LOADED::CANNOT_READ, EISDIR, ": cannot read: Is a directory", 0},
      {scratch.file("folder"), true, SOURCES_LOADED::CANNOT_READ, EISDIR, ": cannot read: Is a directory", 0},
      {scratch.file("none.txt"), true, SOURCES_LOADED::CANNOT_READ, ENOENT,
       ": cannot read: No such file or directory", 0},
   };
   for (const auto &c : cases) {
      const std::string what = c.path + (c.regular_file_only ? ", a regular file only" : ", any file");
      std::vector<SOURCE> sources;
      SOURCES_OPENING opening;
      opening.regular_file_only = c.regular_file_only;
      const SOURCES_LOADED loaded = load_without_waiting(c.path, &sources, opening);
      EXPECT_EQ(loaded.result, c.result) << what;
      EXPECT_EQ(loaded.error, c.error) << what;
      EXPECT_EQ(loaded.problem, c.problem.empty() ? "" : c.path + c.problem) << what;
      EXPECT_EQ(sources.size(), c.sources) << what;
   }

   // Any file: a named pipe is read from its writer to the end.
   std::thread writer([&] {
      const int fd = open(scratch.file("pipe").c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) {
         const std::string line = "vline 7 0 1 2 3 4\n";
         EXPECT_EQ(write(fd, line.data(), line.size()), ssize_t(line.size()));
         close(fd);
      }
   });
   std::vector<SOURCE> piped;
   const SOURCES_LOADED loaded = load_without_waiting(scratch.file("pipe"), &piped, {});
   writer.join();
   EXPECT_EQ(loaded.result, SOURCES_LOADED::READ) << loaded.problem;
   EXPECT_TRUE(piped == SOURCES({{GS_VLINE, 7, 0, 1, 2, 3, 4}}));
}

// The file read, as fstat() saw it once opened: the editor's note of the file
// it edits, so that a change made meanwhile by others is seen.
TEST(SourcesFile, TheFileOpenedIsTold)
{
   Scratch scratch;
   scratch.write("scene.txt", "point 1 2 3 4 5 6\n");
   struct stat opened = {}, on_disk = {};
   ASSERT_EQ(stat(scratch.file("scene.txt").c_str(), &on_disk), 0);
   for (bool regular_file_only : {false, true}) {
      std::vector<SOURCE> sources;
      SOURCES_OPENING opening;
      opening.regular_file_only = regular_file_only;
      opening.opened = &opened;
      opened = {};
      ASSERT_EQ(load_sources_file(scratch.file("scene.txt"), &sources, {}, opening).result, SOURCES_LOADED::READ);
      EXPECT_EQ(opened.st_dev, on_disk.st_dev) << regular_file_only;
      EXPECT_EQ(opened.st_ino, on_disk.st_ino) << regular_file_only;
      EXPECT_EQ(opened.st_size, on_disk.st_size) << regular_file_only;
   }
}

} // namespace
