// velmora-render's fine arithmetic as a real program: --depth 16, --dither
// and --light linear against the fine yardstick (the files read back with
// libpng, 16-bit ones whole), the same bytes on every thread count, today's
// bytes without the options, the mistakes in using them, and the gallery's
// ramp pictures up to date.

#include <gtest/gtest.h>

#include <allegro.h>
#include <png.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fine_reference.h"
#include "support/reference_render.h"
#include "support/memory_bitmaps.h"
#include "support/png_reader.h"
#include "support/tool_process.h"
#include <velmora/gradient.h>

namespace {

namespace fs = std::filesystem;

// The tool reads this text from scene.txt and fill_scene parses the same text for the yardstick,
// so both sides must understand each line. Together the lines name smooth, sharp, soft and light,
// while the first point names no curve. The last line gives its kind as a bare number instead of a
// word.
const char *const SCENE = "point  20 15  255 128 0   30\n"
                          "hline  0 40   0 255 255   12 smooth\n"
                          "vline  70 0   40 40 200   25 sharp\n"
                          "ambient 25 0  255 255 255 0\n"
                          "ambient 50 0  3 1 255     0\n"
                          "point  90 5   10 200 10   40 soft\n"
                          "point  60 30  128 0 77    80 light\n"
                          "point  30 50  90 90 0     44 smooth\n"
                          "9 0 0 3 4 5 1\n";

// The scene as a list, its curves named after the radius read by hand.
void fill_scene(const std::string &text, GRADIENT_LIST *list)
{
   // The position of a name here is the curve number handed to set_gradient_source_curve, so the
   // order matters: "sharp" is at index 2 and sets curve 2.
   const char *const CURVES[] = {"linear", "smooth", "sharp", "soft", "light"};
   std::istringstream lines(text);
   std::string kind, curve;
   for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      // s[0] takes the kind and s[1] to s[6] the six numbers in the order written, which is also
      // the argument order of add_gradient_source. For "point 20 15 255 128 0 30", s[1] is 20 and
      // s[6] is 30.
      std::vector<int> s(7);
      fields >> kind >> s[1] >> s[2] >> s[3] >> s[4] >> s[5] >> s[6];
      // A kind that is none of the four words is read as a number, so "9 0 0 3 4 5 1" gives s[0] =
      // 9. An unknown word would make std::stoi throw and fail the test.
      s[0] = kind == "point" ? GS_POINT : kind == "hline" ? GS_HLINE : kind == "vline" ? GS_VLINE
             : kind == "ambient" ? GS_AMBIENT : std::stoi(kind);
      add_gradient_source(list, s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
      // The read fails when nothing follows the sixth number, and the source then keeps the curve
      // it was added with. Setting the curve through list->first relies on the source just added
      // being at the head of the list, so this has to come before the next add.
      if (fields >> curve)
         for (int c = 0; c < 5; c++)
            if (curve == CURVES[c])
               set_gradient_source_curve(list->first, c);
   }
}

// What the tool must write for the scene: the yardstick's codes.
std::vector<int> yardstick_codes(const std::string &text, int w, int h, bool linear, REFERENCE_CODES codes)
{
   ScopedList list;
   fill_scene(text, &list.list);
   // Three codes a pixel, red, green, blue, left to right and top row first: the order of
   // PngCodes::codes, so that callers can compare the vectors whole. A 120x60 scene gives 21600
   // codes.
   std::vector<int> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const REFERENCE_PIXEL p = fine_reference_pixel(&list, x, y, linear, codes);
         out.insert(out.end(), {p.r, p.g, p.b});
      }
   return out;
}

// The yardstick's classic picture of the scene.
std::vector<int> yardstick_classic(const std::string &text, int w, int h)
{
   // The layout is that of yardstick_codes, but reference_pixel takes neither a light nor a kind
   // of code, so the result can only stand for runs without the fine options.
   ScopedList list;
   fill_scene(text, &list.list);
   std::vector<int> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const REFERENCE_RGB p = reference_pixel(&list, x, y);
         out.insert(out.end(), {p.r, p.g, p.b});
      }
   return out;
}

