// velmora-render as a real program: its images against the engine's own
// pixels (read back from the files), a sources file with every kind, and bad
// input of every sort, each with its message and exit status, never touching
// an existing output file.

#include <gtest/gtest.h>

#include <allegro.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "examples.h"
#include "gradient.h"
#include "memory_bitmaps.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct ToolRun {
   int status = -1;
   std::string out, err;
};

std::string slurp(const fs::path &p)
{
   std::ifstream in(p, std::ios::binary);
   std::ostringstream s;
   s << in.rdbuf();
   return s.str();
}

// A scratch folder that goes away at the end of the test.
struct Scratch {
   fs::path dir;
   Scratch()
   {
      char pattern[] = "/tmp/velmora-render-test-XXXXXX";
      dir = mkdtemp(pattern);
   }
   ~Scratch() { fs::remove_all(dir); }
   fs::path operator/(const std::string &name) const { return dir / name; }
   void write(const std::string &name, const std::string &text) const
   {
      std::ofstream(dir / name, std::ios::binary) << text;
   }
};

// Runs velmora-render in the scratch folder with the given arguments and input.
ToolRun run_tool(const Scratch &scratch, const std::vector<std::string> &args, const std::string &input = "")
{
   scratch.write(".stdin", input);
   std::vector<std::string> argv_s = {VELMORA_RENDER};
   argv_s.insert(argv_s.end(), args.begin(), args.end());
   std::vector<char *> argv;
   for (std::string &a : argv_s)
      argv.push_back(a.data());
   argv.push_back(nullptr);

   const std::string in = scratch / ".stdin", out = scratch / ".stdout", err = scratch / ".stderr";
   posix_spawn_file_actions_t io;
   posix_spawn_file_actions_init(&io);
   posix_spawn_file_actions_addopen(&io, 0, in.c_str(), O_RDONLY, 0);
   posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   posix_spawn_file_actions_addchdir_np(&io, scratch.dir.c_str());
   pid_t pid;
   const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
   posix_spawn_file_actions_destroy(&io);
   ToolRun r;
   if (spawned != 0)
      return r;
   int st = 0;
   waitpid(pid, &st, 0);
   r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
   r.out = slurp(out);
   r.err = slurp(err);
   for (const char *f : {".stdin", ".stdout", ".stderr"})
      fs::remove(scratch / f);
   return r;
}

// A PNG file's pixels as a 32-bit bitmap, or null.
BitmapPtr read_png(const fs::path &path)
{
   png_image image;
   std::memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   if (!png_image_begin_read_from_file(&image, path.c_str()))
      return nullptr;
   image.format = PNG_FORMAT_RGB;
   std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
   if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
      return nullptr;
   BitmapPtr bmp = make_bitmap(int(image.width), int(image.height));
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
         const unsigned char *p = &rgb[(std::size_t(y) * bmp->w + x) * 3];
         putpixel(bmp.get(), x, y, makecol32(p[0], p[1], p[2]));
      }
   return bmp;
}

struct Source {
   int kind, x, y, r, g, b, radius;
};

// The engine's own picture of a list of sources, added in order.
BitmapPtr engine_picture(const std::vector<Source> &sources, int w, int h)
{
   ScopedList list;
   for (const Source &s : sources)
      add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   BitmapPtr bmp = make_bitmap(w, h);
   render_gradient(bmp.get(), &list);
   return bmp;
}

std::vector<Source> example_sources(int n)
{
   std::vector<Source> out;
   for (int i = 0; i < examples[n - 1].count; i++) {
      const EXAMPLE_SOURCE &e = examples[n - 1].sources[i];
      out.push_back({e.kind, e.x, e.y, e.r, e.g, e.b, e.radius});
   }
   return out;
}

// Example n rendered by the tool into the scratch folder and read back, or null.
BitmapPtr tool_example(const Scratch &scratch, int n)
{
   const std::string name = "example-" + std::to_string(n) + ".png";
   const ToolRun r = run_tool(scratch, {"--example", std::to_string(n), "-o", name});
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   return read_png(scratch / name);
}

TEST(RenderTool, ExamplesMatchTheEngine)
{
   Scratch scratch;
   for (int n = 1; n <= EXAMPLE_COUNT; n++) {
      BitmapPtr got = tool_example(scratch, n);
      ASSERT_TRUE(got) << "example " << n << " gave no PNG file";
      BitmapPtr expected = engine_picture(example_sources(n), 640, 480);
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << "example " << n;
   }
   const ToolRun r = run_tool(scratch, {"--example", "2", "--size", "123x45", "-o", "small.png"});
   ASSERT_EQ(r.status, 0) << r.err;
   BitmapPtr got = read_png(scratch / "small.png");
   ASSERT_TRUE(got);
   EXPECT_EQ(first_difference(got.get(), engine_picture(example_sources(2), 123, 45).get()), "");
}

