// velmora-render as a real program: its images (read back from the files)
// against the yardstick renderer's pixels for the tests' own copy of the
// examples, a sources file with every kind, and bad input and bad command
// lines of every sort, each with its message and exit status, never touching
// an existing output file.

#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <velmora/gradient.h>
#include "support/expected_examples.h"
#include "support/memory_bitmaps.h"
#include "support/png_reader.h"
#include "support/reference_render.h"
#include "support/sources_mistakes.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

// A picture read back as a 32-bit bitmap, or null if it could not be read.
BitmapPtr bitmap_of(const Frame &frame)
{
   // A width of 0 is how a frame that could not be read shows itself. The null goes on to the
   // caller, whose ASSERT_TRUE then stops the test before first_difference would be handed a null
   // bitmap.
   if (frame.w == 0)
      return nullptr;
   BitmapPtr bmp = make_bitmap(frame.w, frame.h);
   for (int y = 0; y < frame.h; y++)
      for (int x = 0; x < frame.w; x++) {
         // A frame's pixel is packed as 0xRRGGBB: 0xFF8000 comes apart as 255, 128 and 0. The
         // masks drop whatever stands above the low 24 bits.
         const std::uint32_t p = frame.at(x, y);
         // makecol32 puts the channels in the order Allegro's own 32-bit colours use, so the
         // packed value must be taken apart and rebuilt and not stored as it is.
         putpixel(bmp.get(), x, y, makecol32(p >> 16 & 255, p >> 8 & 255, p & 255));
      }
   return bmp;
}

BitmapPtr read_png(const fs::path &path)
{
   // Reads from a file; read_png_bytes does the same for bytes already in memory. Both give the
   // null of bitmap_of on failure, so their callers check for it in the same way.
   return bitmap_of(read_png_frame(path));
}

BitmapPtr read_png_bytes(const std::string &bytes)
{
   return bitmap_of(read_png_frame_bytes(bytes));
}

// A PNG, BMP or TGA file as a 32-bit bitmap, or null if it could not be read.
BitmapPtr read_picture(const fs::path &path)
{
   // This comparison minds the case, so only a lower-case .png takes the libpng path. Other names
   // go to Allegro's load_bitmap, which picks its loader by the extension.
   if (path.extension() == ".png")
      return read_png(path);
   BitmapPtr loaded(load_bitmap(path.c_str(), nullptr));
   if (!loaded)
      return nullptr;
   // The loaded picture may have another colour depth than 32 bits. blit converts between depths
   // as it copies, so the result can be compared pixel by pixel with the yardstick's bitmap.
   BitmapPtr picture = make_bitmap(loaded->w, loaded->h);
   blit(loaded.get(), picture.get(), 0, 0, 0, 0, loaded->w, loaded->h);
   return picture;
}

using Source = velmora::SOURCE;

// The yardstick's picture of a list of sources, added in order.
BitmapPtr expected_picture(const std::vector<Source> &sources, int w, int h)
{
   ScopedList list;
   // Only the kind, position, colour and radius are passed on and no curve is set, so this picture
   // can stand only for scenes whose lines name no curve.
   for (const Source &s : sources)
      add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   BitmapPtr bmp = make_bitmap(w, h);
   reference_render(bmp.get(), &list);
   return bmp;
}

// Example n rendered by the tool into the scratch folder and read back, or null.
BitmapPtr tool_example(const Scratch &scratch, int n)
{
   // The name is relative because the tool works in the scratch folder. That is also why the same
   // name is looked up under scratch when the file is read back.
   const std::string name = "example-" + std::to_string(n) + ".png";
   const ToolRun r = run_tool(scratch, {"--example", std::to_string(n), "-o", name});
   // EXPECT and not ASSERT: the fatal macros return without a value, which a function that returns
   // a BitmapPtr cannot do. A failed run is recorded here, and the caller's own check for null
   // stops the test.
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   return read_png(scratch / name);
}

// The five examples are compared at 640x480, the size the tool takes when it is given none. The
// last run shows that --size only changes the canvas: the sources of example 2 keep their
// positions and radii on 123x45 pixels.
TEST(RenderTool, ExamplesMatchTheYardstick)
{
   Scratch scratch;
   for (int n = 1; n <= 5; n++) {
      BitmapPtr got = tool_example(scratch, n);
      ASSERT_TRUE(got) << "example " << n << " gave no PNG file";
      BitmapPtr expected = expected_picture(expected_example(n), 640, 480);
      // first_difference gives an empty string when the pictures agree. Comparing its text with ""
      // makes a failure print the difference itself instead of a bare false.
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << "example " << n;
   }
   const ToolRun r = run_tool(scratch, {"--example", "2", "--size", "123x45", "-o", "small.png"});
   ASSERT_EQ(r.status, 0) << r.err;
   BitmapPtr got = read_png(scratch / "small.png");
   ASSERT_TRUE(got);
   // The expected picture is a temporary. It lives until the end of the full expression, so the
   // raw pointer from get() stays valid throughout the comparison; keeping that pointer in a
   // variable for later would leave it dangling.
   EXPECT_EQ(first_difference(got.get(), expected_picture(expected_example(2), 123, 45).get()), "");
}