// The file a run writes, and that it went well and quietly.
std::string run_bytes(const Scratch &scratch, std::vector<std::string> args, const std::string &name = "out.png")
{
   // args is the function's own copy, so a caller can pass the same vector again without
   // collecting a second -o.
   args.insert(args.end(), {"-o", name});
   const ToolRun r = run_tool(scratch, args);
   // The checks are EXPECT because gtest's ASSERT macros can't be used in a function that returns
   // a value. After a failed run the callers still go on with whatever bytes were read.
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   const std::string bytes = slurp(scratch / name);
   // Removing the file keeps a later run that writes nothing from passing on this run's picture.
   fs::remove(scratch / name);
   return bytes;
}

// The scene, whose sources have each fall-off curve, in the classic
// arithmetic and every mode of the fine one.
TEST(RenderFine, EveryModeMatchesTheYardstick)
{
   struct Case {
      std::vector<std::string> options;
      bool linear;
      REFERENCE_CODES codes;
   };
   // The options are spelled both as two arguments and with an equals sign, and once with a
   // capital letter, so the cases also cover how the values are parsed. A depth or light left out
   // must act as 8 or srgb.
   const Case cases[] = {
      {{"--dither"}, false, REFERENCE_DITHER_8},
      {{"--dither", "--light", "linear"}, true, REFERENCE_DITHER_8},
      {{"--depth", "16"}, false, REFERENCE_CODE_16},
      {{"--depth=16", "--light=srgb"}, false, REFERENCE_CODE_16},
      {{"--light", "linear", "--depth", "16"}, true, REFERENCE_CODE_16},
      {{"--light", "linear"}, true, REFERENCE_NEAREST_8},
      {{"--light=Linear", "--depth=8"}, true, REFERENCE_NEAREST_8},
   };
   Scratch scratch;
   scratch.write("scene.txt", SCENE);
   PngCodes classic;
   // This run has no fine option at all, so it is held against the classic yardstick and not
   // against a case of the table.
   ASSERT_TRUE(read_png_codes(run_bytes(scratch, {"scene.txt", "--size", "120x60"}), &classic));
   EXPECT_TRUE(classic.codes == yardstick_classic(SCENE, 120, 60)) << "the classic arithmetic";
   for (const Case &c : cases) {
      std::vector<std::string> args = {"scene.txt", "--size", "120x60"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      PngCodes png;
      ASSERT_TRUE(read_png_codes(run_bytes(scratch, args), &png)) << c.options[0];
      // Only REFERENCE_CODE_16 calls for a 16-bit file; dithered and nearest codes both belong in
      // 8-bit ones.
      EXPECT_EQ(png.depth, c.codes == REFERENCE_CODE_16 ? 16 : 8);
      ASSERT_EQ(png.width, 120);
      ASSERT_EQ(png.height, 60);
      EXPECT_TRUE(png.codes == yardstick_codes(SCENE, 120, 60, c.linear, c.codes))
         << "options starting " << c.options[0] << (c.linear ? " (linear)" : "");
   }
}

// --light linear at 8 bits without --dither: the library's own codes for the
// fine arithmetic in linear light rounded to nearest (dither 0).
TEST(RenderFine, LinearLightAt8BitsIsTheLibrarysNearestCodes)
{
   const int w = 120, h = 60;
   Scratch scratch;
   scratch.write("scene.txt", SCENE);
   PngCodes png;
   ASSERT_TRUE(read_png_codes(run_bytes(scratch, {"scene.txt", "--size", "120x60", "--light", "linear"}), &png));
   EXPECT_EQ(png.depth, 8);

   ScopedList list;
   fill_scene(SCENE, &list.list);
   std::vector<std::uint32_t> pixels(std::size_t(w) * h);
   // The 16, 8 and 0 are the bit positions of red, green and blue, and the loop below unpacks by
   // the same ones: 0xFF8000 becomes 255, 128, 0. Rows are w pixels apart with no gap, so walking
   // the vector from end to end gives the order of png.codes.
   GRADIENT_CANVAS canvas = {pixels.data(), w, h, w, 0, 0, 16, 8, 0, 0};
   const GRADIENT_OPTIONS nearest_linear = {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR};
   ASSERT_EQ(render_gradient_canvas_options(&canvas, &list.list, &nearest_linear), 0);
   std::vector<int> library;
   for (std::uint32_t p : pixels)
      library.insert(library.end(), {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)});
   EXPECT_TRUE(png.codes == library);
}

