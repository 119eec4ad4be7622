// Sources files saved and loaded: the writer against the reader through
// files. Every example, a commented file and a file with every kind, loaded
// and saved unchanged, give the same sources (every field; the same pixels
// follow) and the same text when saved again.

#include <gtest/gtest.h>

#include <string>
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
                               "point -40 -30 255 0 0 0\n";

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
   EXPECT_EQ(slurp(path), "# velmora gradient: one source a line, KIND X Y R G B RADIUS;\n"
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

} // namespace