// The text mixes what the parser must take: names in any case, tabs and runs of spaces, leading
// blanks, empty lines, comments on their own and after a source, and kinds given as numbers.
// EVERY_KIND_SOURCES must be changed together with it.
const char *const EVERY_KIND =
   "# every kind, named and numbered\n"
   "\n"
   "Point  20 15  255 128 0   30   # a point\n"
   "hline\t0 40\t0 255 255 12\n"
   "   VLINE 70 0 40 40 200 25\n"
   "ambient 25 0 255 255 255 0\n"
   "1 90 5 10 200 10 40\n"
   "9 0 0 3 4 5 1    # an unknown kind reaches everywhere\n";

// What EVERY_KIND must parse to, in the same order. The line that starts with 1 is a point by its
// number, and kind 9 is kept as the bare number, so the tool and the yardstick have to agree on
// what an unknown kind draws.
const std::vector<Source> EVERY_KIND_SOURCES = {
   {GS_POINT, 20, 15, 255, 128, 0, 30}, {GS_HLINE, 0, 40, 0, 255, 255, 12},
   {GS_VLINE, 70, 0, 40, 40, 200, 25},  {GS_AMBIENT, 25, 0, 255, 255, 255, 0},
   {GS_POINT, 90, 5, 10, 200, 10, 40},  {9, 0, 0, 3, 4, 5, 1},
};

// One expected picture serves both ways in. The second run finds the first one's scene.png in
// place, so it also covers replacing an earlier output.
TEST(RenderTool, SourcesFileWithEveryKindFromAFileAndFromStdin)
{
   Scratch scratch;
   scratch.write("scene.txt", EVERY_KIND);
   BitmapPtr expected = expected_picture(EVERY_KIND_SOURCES, 120, 60);
   // The inner vectors are spelled out with their type because a range-for cannot deduce an
   // element type from nested braces. The two runs also differ in where the options stand, after
   // -o or before it.
   for (const std::vector<std::string> &args :
        {std::vector<std::string>{"scene.txt", "--size", "120x60", "-o", "scene.png"},
         std::vector<std::string>{"-", "-o", "scene.png", "--size", "120x60"}}) {
      // The text goes to standard input in both runs, but only the run with "-" has to read it;
      // the other one names scene.txt.
      const ToolRun r = run_tool(scratch, args, EVERY_KIND);
      ASSERT_EQ(r.status, 0) << r.err;
      BitmapPtr got = read_png(scratch / "scene.png");
      ASSERT_TRUE(got);
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << args[0];
   }
}

// The upper-case TGA shows that the tool ignores case when it chooses a format from the extension.
// No --format is given, so the name alone decides.
TEST(RenderTool, BmpAndTgaByExtension)
{
   Scratch scratch;
   BitmapPtr expected = expected_picture(expected_example(4), 96, 64);
   for (const char *name : {"four.bmp", "four.TGA"}) {
      const ToolRun r = run_tool(scratch, {"--example", "4", "--size", "96x64", "-o", name});
      ASSERT_EQ(r.status, 0) << r.err;
      BitmapPtr loaded(load_bitmap((scratch / name).c_str(), nullptr));
      ASSERT_TRUE(loaded) << name;
      BitmapPtr got = make_bitmap(96, 64);
      // As in read_picture, the copy brings the loaded file to the 32-bit depth of the expected
      // picture.
      blit(loaded.get(), got.get(), 0, 0, 0, 0, 96, 64);
      EXPECT_EQ(first_difference(got.get(), expected.get()), "") << name;
   }
}

TEST(RenderTool, HelpVersionAndUsage)
{
   Scratch scratch;
   const ToolRun help = run_tool(scratch, {"--help"});
   EXPECT_EQ(help.status, 0);
   // rfind with position 0 can match only at the very start, so this is a test for a prefix. A
   // plain find would also accept the usage line further down.
   EXPECT_EQ(help.out.rfind("usage: velmora-render [OPTION]... --example N -o OUT\n", 0), 0u);
   // These need only appear somewhere in the help, so its text may be reordered and reworded
   // around them, but each of these strings has to survive an edit exactly.
   for (const char *topic : {"KIND X Y R G B RADIUS", "--scale=K", "--threads=N", "--format=FORMAT",
                             "--compression=L", "--quiet", "Coordinates are absolute pixels",
                             "Allegro's encoders need the whole picture in memory"})
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
   const ToolRun version = run_tool(scratch, {"--version"});
   EXPECT_EQ(version.status, 0);
   // The version macro is joined to its neighbours as adjacent string literals, so it must stay a
   // quoted string in the header; a number would not compile here.
   EXPECT_EQ(version.out, "velmora-render " VELMORA_GRADIENT_VERSION_STRING "\n");
   // No arguments at all: the usage lines on stderr, and status 2.
   const ToolRun bare = run_tool(scratch, std::vector<std::string>{});
   EXPECT_EQ(bare.status, 2);
   // A bare call is a mistake, unlike --help: the usage text goes to the error stream, so a pipe
   // reading standard output receives nothing.
   EXPECT_EQ(bare.out, "");
   EXPECT_EQ(bare.err.rfind("usage: velmora-render", 0), 0u) << bare.err;
}