// Dithered BMP and TGA files too: 8-bit codes are for every format.
TEST(RenderFine, DitheredBmpAndTga)
{
   Scratch scratch;
   scratch.write("scene.txt", SCENE);
   // One expected picture serves both formats, since the file type must not change the codes.
   const std::vector<int> expected = yardstick_codes(SCENE, 100, 50, false, REFERENCE_DITHER_8);
   for (const char *name : {"out.bmp", "out.tga"}) {
      const ToolRun r = run_tool(scratch, {"scene.txt", "--size=100x50", "--dither", "-o", name});
      ASSERT_EQ(r.status, 0) << r.err;
      // Allegro picks the loader by the file's extension. getr, getg and getb unpack by the
      // current colour depth, so an exact comparison needs one with 8 bits a channel.
      BitmapPtr loaded(load_bitmap((scratch / name).c_str(), nullptr));
      ASSERT_TRUE(loaded) << name;
      std::vector<int> got;
      for (int y = 0; y < 50; y++)
         for (int x = 0; x < 100; x++) {
            const int c = getpixel(loaded.get(), x, y);
            got.insert(got.end(), {getr(c), getg(c), getb(c)});
         }
      EXPECT_TRUE(got == expected) << name;
   }
}

// Bands on any number of threads give the same bytes; without the new
// options, or with their defaults, the bytes are the classic picture's.
TEST(RenderFine, SameBytesForEveryThreadCountAndTodaysWithout)
{
   Scratch scratch;
   // Bands of 16-bit channels are 1.5 times as large: 1000 x 777 makes four.
   const std::vector<std::string> job = {"--example", "2", "--size", "1000x777"};
   for (const std::vector<std::string> &fine : {std::vector<std::string>{"--depth", "16"},
                                                std::vector<std::string>{"--dither"},
                                                std::vector<std::string>{"--dither", "--light=linear"}}) {
      std::vector<std::string> args = job;
      args.insert(args.end(), fine.begin(), fine.end());
      // The thread count has to stay the last argument, because the loop below replaces it through
      // args.back().
      args.insert(args.end(), {"--threads", "1"});
      const std::string one = run_bytes(scratch, args);
      // Without this check, runs that all wrote nothing would compare equal and pass.
      ASSERT_FALSE(one.empty());
      for (const char *threads : {"2", "3", "7"}) {
         args.back() = threads;
         EXPECT_TRUE(run_bytes(scratch, args) == one) << fine.back() << " on " << threads << " threads";
      }
   }
   // job itself was never changed above, only copies of it, so this run has no fine option and no
   // thread count.
   const std::string classic = run_bytes(scratch, job);
   std::vector<std::string> defaults = job;
   defaults.insert(defaults.end(), {"--depth", "8", "--light", "srgb"});
   // Whole files are compared here, not just codes, so spelling out the defaults must not alter
   // the headers or the compression either.
   EXPECT_TRUE(run_bytes(scratch, defaults) == classic);
   PngCodes png;
   ASSERT_TRUE(read_png_codes(classic, &png));
   EXPECT_EQ(png.depth, 8);
}

