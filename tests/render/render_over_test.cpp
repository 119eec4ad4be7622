// velmora-render --over, --blend and --alpha as a real program: the light
// laid over pictures of every kind (written with libpng here) in every
// blend and output mode, and as a transparent layer, against the yardstick
// of light over pictures (support/reference_over.h), the output read back
// with libpng; the identities (adding over black and multiplying over white
// give the plain render's bytes); the same bytes on every thread count over
// a picture of several bands; broken pictures and mistakes refused with
// nothing written; a picture replaced by its own lit copy; and a 20000x8000
// picture streamed in bounded memory.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/expected_examples.h"
#include "support/memory_bitmaps.h"
#include "support/png_reader.h"
#include "support/png_writer.h"
#include "support/reference_over.h"
#include "support/tool_process.h"
#include <velmora/gradient.h>

namespace {

namespace fs = std::filesystem;

// A scene with every kind of source and a curve, as a sources file and as
// the list the yardstick takes.
const struct {
   int kind, x, y, r, g, b, radius, curve;
   const char *line;
} SCENE[] = {
   {GS_POINT, 20, 9, 255, 128, 0, 30, GRADIENT_CURVE_LINEAR, "point 20 9 255 128 0 30"},
   {GS_HLINE, 0, 14, 0, 200, 255, 12, GRADIENT_CURVE_SMOOTH, "hline 0 14 0 200 255 12 smooth"},
   {GS_VLINE, 25, 0, 90, 40, 200, 25, GRADIENT_CURVE_SHARP, "vline 25 0 90 40 200 25 sharp"},
   {GS_AMBIENT, 30, 0, 255, 255, 255, 0, GRADIENT_CURVE_LINEAR, "ambient 30 0 255 255 255 0"},
   {GS_POINT, 300, 1500, 250, 60, 180, 900, GRADIENT_CURVE_SOFT, "point 300 1500 250 60 180 900 soft"},
};

std::string scene_text()
{
   std::string text;
   for (const auto &s : SCENE)
      text += std::string(s.line) + "\n";
   return text;
}

// The list of the file: each line added in turn, so the last is applied first.
void fill_scene(GRADIENT_LIST *list)
{
   for (const auto &s : SCENE) {
      add_gradient_source(list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
      set_gradient_source_curve(list->first, s.curve);
   }
}

struct Mode {
   const char *name;
   std::vector<std::string> options;
   REFERENCE_LIGHT light;
   int depth;
   bool dither;
};

const Mode MODES[] = {
   {"8 bits", {}, REFERENCE_CLASSIC, 8, false},
   {"--depth 16", {"--depth", "16"}, REFERENCE_FINE, 16, false},
   {"--dither", {"--dither"}, REFERENCE_FINE, 8, true},
   {"--dither --light linear", {"--dither", "--light", "linear"}, REFERENCE_FINE_LINEAR, 8, true},
   {"--depth 16 --light linear", {"--depth", "16", "--light", "linear"}, REFERENCE_FINE_LINEAR, 16, false},
};

const struct {
   const char *name;
   int blend;
} BLENDS[] = {{"add", GRADIENT_BLEND_ADD}, {"MULTIPLY", GRADIENT_BLEND_MULTIPLY}, {"Screen", GRADIENT_BLEND_SCREEN}};

PngKind with_trns(PngKind kind)
{
   kind.transparent_colour = kind.color_type != PNG_COLOR_TYPE_PALETTE;
   kind.palette_alpha = kind.color_type == PNG_COLOR_TYPE_PALETTE;
   return kind;
}

const PngKind PICTURES[] = {
   {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
   {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
   {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
   {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
   {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
   {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
   {"RGB 16", PNG_COLOR_TYPE_RGB, 16},
   {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
   with_trns({"RGB 8 with tRNS", PNG_COLOR_TYPE_RGB, 8}),
   with_trns({"palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4}),
   {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
};

// The codes the tool must write over the picture: the yardstick's, pixel by
// pixel, with the picture's alpha where it has one.
PngCodes yardstick_over(const PngKind &kind, int w, int h, const Mode &m, int blend, int left = 0, int top = 0)
{
   ScopedList list;
   fill_scene(&list.list);
   const ExpandedPng picture = expanded_test_png(kind, w, h);
   const int c = picture.channels;
   PngCodes out;
   out.width = w;
   out.height = h;
   out.depth = m.depth;
   out.channels = c % 2 == 0 ? 4 : 3;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const unsigned *pixel = &picture.values[std::size_t(y * w + x) * std::size_t(c)];
         for (int ch = 0; ch < 3; ch++)
            out.codes.push_back(reference_over_code(pixel[c <= 2 ? 0 : ch], picture.depth,
                                                    reference_light(&list.list, left + x, top + y, ch, m.light),
                                                    blend, m.light, m.depth, m.dither, left + x, top + y));
         if (out.channels == 4)
            out.codes.push_back(reference_alpha(pixel[c - 1], picture.depth, m.depth));
      }
   return out;
}

// Runs the tool in the scratch folder; the file it wrote, read back, and
// that it went well and quietly.
PngCodes run_codes(const Scratch &scratch, std::vector<std::string> args, const std::string &what)
{
   args.insert(args.end(), {"-o", "out.png"});
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 0) << what << ": " << r.err;
   EXPECT_EQ(r.err, "") << what;
   PngCodes codes;
   EXPECT_TRUE(read_png_codes(slurp(scratch / "out.png"), &codes)) << what;
   fs::remove(scratch / "out.png");
   return codes;
}

bool same_codes(const PngCodes &a, const PngCodes &b)
{
   return a.width == b.width && a.height == b.height && a.depth == b.depth && a.channels == b.channels &&
          a.codes == b.codes;
}

TEST(RenderOver, EveryBlendPictureAndModeMatchesTheYardstick)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   const int W = 31, H = 17;
   for (const PngKind &kind : PICTURES) {
      ASSERT_TRUE(write_test_png(scratch.file("picture.png"), kind, W, H)) << kind.name;
      for (const Mode &m : MODES) {
         if (m.light == REFERENCE_FINE_LINEAR && kind.bit_depth == 16)
            continue; // refused: see the mistakes
         for (const auto &blend : BLENDS) {
            std::vector<std::string> args = {"scene.txt", "--over", "picture.png", "--blend", blend.name};
            args.insert(args.end(), m.options.begin(), m.options.end());
            const std::string what = std::string(kind.name) + ", " + m.name + ", " + blend.name;
            EXPECT_TRUE(same_codes(run_codes(scratch, args, what), yardstick_over(kind, W, H, m, blend.blend)))
               << what;
         }
      }
   }
}

TEST(RenderOver, AlphaWritesTheLightAsALayer)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   ScopedList list;
   fill_scene(&list.list);
   for (const Mode &m : MODES) {
      if (m.dither)
         continue; // refused: see the mistakes
      std::vector<std::string> args = {"scene.txt", "--size", "40x30", "--alpha"};
      args.insert(args.end(), m.options.begin(), m.options.end());
      PngCodes expected;
      expected.width = 40;
      expected.height = 30;
      expected.depth = m.depth;
      expected.channels = 4;
      for (int y = 0; y < 30; y++)
         for (int x = 0; x < 40; x++) {
            int codes[4];
            reference_layer(&list.list, x, y, m.light, m.depth, codes);
            expected.codes.insert(expected.codes.end(), codes, codes + 4);
         }
      EXPECT_TRUE(same_codes(run_codes(scratch, args, m.name), expected)) << m.name;
   }
}

// --left and --top place the picture (or the layer) on the plane: its
// top-left corner is plane position (left, top), in every mode.
TEST(RenderOver, LeftAndTopPlaceThePictureOnThePlane)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   ScopedList list;
   fill_scene(&list.list);
   const PngKind rgba = {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8};
   const int W = 23, H = 19, LEFT = -7, TOP = 5;
   ASSERT_TRUE(write_test_png(scratch.file("picture.png"), rgba, W, H));
   for (const Mode &m : MODES) {
      std::vector<std::string> args = {"scene.txt", "--over", "picture.png", "--blend", "screen",
                                       "--left", std::to_string(LEFT), "--top", std::to_string(TOP)};
      args.insert(args.end(), m.options.begin(), m.options.end());
      EXPECT_TRUE(same_codes(run_codes(scratch, args, m.name),
                             yardstick_over(rgba, W, H, m, GRADIENT_BLEND_SCREEN, LEFT, TOP)))
         << m.name;
      if (m.dither)
         continue;
      std::vector<std::string> layer = {"scene.txt", "--size", "23x19", "--alpha",
                                        "--left", std::to_string(LEFT), "--top", std::to_string(TOP)};
      layer.insert(layer.end(), m.options.begin(), m.options.end());
      PngCodes expected;
      expected.width = W;
      expected.height = H;
      expected.depth = m.depth;
      expected.channels = 4;
      for (int y = 0; y < H; y++)
         for (int x = 0; x < W; x++) {
            int codes[4];
            reference_layer(&list.list, LEFT + x, TOP + y, m.light, m.depth, codes);
            expected.codes.insert(expected.codes.end(), codes, codes + 4);
         }
      EXPECT_TRUE(same_codes(run_codes(scratch, layer, std::string(m.name) + ", layer"), expected)) << m.name;
   }
}

// Adding over black and multiplying over white give the light's own codes:
// the very bytes of the render without a picture, in every mode.
TEST(RenderOver, AddOverBlackAndMultiplyOverWhiteAreThePlainRender)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   const PngKind grey = {"grey 8", PNG_COLOR_TYPE_GRAY, 8}, rgb16 = {"RGB 16", PNG_COLOR_TYPE_RGB, 16};
   const auto flat = [](unsigned value) {
      return [value](int, std::vector<unsigned> *samples) { std::fill(samples->begin(), samples->end(), value); };
   };
   ASSERT_TRUE(write_test_png(scratch.file("black.png"), grey, 200, 150, flat(0)));
   ASSERT_TRUE(write_test_png(scratch.file("white.png"), grey, 200, 150, flat(255)));
   ASSERT_TRUE(write_test_png(scratch.file("white16.png"), rgb16, 200, 150, flat(65535)));
   for (const Mode &m : MODES) {
      std::vector<std::string> plain = {"scene.txt", "--size", "200x150", "-o", "plain.png"};
      plain.insert(plain.end(), m.options.begin(), m.options.end());
      ASSERT_EQ(run_tool(scratch, plain).status, 0) << m.name;
      const std::string expected = slurp(scratch / "plain.png");
      for (const char *over : {"black.png", "white.png", "white16.png"}) {
         if (m.light == REFERENCE_FINE_LINEAR && std::string(over) == "white16.png")
            continue;
         std::vector<std::string> args = {"scene.txt", "--over", over, "-o", "lit.png", "--blend",
                                          over == std::string("black.png") ? "add" : "multiply"};
         args.insert(args.end(), m.options.begin(), m.options.end());
         const ToolRun r = run_tool(scratch, args);
         ASSERT_EQ(r.status, 0) << r.err;
         EXPECT_TRUE(slurp(scratch / "lit.png") == expected) << m.name << " over " << over;
      }
   }
}

// 400x2000 pictures are four bands, each compressed with rows of the band
// above: the rows carried from band to band are read once and blended again.
// The same bytes on any number of threads, and the yardstick's codes.
TEST(RenderOver, SeveralBandsGiveTheYardsticksCodesAndTheSameBytesOnEveryThreadCount)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   const int W = 400, H = 2000;
   const struct {
      PngKind kind;
      Mode mode;
      int blend;
   } cases[] = {
      {{"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8}, MODES[2], GRADIENT_BLEND_MULTIPLY},
      {{"RGB 16", PNG_COLOR_TYPE_RGB, 16}, MODES[1], GRADIENT_BLEND_SCREEN},
   };
   for (const auto &c : cases) {
      ASSERT_TRUE(write_test_png(scratch.file("picture.png"), c.kind, W, H)) << c.kind.name;
      std::vector<std::string> args = {"scene.txt", "--over", "picture.png", "--blend",
                                       c.blend == GRADIENT_BLEND_MULTIPLY ? "multiply" : "screen", "-o", "out.png"};
      args.insert(args.end(), c.mode.options.begin(), c.mode.options.end());
      args.insert(args.end(), {"--threads", "1"});
      ASSERT_EQ(run_tool(scratch, args).status, 0);
      const std::string one = slurp(scratch / "out.png");
      PngCodes codes;
      ASSERT_TRUE(read_png_codes(one, &codes));
      EXPECT_TRUE(same_codes(codes, yardstick_over(c.kind, W, H, c.mode, c.blend))) << c.kind.name;
      for (const char *threads : {"2", "3", "7"}) {
         args.back() = threads;
         ASSERT_EQ(run_tool(scratch, args).status, 0);
         EXPECT_TRUE(slurp(scratch / "out.png") == one) << c.kind.name << " on " << threads << " threads";
      }
   }
}

// The chunks' places in a PNG file's bytes: where the first of a type starts.
std::size_t chunk_at(const std::string &png, const std::string &type)
{
   for (std::size_t at = 8; at + 12 <= png.size();) {
      const auto byte = [&](std::size_t i) { return std::size_t(std::uint8_t(png[at + i])); };
      if (png.compare(at + 4, 4, type) == 0)
         return at;
      at += 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
   }
   return std::string::npos;
}

// A picture that cannot be read ends the job with status 1, naming it; the
// old output keeps its bytes and nothing else is left, whether the picture
// fails as it is opened or halfway through its rows.
TEST(RenderOver, BrokenPicturesWriteNothing)
{
   Scratch source;
   const PngKind rgb = {"RGB 8", PNG_COLOR_TYPE_RGB, 8};
   ASSERT_TRUE(write_test_png(source.file("good.png"), rgb, 600, 500, nullptr, 0));
   PngKind interlaced = rgb;
   interlaced.interlaced = true;
   ASSERT_TRUE(write_test_png(source.file("interlaced.png"), interlaced, 60, 50));
   const std::string good = slurp(source / "good.png");
   const std::size_t idat = chunk_at(good, "IDAT"), iend = chunk_at(good, "IEND");
   ASSERT_NE(iend, std::string::npos);
   std::string bad_crc = good;
   bad_crc[iend - 1] ^= 0x40; // the last IDAT chunk's CRC: found after every row is read
   const std::string cut = "cannot read the picture: the file ends too soon: it is cut short";
   const struct {
      const char *what;
      std::string bytes; // "": no file
      std::string message;
   } cases[] = {
      {"missing", "", "cannot open: No such file or directory"},
      {"not a PNG file", "point 1 1 255 0 0 5\n", "not a PNG file"},
      {"cut in its rows", good.substr(0, idat + good.size() / 2), cut},
      {"cut before its end", good.substr(0, iend), cut},
      {"a bad checksum", bad_crc, "cannot read the picture: IDAT: CRC error"},
      {"interlaced", slurp(source / "interlaced.png"),
       "interlaced pictures are not read; save it without interlacing"},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      scratch.write("out.png", "an earlier picture");
      if (!c.bytes.empty())
         scratch.write("picture.png", c.bytes);
      const ToolRun r =
         run_tool(scratch, {"--example", "1", "--over", "picture.png", "--threads", "2", "-o", "out.png"});
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_EQ(r.err, "velmora-render: picture.png: " + c.message + "\n") << c.what;
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture") << c.what;
      const std::vector<std::string> left =
         c.bytes.empty() ? std::vector<std::string>{"out.png"} : std::vector<std::string>{"out.png", "picture.png"};
      EXPECT_EQ(scratch.names(), left) << c.what;
   }
}

TEST(RenderOver, MistakesInTheOptions)
{
   Scratch scratch;
   ASSERT_TRUE(write_test_png(scratch.file("pic.png"), {"RGB 8", PNG_COLOR_TYPE_RGB, 8}, 8, 8));
   ASSERT_TRUE(write_test_png(scratch.file("pic16.png"), {"RGB 16", PNG_COLOR_TYPE_RGB, 16}, 8, 8));
   scratch.write("out.png", "an earlier picture");
   const std::string see = " (see velmora-render --help)";
   const struct {
      std::vector<std::string> args;
      std::string message;
   } cases[] = {
      {{"--over", "pic.png", "--size", "10x10"}, "--over takes the picture's size: --size does not go with it" + see},
      {{"--over", "pic.png", "--scale", "2"}, "--over takes the picture's size: --scale does not go with it" + see},
      {{"--over", "pic.png", "--fit", "100x100"}, "--over takes the picture's size: --fit does not go with it" + see},
      {{"--over", "pic.png", "--alpha"}, "--alpha writes the light alone: it does not go with --over" + see},
      {{"--blend", "multiply"}, "--blend needs --over PICTURE" + see},
      {{"--over", "pic.png", "--blend", "burn"}, "--blend 'burn' is not add, multiply or screen" + see},
      {{"--over", "pic.png", "--format", "bmp"}, "--over writes PNG files only, not bmp" + see},
      {{"--alpha", "--format", "tga"}, "--alpha writes PNG files only, not tga" + see},
      {{"--alpha", "--dither"}, "--alpha writes the light's own levels: --dither does not go with it" + see},
      {{"--over", "pic16.png", "--depth", "16", "--light", "linear"},
       "--light linear lays light over 8-bit pictures only: pic16.png has 16 bits a channel" + see},
   };
   for (const auto &c : cases) {
      std::vector<std::string> args = {"--example", "1", "-o", "out.png"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ToolRun r = run_tool(scratch, args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + "\n");
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
      EXPECT_EQ(scratch.names(), (std::vector<std::string>{"out.png", "pic.png", "pic16.png"})) << c.message;
   }
   const ToolRun help = run_tool(Scratch(), {"--help"});
   for (const char *topic : {"--over=PICTURE", "--blend=BLEND", "--alpha"})
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
}

// The picture may be the output itself: it is read to its end before the
// new file, made beside it, replaces it.
TEST(RenderOver, APictureReplacedByItsOwnLitCopy)
{
   Scratch scratch;
   scratch.write("scene.txt", scene_text());
   const PngKind rgba = {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8};
   ASSERT_TRUE(write_test_png(scratch.file("photo.png"), rgba, 300, 900));
   const ToolRun r = run_tool(scratch, {"scene.txt", "--over", "photo.png", "--blend", "screen", "-o", "photo.png"});
   ASSERT_EQ(r.status, 0) << r.err;
   PngCodes codes;
   ASSERT_TRUE(read_png_codes(slurp(scratch / "photo.png"), &codes));
   EXPECT_TRUE(same_codes(codes, yardstick_over(rgba, 300, 900, MODES[0], GRADIENT_BLEND_SCREEN)));
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"photo.png", "scene.txt"}));
}

// 160 million pixels over a picture as large, streamed: the tool holds a
// few bands of the picture and of the result, within 128 MB, on two
// threads; rows at the bands' edges and elsewhere hold the yardstick's codes.
TEST(RenderOver, LargePictureStreamedInBoundedMemory)
{
   Scratch scratch;
   const int W = 20000, H = 8000;
   const PngKind grey = {"grey 8", PNG_COLOR_TYPE_GRAY, 8};
   ASSERT_TRUE(write_test_png(
      scratch.file("large.png"), grey, W, H,
      [](int y, std::vector<unsigned> *samples) {
         for (std::size_t x = 0; x < samples->size(); x++)
            (*samples)[x] = unsigned(x / 64 + std::size_t(y) / 32) % 256;
      },
      1));
   ToolSetup setup;
   setup.args = {"--example", "1", "--over", "large.png", "--blend", "multiply", "--threads", "2",
                 "--compression", "1", "-o", "lit.png"};
   long peak_kb = 0;
   setup.while_running = [&peak_kb](pid_t pid) { peak_kb = peak_memory_kb(pid); };
   const ToolRun r = run_tool(scratch, setup);
   ASSERT_EQ(r.status, 0) << r.err;
   std::printf("peak memory of a 20000x8000 PNG over a picture: %ld KB\n", peak_kb);
   EXPECT_GT(peak_kb, 0);
#ifndef VELMORA_SANITIZE
   EXPECT_LT(peak_kb, 128 * 1000);
#endif
   fs::remove(scratch / "large.png");

   ScopedList list;
   for (const velmora::SOURCE &s : expected_example(1))
      add_gradient_source(&list.list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   PngRows file(scratch / "lit.png");
   ASSERT_EQ(file.width, png_uint_32(W));
   ASSERT_EQ(file.height, png_uint_32(H));
   const std::vector<int> checked = {0, 1, 12, 13, 14, 25, 26, 27, 1000, 4321, 7998, 7999};
   std::vector<std::uint32_t> row;
   std::size_t next = 0;
   for (int y = 0; y < H && next < checked.size(); y++) {
      ASSERT_TRUE(file.read(&row)) << "row " << y;
      if (y != checked[next])
         continue;
      next++;
      for (int x = 0; x < W; x += 7) {
         const unsigned under = unsigned(x / 64 + y / 32) % 256;
         std::uint32_t want = 0;
         for (int ch = 0; ch < 3; ch++)
            want = want << 8 | std::uint32_t(reference_over_code(under, 8, reference_light(&list.list, x, y, ch,
                                                                                           REFERENCE_CLASSIC),
                                                                 GRADIENT_BLEND_MULTIPLY, REFERENCE_CLASSIC, 8,
                                                                 false, x, y));
         ASSERT_EQ(row[std::size_t(x)], want) << "pixel (" << x << ", " << y << ")";
      }
   }
}

// What the tool says a picture needs, from its refusal in a budget of 1M
// on one thread ("... needs 75.3 MiB even on one thread ..."), in MiB.
double needed_mib(const Scratch &scratch, std::vector<std::string> args)
{
   args.insert(args.end(), {"--threads", "1", "--memory", "1M", "-o", "out.png"});
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 1) << r.err;
   const std::string::size_type at = r.err.find(" needs "), end = r.err.find(" MiB even on one thread");
   if (at == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << r.err;
      return 0;
   }
   return std::stod(r.err.substr(at + 7, end - at - 7));
}

// The budget counts the picture's rows held beside the result's: over a
// 500000x3 RGBA 16-bit picture, a band a row and two rows above each, two
// bands of three rows held and two rows carried, 8 bytes a pixel:
// 8 x 500000 x 8 bytes (30.5 MiB) more than the light alone as an RGBA
// 16-bit layer of that size needs. Given what it says it needs, the tool
// renders and its peak stays within it.
TEST(RenderOver, TheBudgetCountsThePicturesRows)
{
   Scratch scratch;
   const PngKind rgba16 = {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16};
   ASSERT_TRUE(write_test_png(scratch.file("wide.png"), rgba16, 500000, 3));
   const double over = needed_mib(scratch, {"--example", "1", "--over", "wide.png", "--depth", "16"});
   const double layer = needed_mib(scratch, {"--example", "1", "--alpha", "--size", "500000x3", "--depth", "16"});
   EXPECT_GE(over - layer, 30.5 - 0.1) << over << " MiB over the picture, " << layer << " MiB as a layer";

   ToolSetup setup;
   const std::string budget = std::to_string(int(over) + 1) + "M";
   setup.args = {"--example", "1", "--over", "wide.png", "--depth", "16", "--threads", "1", "--memory", budget,
                 "-o", "out.png"};
   long peak_kb = 0;
   setup.while_running = [&peak_kb](pid_t pid) { peak_kb = peak_memory_kb(pid); };
   const ToolRun r = run_tool(scratch, setup);
   ASSERT_EQ(r.status, 0) << r.err;
   std::printf("peak memory over a 500000x3 RGBA 16-bit picture: %ld KB, in a budget of %s\n", peak_kb,
               budget.c_str());
   EXPECT_GT(peak_kb, 0);
#ifndef VELMORA_SANITIZE
   EXPECT_LE(peak_kb, (int(over) + 1) * 1024);
#endif
}

// The README's row of light over a picture (made by scripts/gallery.sh):
// the floor and the lamps from the samples, and the lamps over the floor in
// each blend, the very codes of the committed pictures.
TEST(RenderOver, GalleryIsUpToDate)
{
   const fs::path docs = GALLERY_DIR;
   Scratch scratch;
   for (const char *sample : {"floor.txt", "lamps.txt"})
      scratch.write(sample, slurp(docs.parent_path() / "samples" / sample));
   const auto committed = [&](const std::string &name) {
      PngCodes codes;
      EXPECT_TRUE(read_png_codes(slurp(docs / name), &codes)) << docs / name << " is missing";
      return codes;
   };
   const std::string stale = " is stale: run bash scripts/gallery.sh";
   EXPECT_TRUE(same_codes(run_codes(scratch, {"lamps.txt"}, "the lamps"), committed("over-lamps.png")))
      << "over-lamps.png" << stale;
   ASSERT_EQ(run_tool(scratch, {"floor.txt", "-o", "floor.png"}).status, 0);
   PngCodes floor;
   ASSERT_TRUE(read_png_codes(slurp(scratch / "floor.png"), &floor));
   EXPECT_TRUE(same_codes(floor, committed("over-floor.png"))) << "over-floor.png" << stale;
   for (const char *blend : {"multiply", "screen", "add"}) {
      const std::string name = std::string("over-") + blend + ".png";
      EXPECT_TRUE(same_codes(run_codes(scratch, {"lamps.txt", "--over", "floor.png", "--blend", blend}, name),
                             committed(name)))
         << name << stale;
   }
}

} // namespace