// The PNG file of a run, and that the run went well and quietly.
std::string png_bytes(const Scratch &scratch, std::vector<std::string> args)
{
   // args was taken by value, so adding the output name here leaves the caller's list as it was.
   // Callers must not give -o themselves, since the tool refuses an output given twice.
   args.insert(args.end(), {"-o", "out.png"});
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   const std::string bytes = slurp(scratch / "out.png");
   // The file is removed so that the next call cannot read it again. Without this, a later run
   // that wrote nothing would return the earlier bytes and pass as identical.
   fs::remove(scratch / "out.png");
   return bytes;
}

TEST(RenderTool, SameBytesForEveryThreadCountAndFromStandardOutput)
{
   Scratch scratch;
   // 1000 pixels a row make bands of 262 rows: 777 rows end in a short band.
   const std::vector<std::string> job = {"--example", "2", "--size", "1000x777"};
   // Puts the shared job in front of a run's own options. The list comes in by value and is
   // returned, so job itself stays unchanged from one run to the next.
   auto with = [&job](std::vector<std::string> more) {
      more.insert(more.begin(), job.begin(), job.end());
      return more;
   };
   // The single-threaded file is the standard the others are held to. Its 777 rows split into 262
   // + 262 + 253, three bands, so the run on 7 threads has more threads than bands.
   const std::string one = png_bytes(scratch, with({"--threads", "1"}));
   // Two empty files would compare as equal, so the comparisons below mean something only once
   // this one is known to hold bytes.
   ASSERT_FALSE(one.empty());
   for (const char *threads : {"2", "3", "7"})
      EXPECT_TRUE(png_bytes(scratch, with({"--threads", threads})) == one) << threads << " threads";
   // Checking the pixels of one file is enough: the other thread counts are held to the very same
   // bytes.
   BitmapPtr got = read_png_bytes(one);
   ASSERT_TRUE(got);
   EXPECT_EQ(first_difference(got.get(), expected_picture(expected_example(2), 1000, 777).get()), "");

   // Here the file's bytes arrive as the tool's standard output, so anything else printed there
   // would break the comparison. The capital PNG also shows that --format ignores case.
   const ToolRun piped = run_tool(scratch, with({"-o", "-", "--format=PNG", "--threads=2"}));
   EXPECT_EQ(piped.status, 0) << piped.err;
   EXPECT_TRUE(piped.out == one) << "standard output differs from the file";
   // Without --format, standard output gets PNG.
   const ToolRun png_by_default = run_tool(scratch, with({"-o", "-", "--threads=2"}));
   EXPECT_EQ(png_by_default.status, 0) << png_by_default.err;
   EXPECT_TRUE(png_by_default.out == one) << "-o - without --format";
   // A smaller or larger compression level changes the bytes, not the pixels.
   for (const char *level : {"0", "9"}) {
      // The comparison is of decoded pixels, since the compressed bytes may differ between levels.
      // got has already been matched with the yardstick, so agreeing with it is enough.
      BitmapPtr at_level = read_png_bytes(png_bytes(scratch, with({"--compression=" + std::string(level)})));
      ASSERT_TRUE(at_level) << level;
      EXPECT_EQ(first_difference(at_level.get(), got.get()), "") << "level " << level;
   }
}