// Each case adds one mistake to a job that is otherwise good, and expects status 2, a single line
// of message and a folder left as it was.
TEST(RenderFine, MistakesInTheOptions)
{
   struct Case {
      std::vector<std::string> args;
      std::string message;
   };
   const std::string see = " (see velmora-render --help)";
   // The format can come from the output name (out.bmp) or from --format, which wins over the name
   // out.png in the second case. In the last case, at 6 bytes a pixel, 715827882 pixels make
   // 4294967292 bytes, just below 2^32, and one pixel more makes 4294967298, just above it.
   const Case cases[] = {
      {{"--depth", "16", "-o", "out.bmp"}, "--depth 16 is for PNG files only, not bmp"},
      {{"--depth=16", "--format=tga", "-o", "out.png"}, "--depth 16 is for PNG files only, not tga"},
      {{"--depth", "12", "-o", "out.png"}, "--depth '12' is not 8 or 16"},
      {{"--depth", "16", "--dither", "-o", "out.png"}, "--dither is for 8-bit channels: 16-bit ones need none"},
      {{"--light", "LAB", "--dither", "-o", "out.png"}, "--light 'LAB' is not srgb or linear"},
      {{"--dither=yes", "-o", "out.png"}, "--dither takes no value"},
      {{"--dither", "--dither", "-o", "out.png"}, "--dither is given more than once"},
      {{"--depth", "16", "--size", "715827883x1", "-o", "out.png"},
       "a 16-bit PNG file is at most 715827882 pixels wide"},
   };
   for (const Case &c : cases) {
      // A new folder for each case keeps files left by one from being blamed on the next. Both
      // output names are filled beforehand because the cases differ in which one they aim at.
      Scratch scratch;
      scratch.write("out.png", "an earlier picture");
      scratch.write("out.bmp", "an earlier picture");
      std::vector<std::string> args = {"--example", "1"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ToolRun r = run_tool(scratch, args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + see + "\n");
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
      EXPECT_EQ(slurp(scratch / "out.bmp"), "an earlier picture");
      // The exact list of names also catches a temporary file left behind by a refused run.
      EXPECT_EQ(scratch.names(), (std::vector<std::string>{"out.bmp", "out.png"})) << c.message;
   }
   const ToolRun help = run_tool(Scratch(), {"--help"});
   for (const char *topic : {"--depth=BITS", "--dither", "--light=LIGHT"})
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
}

// The gallery's slow ramp (scripts/gallery.sh): made again here, the committed
// pictures must hold the same codes.
TEST(RenderFine, GalleryRampIsUpToDate)
{
   const fs::path docs = GALLERY_DIR;
   struct Picture {
      const char *name;
      std::vector<std::string> options;
   };
   const Picture pictures[] = {{"ramp-classic.png", {}},
                               {"ramp-dithered.png", {"--dither"}},
                               {"ramp-16-bit.png", {"--depth", "16"}},
                               {"ramp-linear-dithered.png", {"--dither", "--light", "linear"}}};
   Scratch scratch;
   for (const Picture &p : pictures) {
      // The samples folder is found as a neighbour of the gallery folder, so the two must keep the
      // same parent.
      std::vector<std::string> args = {(docs.parent_path() / "samples" / "ramp.txt").string(), "--size", "640x100"};
      args.insert(args.end(), p.options.begin(), p.options.end());
      PngCodes fresh, committed;
      ASSERT_TRUE(read_png_codes(run_bytes(scratch, args), &fresh)) << p.name;
      ASSERT_TRUE(read_png_codes(slurp(docs / p.name), &committed)) << docs / p.name << " is missing";
      // Codes are compared and not file bytes, so a committed picture that was merely compressed
      // differently still counts as up to date. The height needs no check: equal widths and
      // equally many codes imply it.
      EXPECT_TRUE(fresh.depth == committed.depth && fresh.width == committed.width &&
                  fresh.codes == committed.codes)
         << p.name << " is stale: run bash scripts/gallery.sh";
   }
}

// The gallery's fall-off curves (scripts/gallery.sh): the light of
// samples/glow.txt with each curve after its radius, made again here.
TEST(RenderFine, GalleryCurvesAreUpToDate)
{
   const fs::path docs = GALLERY_DIR;
   const std::string glow = slurp(docs.parent_path() / "samples" / "glow.txt");
   // The leading newline makes the match a line that starts with "point", not the word inside
   // another line. It also means that a point on the very first line would not be found.
   const std::string::size_type point = glow.find("\npoint ");
   ASSERT_NE(point, std::string::npos) << "glow.txt has a point";
   // The search starts one past point because point is itself the index of a newline. In "\npoint
   // 1 2 3 4 5 6\n" point is 0 and end is 18, the newline after the radius.
   const std::string::size_type end = glow.find('\n', point + 1);
   Scratch scratch;
   for (const char *curve : {"linear", "smooth", "sharp", "soft", "light"}) {
      // The curve goes in just before that newline, giving "point 1 2 3 4 5 6 smooth", and the
      // rest of the file follows unchanged. Only the first point gets it, and its line must end in
      // a newline, as substr would throw on npos. Each round starts again from glow, so names
      // don't pile up.
      scratch.write("glow.txt", glow.substr(0, end) + " " + curve + glow.substr(end));
      const std::string name = std::string("curve-") + curve + ".png";
      PngCodes fresh, committed;
      ASSERT_TRUE(read_png_codes(run_bytes(scratch, {"glow.txt"}), &fresh)) << name;
      ASSERT_TRUE(read_png_codes(slurp(docs / name), &committed)) << docs / name << " is missing";
      EXPECT_TRUE(fresh.width == committed.width && fresh.codes == committed.codes)
         << name << " is stale: run bash scripts/gallery.sh";
   }
}

} // namespace