const char *const EVERY_KIND =
   "# every kind, named and numbered\n"
   "\n"
   "Point  20 15  255 128 0   30   # a point\n"
   "hline\t0 40\t0 255 255 12\n"
   "   VLINE 70 0 40 40 200 25\n"
   "ambient 25 0 255 255 255 0\n"
   "1 90 5 10 200 10 40\n"
   "9 0 0 3 4 5 1    # an unknown kind reaches everywhere\n";

const std::vector<Source> EVERY_KIND_SOURCES = {
   {GS_POINT, 20, 15, 255, 128, 0, 30}, {GS_HLINE, 0, 40, 0, 255, 255, 12},
   {GS_VLINE, 70, 0, 40, 40, 200, 25},  {GS_AMBIENT, 25, 0, 255, 255, 255, 0},
   {GS_POINT, 90, 5, 10, 200, 10, 40},  {9, 0, 0, 3, 4, 5, 1},
};

TEST(RenderTool, SourcesFileWithEveryKindFromAFileAndFromStdin)
{
   Scratch scratch;
   scratch.write("scene.txt", EVERY_KIND);
   BitmapPtr expected = engine_picture(EVERY_KIND_SOURCES, 120, 60);
   for (const std::vector<std::string> &args :
        {std::vector<std::string>{"scene.txt", "--size", "120x60", "-o", "scene.png"},
         std::vector<std::string>{"-", "-o", "scene.png", "--size", "120x60"}}) {
      const ToolRun r = run_tool(scratch, args, EVERY_KIND);
      ASSERT_EQ(r.status, 0) << r.err;
      BitmapPtr got = read_png(scratch / "scene.png");
      ASSERT_TRUE(got);
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << args[0];
   }
}

TEST(RenderTool, BmpAndTgaByExtension)
{
   Scratch scratch;
   BitmapPtr expected = engine_picture(example_sources(4), 96, 64);
   for (const char *name : {"four.bmp", "four.TGA"}) {
      const ToolRun r = run_tool(scratch, {"--example", "4", "--size", "96x64", "-o", name});
      ASSERT_EQ(r.status, 0) << r.err;
      BitmapPtr loaded(load_bitmap((scratch / name).c_str(), nullptr));
      ASSERT_TRUE(loaded) << name;
      BitmapPtr got = make_bitmap(96, 64);
      blit(loaded.get(), got.get(), 0, 0, 0, 0, 96, 64);
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << name;
   }
}

TEST(RenderTool, HelpAndVersion)
{
   Scratch scratch;
   const ToolRun help = run_tool(scratch, {"--help"});
   EXPECT_EQ(help.status, 0);
   EXPECT_NE(help.out.find("usage: velmora-render --example N -o OUT"), std::string::npos);
   EXPECT_NE(help.out.find("KIND X Y R G B RADIUS"), std::string::npos);
   const ToolRun version = run_tool(scratch, {"--version"});
   EXPECT_EQ(version.status, 0);
   EXPECT_EQ(version.out, "velmora-render " VELMORA_GRADIENT_VERSION_STRING "\n");
}

// The README's pictures are the tool's own output for the five examples: made
// again here, they must match the committed files pixel for pixel.
TEST(RenderTool, GalleryPicturesAreUpToDate)
{
   Scratch scratch;
   for (int n = 1; n <= EXAMPLE_COUNT; n++) {
      const std::string name = "example-" + std::to_string(n) + ".png";
      BitmapPtr fresh = tool_example(scratch, n);
      BitmapPtr committed = read_png(fs::path(GALLERY_DIR) / name);
      ASSERT_TRUE(fresh);
      ASSERT_TRUE(committed) << GALLERY_DIR << "/" << name << " is missing";
      EXPECT_EQ(first_difference(committed.get(), fresh.get()), "")
         << name << " is stale: run bash scripts/gallery.sh";
   }
}

struct BadInput {
   const char *what;
   std::vector<std::string> args;
   const char *file; // contents of in.txt
   int status;
   const char *message; // the whole line on stderr
};

void PrintTo(const BadInput &b, std::ostream *os) { *os << b.what; }

class RenderToolBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RenderToolBadInput, OneLineAndTheOutputUntouched)
{
   const BadInput &b = GetParam();
   Scratch scratch;
   scratch.write("in.txt", b.file);
   scratch.write("out.png", "an earlier picture");
   fs::create_directory(scratch / "folder.png");
   const ToolRun r = run_tool(scratch, b.args);
   EXPECT_EQ(r.status, b.status);
   EXPECT_EQ(r.err, std::string("velmora-render: ") + b.message + "\n");
   EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
   // Nothing else is left behind: no temporary file, no partial image.
   std::vector<std::string> left;
   for (const auto &entry : fs::directory_iterator(scratch.dir))
      left.push_back(entry.path().filename());
   std::sort(left.begin(), left.end());
   EXPECT_EQ(left, (std::vector<std::string>{"folder.png", "in.txt", "out.png"}));
}

const char *const GOOD = "point 1 2 3 4 5 6\n";

INSTANTIATE_TEST_SUITE_P(
   Cases, RenderToolBadInput,
   ::testing::Values(
      BadInput{"tooFewFields", {"in.txt", "-o", "out.png"}, "point 1 2 3\n", 2,
               "in.txt:1: expected 7 fields (KIND X Y R G B RADIUS), found 4"},
      BadInput{"unknownKind", {"in.txt", "-o", "out.png"}, "# a comment\n\nspot 1 2 3 4 5 6\n", 2,
               "in.txt:3: unknown kind 'spot' (use ambient, point, hline, vline or a number)"},
      BadInput{"notANumber", {"in.txt", "-o", "out.png"}, "point 1 2x 3 4 5 6\n", 2,
               "in.txt:1: Y '2x' is not a whole number from -2147483648 to 2147483647"},
      BadInput{"beyondInt", {"in.txt", "-o", "out.png"}, "vline 3000000000 0 1 2 3 4\n", 2,
               "in.txt:1: X '3000000000' is not a whole number from -2147483648 to 2147483647"},
      BadInput{"componentOutOfRange", {"in.txt", "-o", "out.png"}, "point 1 2 3 256 5 6\n", 2,
               "in.txt:1: G 256 is out of range 0..255"},
      BadInput{"negativeComponent", {"in.txt", "-o", "out.png"}, "ambient 40 0 -1 0 0 0\n", 2,
               "in.txt:1: R -1 is out of range 0..255"},
      BadInput{"missingFile", {"nowhere.txt", "-o", "out.png"}, GOOD, 1,
               "nowhere.txt: cannot read: No such file or directory"},
      BadInput{"unknownExtension", {"in.txt", "-o", "out.gif"}, GOOD, 2,
               "out.gif: unknown image format '.gif' (use .png, .bmp or .tga) (see velmora-render --help)"},
      BadInput{"outputIsAFolder", {"in.txt", "-o", "folder.png"}, GOOD, 1,
               "folder.png: cannot write: Is a directory"},
      BadInput{"outputUnderAFile", {"in.txt", "-o", "in.txt/out.png"}, GOOD, 1,
               "in.txt/out.png: cannot write: Not a directory"},
      BadInput{"zeroSize", {"in.txt", "-o", "out.png", "--size", "0x10"}, GOOD, 2,
               "--size 0x10: width and height must be at least 1 (see velmora-render --help)"},
      BadInput{"negativeSize", {"in.txt", "-o", "out.png", "--size", "64x-3"}, GOOD, 2,
               "--size 64x-3: width and height must be at least 1 (see velmora-render --help)"},
      BadInput{"sizeTooLarge", {"in.txt", "-o", "out.png", "--size", "16384x16384"}, GOOD, 2,
               "--size 16384x16384 is too large (at most 16384 a side and 67108864 pixels) (see velmora-render --help)"},
      BadInput{"sizeNotWxH", {"in.txt", "-o", "out.png", "--size", "640*480"}, GOOD, 2,
               "--size '640*480' is not WIDTHxHEIGHT, such as 640x480 (see velmora-render --help)"},
      BadInput{"noSuchExample", {"--example", "6", "-o", "out.png"}, GOOD, 2,
               "--example '6' is not a number from 1 to 5 (see velmora-render --help)"},
      BadInput{"exampleAndFile", {"--example", "1", "in.txt", "-o", "out.png"}, GOOD, 2,
               "give either --example N or a sources file, not both (see velmora-render --help)"},
      BadInput{"noOutput", {"in.txt"}, GOOD, 2, "no output file: give -o OUT (see velmora-render --help)"},
      BadInput{"unknownOption", {"in.txt", "-o", "out.png", "--fast"}, GOOD, 2,
               "unknown option '--fast' (see velmora-render --help)"}),
   [](const ::testing::TestParamInfo<BadInput> &info) { return info.param.what; });

} // namespace