TEST(RenderTool, ScaleMultipliesPositionsRadiiAndTheDefaultSize)
{
   Scratch scratch;
   // The expected scene is built by scaling the sources themselves, not by enlarging a finished
   // picture. With the whole factor 3 the products are exact, so rounding plays no part in this
   // half of the test.
   std::vector<Source> scaled = expected_example(1);
   for (Source &s : scaled)
      if (s.kind != GS_AMBIENT) {
         s.x *= 3;
         s.y *= 3;
         s.radius *= 3;
      }
   BitmapPtr got = read_png_bytes(png_bytes(scratch, {"--example", "1", "--scale", "3"}));
   ASSERT_TRUE(got);
   // 640 x 3 and 480 x 3: with no --size, the scale applies to the default size as well as to the
   // sources.
   ASSERT_EQ(got->w, 1920);
   ASSERT_EQ(got->h, 1440);
   EXPECT_EQ(first_difference(got.get(), expected_picture(scaled, 1920, 1440).get()), "");

   // Rounded half away from zero, in double: 0.5 * 3 = 1.5 -> 2, -5 * 0.5 = -2.5 -> -3;
   // a horizontal line's X and an ambient source's fields are left alone.
   scratch.write("in.txt", "point 3 -5 10 20 30 7\nhline 3 9 1 2 3 5\nambient 40 3 9 9 9 3\n");
   BitmapPtr half = read_png_bytes(png_bytes(scratch, {"in.txt", "--scale=0.5"}));
   ASSERT_TRUE(half);
   ASSERT_EQ(half->w, 320);
   // The point's 3, -5 and radius 7 become 1.5, -2.5 and 3.5, so 2, -3 and 4. The line's Y 9 and
   // radius 5 become 4.5 and 2.5, so 5 and 3, while its X stays 3. Rounding half to even would
   // give -2, 4 and 2 for three of these, and cutting off the fraction would also differ.
   const std::vector<Source> expected = {{GS_POINT, 2, -3, 10, 20, 30, 4},
                                         {GS_HLINE, 3, 5, 1, 2, 3, 3},
                                         {GS_AMBIENT, 40, 3, 9, 9, 9, 3}};
   EXPECT_EQ(first_difference(half.get(), expected_picture(expected, 320, 240).get()), "");
}

// A sources file's size line is the default size (times the scale); --size wins.
TEST(RenderTool, TheSizeLineIsTheDefaultSize)
{
   Scratch scratch;
   scratch.write("sized.txt", "size 96 40\npoint 90 30 255 128 0 50\n");
   const std::vector<Source> sources = {{GS_POINT, 90, 30, 255, 128, 0, 50}};
   // With --size the drawn sources stay as written, since it changes the canvas alone. With
   // --scale 0.5 everything is halved: 90, 30 and radius 50 become 45, 15 and 25, and 96x40
   // becomes 48x20.
   const struct {
      std::vector<std::string> args;
      std::vector<Source> drawn;
      int width, height;
   } cases[] = {
      {{"sized.txt"}, sources, 96, 40},
      {{"sized.txt", "--size", "50x20"}, sources, 50, 20},
      {{"--size=50x20", "-"}, sources, 50, 20},
      {{"sized.txt", "--scale", "0.5"}, {{GS_POINT, 45, 15, 255, 128, 0, 25}}, 48, 20},
      {{"-"}, sources, 96, 40},
   };
   for (const auto &c : cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", "out.png"});
      // Standard input carries the same text as sized.txt, so the cases with "-" must give the
      // same pictures as those that name the file.
      const ToolRun r = run_tool(scratch, args, "size 96 40\npoint 90 30 255 128 0 50\n");
      ASSERT_EQ(r.status, 0) << r.err;
      BitmapPtr got = read_png(scratch / "out.png");
      ASSERT_TRUE(got);
      // args[1] exists in each case because -o and its name were added above; for a case with a
      // single argument it reads "-o".
      EXPECT_EQ(first_difference(got.get(), expected_picture(c.drawn, c.width, c.height).get()), "") << args[1];
   }
}

// --scale multiplies the size the file was made for, its size line's, however
// far that is from 640x480: down to 100x100, and up to a BMP of 60x30.
TEST(RenderTool, ScaleMultipliesTheSizeLine)
{
   Scratch scratch;
   // The first scene gives 100000 x 0.001 = 100 a side, where 640x480 would shrink to 0.64x0.48,
   // less than a pixel. The second gives 2x1 times 30 = 60x30, where 640 x 30 = 19200 would pass
   // the 16384 a side allowed for a BMP. Taking the wrong base would therefore make both runs
   // fail.
   const struct {
      std::string text;
      const char *scale, *output;
      std::vector<Source> drawn;
      int width, height;
   } cases[] = {
      {"size 100000 100000\npoint 50000 20000 255 128 0 30000\n", "0.001", "out.png",
       {{GS_POINT, 50, 20, 255, 128, 0, 30}}, 100, 100},
      {"size 2 1\npoint 1 0 40 80 200 1\n", "30", "out.bmp", {{GS_POINT, 30, 0, 40, 80, 200, 30}}, 60, 30},
   };
   for (const auto &c : cases) {
      scratch.write("in.txt", c.text);
      const ToolRun r = run_tool(scratch, {"in.txt", "--scale", c.scale, "-o", c.output});
      ASSERT_EQ(r.status, 0) << c.scale << ": " << r.err;
      // The two cases write different formats, so the reader is chosen by the output's extension.
      BitmapPtr got = read_picture(scratch / c.output);
      ASSERT_TRUE(got) << c.output;
      ASSERT_EQ(got->w, c.width) << c.scale;
      ASSERT_EQ(got->h, c.height) << c.scale;
      EXPECT_EQ(first_difference(got.get(), expected_picture(c.drawn, c.width, c.height).get()), "") << c.scale;
   }
}

// Text a user may well have: a byte-order mark, CR LF line ends, signs,
// tabs, and a file with no sources at all (black, with a warning).
TEST(RenderTool, FriendlyTextAndAnEmptyFile)
{
   Scratch scratch;
   // The first three bytes are the UTF-8 byte-order mark, and the comment line holds letters
   // beyond ASCII. The last line has no line end, and must still count as a source. A hex escape
   // runs on over any hex digit that follows, so take care when changing the letter after one.
   scratch.write("in.txt", "\xEF\xBB\xBFpoint\t+20 15 255 128 0 30\r\n# \xC3\xA9t\xC3\xA9\r\nhline 0 -0 0 255 255 12");
   BitmapPtr got = read_png_bytes(png_bytes(scratch, {"in.txt", "--size", "64x48"}));
   ASSERT_TRUE(got);
   EXPECT_EQ(first_difference(got.get(), expected_picture({{GS_POINT, 20, 15, 255, 128, 0, 30},
                                                         {GS_HLINE, 0, 0, 0, 255, 255, 12}},
                                                        64, 48).get()),
             "");

   scratch.write("empty.txt", "# nothing here\n\n");
   // run_tool is called directly because png_bytes insists on a silent run, and here a warning is
   // expected along with status 0.
   const ToolRun r = run_tool(scratch, {"empty.txt", "-o", "black.png", "--size=8x8"});
   EXPECT_EQ(r.status, 0);
   EXPECT_EQ(r.err, "velmora-render: warning: empty.txt has no sources: the picture is black\n");
   BitmapPtr black = read_png(scratch / "black.png");
   ASSERT_TRUE(black);
   EXPECT_EQ(pixel_rgb(black.get(), 7, 7), (Rgb{0, 0, 0}));
   // -q silences the warning and leaves the status alone: a file without sources is not an error
   // either way.
   const ToolRun quiet = run_tool(scratch, {"-q", "empty.txt", "-o", "black.png", "--size=8x8"});
   EXPECT_EQ(quiet.status, 0);
   EXPECT_EQ(quiet.err, "");
}

// The README's pictures are the tool's own output for the five examples: made
// again here, they must match the committed files pixel for pixel.
TEST(RenderTool, GalleryPicturesAreUpToDate)
{
   Scratch scratch;
   for (int n = 1; n <= 5; n++) {
      const std::string name = "example-" + std::to_string(n) + ".png";
      BitmapPtr fresh = tool_example(scratch, n);
      BitmapPtr committed = read_png(fs::path(GALLERY_DIR) / name);
      ASSERT_TRUE(fresh);
      ASSERT_TRUE(committed) << GALLERY_DIR << "/" << name << " is missing";
      // Pixels are compared and not file bytes, so a committed picture stays up to date when only
      // its compression differs.
      EXPECT_EQ(first_difference(committed.get(), fresh.get()), "")
         << name << " is stale: run bash scripts/gallery.sh";
   }
}

// One bad run and what it must answer. The status tells two sorts of failure apart: 2 for a
// mistake in the command line or in the text of the sources, 1 for a file that cannot be read or
// written.
struct BadInput {
   // This also becomes the last part of the test's name, so it must be unique within its suite and
   // made of letters, digits and underscores only, as GoogleTest requires.
   const char *what;
   std::vector<std::string> args;
   std::string file; // contents of in.txt
   int status;
   // Given without the "velmora-render: " in front and the line end behind, which the test adds
   // itself.
   std::string message; // the whole line on stderr
};

// GoogleTest finds this through the namespace of BadInput, so it has to stay beside the type.
// Without it, a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const BadInput &b, std::ostream *os) { *os << b.what; }

class RenderToolBadInput : public ::testing::TestWithParam<BadInput> {};

// Each case starts from a fresh folder with the same three entries and must leave exactly those,
// whatever output it names. A stray out.bmp or a half-written temporary file therefore fails the
// test just as a changed out.png does.
TEST_P(RenderToolBadInput, OneLineAndTheOutputUntouched)
{
   const BadInput &b = GetParam();
   Scratch scratch;
   scratch.write("in.txt", b.file);
   scratch.write("out.png", "an earlier picture");
   // A folder with a picture's extension passes the choice of format, so the run gets as far as
   // the output and fails there. Another case gives the same folder as the sources file.
   fs::create_directory(scratch / "folder.png");
   const ToolRun r = run_tool(scratch, b.args);
   EXPECT_EQ(r.status, b.status);
   // The whole of the error stream is compared, so a second message or a missing line end fails
   // too.
   EXPECT_EQ(r.err, "velmora-render: " + b.message + "\n");
   EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
   // Nothing else is left behind: no temporary file, no partial image.
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"folder.png", "in.txt", "out.png"}));
}

// A valid one-source file, so that the refusal in a case using it comes from the options, the size
// line or the paths and not from this line.
const char *const GOOD = "point 1 2 3 4 5 6\n";
// Ends the messages about the command line itself. Those that point at a line of the sources file,
// or report a file that cannot be opened, go without it.
const std::string SEE_HELP = " (see velmora-render --help)";

class RenderToolSourcesMistake : public ::testing::TestWithParam<SourcesMistake> {};

// The mistakes velmora-edit's tests run too: the same line, status 2.
TEST_P(RenderToolSourcesMistake, OneLineAndTheOutputUntouched)
{
   const SourcesMistake &m = GetParam();
   Scratch scratch;
   scratch.write("in.txt", m.text);
   scratch.write("out.png", "an earlier picture");
   const ToolRun r = run_tool(scratch, {"in.txt", "-o", "out.png"});
   EXPECT_EQ(r.status, 2);
   // The expected message continues straight after the colon that follows the file name, so the
   // scratch file must keep the name in.txt used here.
   EXPECT_EQ(r.err, "velmora-render: in.txt:" + m.message + "\n");
   EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"in.txt", "out.png"}));
}

INSTANTIATE_TEST_SUITE_P(Sources, RenderToolSourcesMistake, ::testing::ValuesIn(SOURCES_MISTAKES),
                         [](const ::testing::TestParamInfo<SourcesMistake> &info) { return info.param.what; });

// Errors here name the line of the size line, wherever it stands: 3 after a comment and a source,
// 2 after a blank line. The numbers sit at the limits: 16385 is one past the 16384 a side,
// 715827883 one past the widest 16-bit PNG, and 4 x 0.1 = 0.4 is less than a pixel.
INSTANTIATE_TEST_SUITE_P(
   Sources, RenderToolBadInput,
   ::testing::Values(
      BadInput{"sizeLineTooLargeForBmp", {"in.txt", "-o", "out.bmp"}, "size 16385 1\n" + std::string(GOOD), 2,
               "in.txt:1: a 16385x1 picture is too large for bmp (at most 16384 a side and 67108864 pixels, as its "
               "encoder needs the whole picture in memory; PNG has no such cap)"},
      BadInput{"sizeLineScaledBelowAPixel", {"in.txt", "-o", "out.png", "--scale=0.1"}, "size 4 4\n" + std::string(GOOD), 2,
               "in.txt:1: its size line times --scale is smaller than a pixel"},
      // --scale against the size line, not 640x480 (which it would make
      // 12800000x9600000 and 2560000000000x1920000000000).
      BadInput{"sizeLineScaledTooLargeForBmp", {"in.txt", "-o", "out.bmp", "--scale", "20000"},
               "# made for one pixel\n" + std::string(GOOD) + "size 1 1\n", 2,
               "in.txt:3: a 20000x20000 picture is too large for bmp (at most 16384 a side and 67108864 pixels, as "
               "its encoder needs the whole picture in memory; PNG has no such cap)"},
      BadInput{"sizeLineScaledBeyondPng", {"in.txt", "-o", "out.png", "--scale", "4000000000"},
               "size 1 1\n" + std::string(GOOD), 2,
               "in.txt:1: its size line times --scale makes the picture 4000000000x4000000000, beyond 2147483647 a side"},
      // The same width as --size 715827883x1 gives, and the same status.
      BadInput{"sizeLineTooWideFor16Bits", {"in.txt", "-o", "out.png", "--depth", "16"},
               "\nsize 715827883 1\n" + std::string(GOOD), 2,
               "in.txt:2: a 16-bit PNG file is at most 715827882 pixels wide"},
      BadInput{"sourcesIsAFolder", {"folder.png", "-o", "out.png"}, GOOD, 1,
               "folder.png: cannot read: Is a directory"},
      BadInput{"missingFile", {"nowhere.txt", "-o", "out.png"}, GOOD, 1,
               "nowhere.txt: cannot read: No such file or directory"}),
   [](const ::testing::TestParamInfo<BadInput> &info) { return info.param.what; });

INSTANTIATE_TEST_SUITE_P(
   CommandLine, RenderToolBadInput,
   ::testing::Values(
      BadInput{"unknownExtension", {"in.txt", "-o", "out.gif"}, GOOD, 2,
               "'out.gif': unknown image format '.gif' (use .png, .bmp or .tga, or --format)" + SEE_HELP},
      BadInput{"noExtension", {"in.txt", "-o", "picture"}, GOOD, 2,
               "'picture': unknown image format (no extension) (use .png, .bmp or .tga, or --format)" + SEE_HELP},
      BadInput{"unknownFormat", {"in.txt", "-o", "-", "--format", "gif"}, GOOD, 2,
               "--format 'gif' is not png, bmp or tga" + SEE_HELP},
      BadInput{"outputIsAFolder", {"in.txt", "-o", "folder.png"}, GOOD, 1,
               "folder.png: cannot write: Is a directory"},
      BadInput{"outputUnderAFile", {"in.txt", "-o", "in.txt/out.png"}, GOOD, 1,
               "in.txt/out.png: cannot write: Not a directory"},
      BadInput{"outputIsADevice", {"in.txt", "-o", "/dev/null", "--format=png"}, GOOD, 1,
               "/dev/null: cannot write: not a regular file; only regular files are replaced"},
      BadInput{"zeroSize", {"in.txt", "-o", "out.png", "--size", "0x10"}, GOOD, 2,
               "--size 0x10: width and height must be at least 1" + SEE_HELP},
      BadInput{"negativeSize", {"in.txt", "-o", "out.png", "--size=64x-3"}, GOOD, 2,
               "--size '64x-3' is not WIDTHxHEIGHT, such as 640x480 (each at most 2147483647)" + SEE_HELP},
      BadInput{"beyondPng", {"in.txt", "-o", "out.png", "--size", "2147483648x1"}, GOOD, 2,
               "--size '2147483648x1' is not WIDTHxHEIGHT, such as 640x480 (each at most 2147483647)" + SEE_HELP},
      BadInput{"bmpTooLarge", {"in.txt", "-o", "out.bmp", "--size", "16385x10"}, GOOD, 2,
               "a 16385x10 picture is too large for bmp (at most 16384 a side and 67108864 pixels, as its "
               "encoder needs the whole picture in memory; PNG has no such cap)" + SEE_HELP},
      BadInput{"tgaTooManyPixels", {"in.txt", "-o", "out.png", "--format=tga", "--size", "16384x4097"}, GOOD, 2,
               "a 16384x4097 picture is too large for tga (at most 16384 a side and 67108864 pixels, as its "
               "encoder needs the whole picture in memory; PNG has no such cap)" + SEE_HELP},
      BadInput{"sizeNotWxH", {"in.txt", "-o", "out.png", "--size", "640*480"}, GOOD, 2,
               "--size '640*480' is not WIDTHxHEIGHT, such as 640x480 (each at most 2147483647)" + SEE_HELP},
      BadInput{"noSuchExample", {"--example", "6", "-o", "out.png"}, GOOD, 2,
               "--example '6' is not a number from 1 to 5" + SEE_HELP},
      BadInput{"exampleAndFile", {"--example", "1", "in.txt", "-o", "out.png"}, GOOD, 2,
               "give either --example N or a sources file, not both" + SEE_HELP},
      BadInput{"noOutput", {"in.txt"}, GOOD, 2, "no output file: give -o OUT" + SEE_HELP},
      BadInput{"unknownOption", {"in.txt", "-o", "out.png", "--fast"}, GOOD, 2,
               "unknown option '--fast'" + SEE_HELP},
      BadInput{"optionTwice", {"in.txt", "-o", "out.png", "--size=8x8", "--size", "9x9"}, GOOD, 2,
               "--size is given more than once" + SEE_HELP},
      BadInput{"outputTwice", {"in.txt", "-oout.png", "--output=out.png"}, GOOD, 2,
               "--output is given more than once" + SEE_HELP},
      BadInput{"flagWithValue", {"in.txt", "-o", "out.png", "--quiet=yes"}, GOOD, 2,
               "--quiet takes no value" + SEE_HELP},
      BadInput{"missingValue", {"in.txt", "-o", "out.png", "--threads"}, GOOD, 2,
               "--threads needs a value" + SEE_HELP},
      BadInput{"zeroThreads", {"in.txt", "-o", "out.png", "--threads=0"}, GOOD, 2,
               "--threads '0' is not a number from 1 to 1024" + SEE_HELP},
      BadInput{"compressionBeyond9", {"in.txt", "-o", "out.png", "--compression", "10"}, GOOD, 2,
               "--compression '10' is not a level from 0 to 9" + SEE_HELP},
      BadInput{"compressionForBmp", {"in.txt", "-o", "out.bmp", "--compression", "1"}, GOOD, 2,
               "--compression is for PNG files only" + SEE_HELP},
      BadInput{"scaleZero", {"in.txt", "-o", "out.png", "--scale", "0"}, GOOD, 2,
               "--scale '0' is not a positive number" + SEE_HELP},
      BadInput{"scaleNotANumber", {"in.txt", "-o", "out.png", "--scale=nan"}, GOOD, 2,
               "--scale 'nan' is not a positive number" + SEE_HELP},
      BadInput{"scaleBeyondInt", {"in.txt", "-o", "out.png", "--size=8x8", "--scale=1e9"},
               "point 1 2 3 4 5 0\n# the next one is too large\nvline 0 0 1 1 1 3\n", 2,
               "in.txt:3: RADIUS 3 scaled by 1e+09 is beyond the range of an int (--scale)"},
      BadInput{"scaleBeyondIntInAnExample", {"--example", "2", "-o", "out.png", "--size=8x8", "--scale=1e7"}, GOOD, 2,
               "--scale: example 2, source 1: RADIUS 500 scaled by 1e+07 is beyond the range of an int"},
      BadInput{"scaleTooLarge", {"in.txt", "-o", "out.png", "--scale", "1e17"}, GOOD, 2,
               "--scale '1e17' makes the picture 64000000000000000000x48000000000000000000, beyond 2147483647 a "
               "side" + SEE_HELP},
      BadInput{"scaleTooSmall", {"in.txt", "-o", "out.png", "--scale", "0.0001"}, GOOD, 2,
               "--scale '0.0001' makes the picture smaller than a pixel" + SEE_HELP},
      // Scales at the ends of a double: below DBL_MIN a number all the same,
      // below the least one and beyond the largest none, and 640 times a
      // scale near the largest beyond a double.
      BadInput{"scaleBelowTheLeastNormalDouble", {"in.txt", "-o", "out.png", "--scale", "1e-308"}, GOOD, 2,
               "--scale '1e-308' makes the picture smaller than a pixel" + SEE_HELP},
      BadInput{"scaleBelowTheLeastDouble", {"in.txt", "-o", "out.png", "--scale", "1e-400"}, GOOD, 2,
               "--scale '1e-400' is below the least positive number (about 4.9e-324)" + SEE_HELP},
      BadInput{"scaleBeyondTheLargestDouble", {"in.txt", "-o", "out.png", "--scale", "1e400"}, GOOD, 2,
               "--scale '1e400' is beyond the largest number (about 1.8e+308)" + SEE_HELP},
      BadInput{"scaleNearTheLargestDouble", {"--example", "1", "-o", "out.png", "--scale", "1e308"}, GOOD, 2,
               "--scale '1e308' makes the picture 6.4e+310x4.8e+310, beyond 2147483647 a side" + SEE_HELP},
      BadInput{"scaleFarBeyondPng", {"in.txt", "-o", "out.png", "--scale", "1e300"}, GOOD, 2,
               "--scale '1e300' makes the picture 6.4e+302x4.8e+302, beyond 2147483647 a side" + SEE_HELP},
      // The bytes of one format under another's name.
      BadInput{"formatAgainstTheName", {"in.txt", "-o", "out.png", "--format", "tga"}, GOOD, 2,
               "'out.png' ends in .png, but --format says tga" + SEE_HELP},
      BadInput{"formatAgainstTheNameInCapitals", {"in.txt", "-o", "OUT.BMP", "--format=png"}, GOOD, 2,
               "'OUT.BMP' ends in .bmp, but --format says png" + SEE_HELP},
      BadInput{"emptySize", {"in.txt", "-o", "out.png", "--size="}, GOOD, 2, "--size needs a value" + SEE_HELP},
      BadInput{"emptySizeApart", {"in.txt", "-o", "out.png", "--size", ""}, GOOD, 2, "--size needs a value" + SEE_HELP},
      BadInput{"emptyScale", {"in.txt", "-o", "out.png", "--scale="}, GOOD, 2, "--scale needs a value" + SEE_HELP},
      BadInput{"emptyFormat", {"in.txt", "-o", "out.png", "--format="}, GOOD, 2, "--format needs a value" + SEE_HELP},
      BadInput{"emptyOutput", {"in.txt", "--output="}, GOOD, 2, "--output needs a value" + SEE_HELP},
      BadInput{"emptyShortOutput", {"in.txt", "-o", ""}, GOOD, 2, "-o needs a value" + SEE_HELP},
      BadInput{"memoryNotASize", {"in.txt", "-o", "out.png", "--memory", "12Q"}, GOOD, 2,
               "--memory '12Q' is not a size such as 512M or 2G" + SEE_HELP},
      BadInput{"memoryZero", {"in.txt", "-o", "out.png", "--memory=0"}, GOOD, 2,
               "--memory '0' is not a size such as 512M or 2G" + SEE_HELP},
      // After --, a name that starts with a dash is a file.
      BadInput{"dashedFileAfterDoubleDash", {"-o", "out.png", "--", "--in.txt"}, GOOD, 1,
               "--in.txt: cannot read: No such file or directory"}),
   [](const ::testing::TestParamInfo<BadInput> &info) { return info.param.what; });

} // namespace
