// velmora-render and the design a picture was made for: --scale by the
// decimal as written, exactly; --fit, the design scaled to fit a box by the
// same rule and centred; --left and --top, a region of the plane.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sources/source.h"
#include "support/frame.h"
#include "support/memory_bitmaps.h"
#include "support/png_reader.h"
#include "support/reference_render.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

using Source = velmora::SOURCE;

// The yardstick's picture of the sources (each with its curve), added in
// order, over width x height pixels of the plane.
Frame yardstick_frame(const std::vector<Source> &sources, int width, int height)
{
   ScopedList list;
   EXPECT_EQ(velmora::fill_gradient_list(&list.list, sources), 0);
   Frame frame(width, height);
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
         const REFERENCE_RGB p = reference_pixel(&list.list, x, y);
         frame.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
            std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | std::uint32_t(p.b);
      }
   return frame;
}

// The PNG file a run writes as a frame, and that it went well and quietly.
Frame rendered_frame(const Scratch &scratch, std::vector<std::string> args)
{
   args.insert(args.end(), {"-o", "out.png"});
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err, "");
   const Frame frame = read_png_frame(scratch.file("out.png"));
   fs::remove(scratch / "out.png");
   return frame;
}

// Each position, radius and side is v * K rounded half away from zero, K the
// decimal as written: where v * K ends in exactly .5, the double nearest to
// K (just below 0.7 or 2.3) would round the other way. Curves stay.
TEST(RenderDesign, ScaleIsTheDecimalAsWrittenExactly)
{
   const struct {
      std::string text;
      const char *scale;
      std::vector<Source> drawn;
      int width, height;
   } cases[] = {
      {"size 45 45\npoint 45 -45 255 128 0 45 smooth\n", "0.7",
       {{GS_POINT, 32, -32, 255, 128, 0, 32, GRADIENT_CURVE_SMOOTH}}, 32, 32},
      {"size 25 10\nvline 25 7 40 80 200 25\nhline 3 5 9 9 9 15 soft\n", "2.3",
       {{GS_VLINE, 58, 7, 40, 80, 200, 58}, {GS_HLINE, 3, 12, 9, 9, 9, 35, GRADIENT_CURVE_SOFT}}, 58, 23},
      {"size 30 20\npoint 5 15 10 200 30 45\n", "35e-2",
       {{GS_POINT, 2, 5, 10, 200, 30, 16}}, 11, 7},
   };
   Scratch scratch;
   for (const auto &c : cases) {
      scratch.write("in.txt", c.text);
      const Frame got = rendered_frame(scratch, {"in.txt", "--scale", c.scale});
      ASSERT_EQ(got.w, c.width) << c.scale;
      ASSERT_EQ(got.h, c.height) << c.scale;
      EXPECT_EQ(frame_difference(got, yardstick_frame(c.drawn, c.width, c.height)), "") << c.scale;
   }
}

// --fit WxH: the factor p/q is the smaller of W/w and H/h (w x h the size
// line's, else 640x480); each position and radius is v * p / q rounded half
// away from zero, then moved by half of what the box leaves over.
TEST(RenderDesign, FitScalesUniformlyAndCentres)
{
   const struct {
      std::string text;
      const char *fit;
      std::vector<Source> drawn;
      int width, height;
   } cases[] = {
      // 32/45 by the height: 45 * 32/45 = 32 a side, 19 columns to the left.
      {"size 45 45\npoint 45 -45 255 128 0 45 smooth\n", "70x32",
       {{GS_POINT, 51, -32, 255, 128, 0, 32, GRADIENT_CURVE_SMOOTH}}, 70, 32},
      // 640x480 without a size line, 5/32 by the width: 75 rows, 12 above.
      {"vline 100 7 40 80 200 64\nhline 3 50 9 9 9 15 soft\n", "100x100",
       {{GS_VLINE, 16, 7, 40, 80, 200, 10}, {GS_HLINE, 3, 20, 9, 9, 9, 2, GRADIENT_CURVE_SOFT}}, 100, 100},
      // 1/2 by the height: 2.5, -2.5 and 12.5 round away from zero; 10
      // columns each side; the ambient light's intensity stays.
      {"size 20 40\npoint 5 -5 200 0 0 25\nambient 40 0 0 0 0 0\n", "30x20",
       {{GS_POINT, 13, -3, 200, 0, 0, 13}, {GS_AMBIENT, 40, 0, 0, 0, 0, 0}}, 30, 20},
   };
   Scratch scratch;
   for (const auto &c : cases) {
      scratch.write("in.txt", c.text);
      const Frame got = rendered_frame(scratch, {"in.txt", "--fit", c.fit});
      ASSERT_EQ(got.w, c.width) << c.fit;
      ASSERT_EQ(got.h, c.height) << c.fit;
      EXPECT_EQ(frame_difference(got, yardstick_frame(c.drawn, c.width, c.height)), "") << c.fit;
   }
}

// At a whole factor with nothing left over, --fit is --scale N byte for byte.
TEST(RenderDesign, FitAtAWholeFactorIsScale)
{
   const struct {
      std::vector<std::string> design;
      const char *fit, *scale;
   } cases[] = {
      {{"--example", "2"}, "1280x960", "2"},
      {{"--example", "5", "--dither"}, "1920x1440", "3"},
      {{"in.txt"}, "135x90", "3"},
   };
   Scratch scratch;
   scratch.write("in.txt", "size 45 30\npoint 44 -7 255 128 0 45 sharp\nhline 0 29 0 90 200 11\n");
   for (const auto &c : cases) {
      std::vector<std::string> fit = c.design, scale = c.design;
      fit.insert(fit.end(), {"--fit", c.fit, "-o", "fit.png"});
      scale.insert(scale.end(), {"--scale", c.scale, "-o", "scale.png"});
      const ToolRun by_fit = run_tool(scratch, fit), by_scale = run_tool(scratch, scale);
      ASSERT_EQ(by_fit.status, 0) << by_fit.err;
      ASSERT_EQ(by_scale.status, 0) << by_scale.err;
      const std::string bytes = slurp(scratch / "fit.png");
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == slurp(scratch / "scale.png")) << c.design[0] << " --fit " << c.fit;
   }
}

// --fit with --size or --scale, or without a size, is a mistake: status 2,
// one line, the output untouched.
TEST(RenderDesign, FitMistakes)
{
   const std::string see = " (see velmora-render --help)";
   const struct {
      std::vector<std::string> args;
      std::string message;
   } cases[] = {
      {{"--example=1", "--fit=64x48", "--size=64x48"}, "give either --fit or --size, not both" + see},
      {{"in.txt", "--scale", "2", "--fit", "64x48"}, "give either --fit or --scale, not both" + see},
      {{"in.txt", "--fit", "64x0"}, "--fit 64x0: width and height must be at least 1" + see},
      {{"in.txt", "--fit", "wide"},
       "--fit 'wide' is not WIDTHxHEIGHT, such as 640x480 (each at most 2147483647)" + see},
      {{"in.txt", "--fit", "2x2"}, "in.txt:2: X 2000000000 scaled by 2 is beyond the range of an int (--fit)"},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      scratch.write("in.txt", "size 1 1\npoint 2000000000 0 1 2 3 4\n");
      scratch.write("out.png", "an earlier picture");
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", "out.png"});
      const ToolRun r = run_tool(scratch, args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + "\n");
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
      EXPECT_EQ(scratch.names(), (std::vector<std::string>{"in.txt", "out.png"})) << c.message;
   }
}

// The codes of the PNG file a run writes (checked to be one).
PngCodes rendered_codes(const Scratch &scratch, std::vector<std::string> args)
{
   args.insert(args.end(), {"-o", "out.png"});
   const ToolRun r = run_tool(scratch, args);
   EXPECT_EQ(r.status, 0) << r.err;
   PngCodes png;
   EXPECT_TRUE(read_png_codes(slurp(scratch / "out.png"), &png)) << args[0];
   fs::remove(scratch / "out.png");
   return png;
}

// The w x h codes of a picture from column x, row y.
std::vector<int> crop(const PngCodes &whole, int x, int y, int w, int h)
{
   std::vector<int> out;
   for (int j = y; j < y + h; j++) {
      const auto row = whole.codes.begin() + (std::ptrdiff_t(j) * whole.width + x) * 3;
      out.insert(out.end(), row, row + std::ptrdiff_t(w) * 3);
   }
   return out;
}

// --left X --top Y --size WxH is the crop of a larger picture of the plane,
// byte for byte, in every arithmetic (the dither tile follows the plane, so
// a crop off its 64-pixel grid shows it).
TEST(RenderDesign, LeftAndTopCropThePlane)
{
   const char *const scene = "point 40 30 255 128 0 60 smooth\nhline 0 70 0 90 200 25\n"
                             "vline -5 0 200 20 90 40 soft\nambient 10 0 0 0 0 0\n";
   const std::vector<std::string> modes[] = {
      {}, {"--dither"}, {"--light", "linear"}, {"--dither", "--light", "linear"}, {"--depth", "16"},
   };
   Scratch scratch;
   scratch.write("in.txt", scene);
   for (const auto &mode : modes) {
      std::vector<std::string> whole_args = {"in.txt", "--left", "-30", "--top", "-20", "--size", "150x120"};
      std::vector<std::string> crop_args = {"in.txt", "--left=7", "--top=45", "--size", "61x33"};
      whole_args.insert(whole_args.end(), mode.begin(), mode.end());
      crop_args.insert(crop_args.end(), mode.begin(), mode.end());
      const PngCodes whole = rendered_codes(scratch, whole_args), part = rendered_codes(scratch, crop_args);
      const std::string name = mode.empty() ? "classic" : mode[0] + (mode.size() > 1 ? " " + mode[1] : "");
      ASSERT_EQ(whole.width, 150) << name;
      ASSERT_EQ(part.width, 61) << name;
      ASSERT_EQ(part.height, 33) << name;
      EXPECT_TRUE(part.codes == crop(whole, 37, 65, 61, 33)) << name;
   }
   // The plane from column 0, row 0 is the picture without them.
   const PngCodes plain = rendered_codes(scratch, {"in.txt", "--size", "50x40", "--dither"});
   EXPECT_TRUE(plain.codes == crop(rendered_codes(scratch, {"in.txt", "--left=-30", "--top=-20", "--size", "150x120",
                                                            "--dither"}),
                                   30, 20, 50, 40));
}

// A region that does not lie on the plane, or an edge that is not a number,
// is a mistake: status 2, the output untouched.
TEST(RenderDesign, LeftAndTopMistakes)
{
   const std::string see = " (see velmora-render --help)";
   const struct {
      std::vector<std::string> args;
      std::string message;
   } cases[] = {
      {{"--left", "1.5"}, "--left '1.5' is not a whole number from -2147483648 to 2147483647" + see},
      {{"--top", "2147483648"}, "--top '2147483648' is not a whole number from -2147483648 to 2147483647" + see},
      {{"--left", "2147483000", "--size", "648x10"}, "a 648x10 picture from column 2147483000, row 0 goes beyond "
                                                    "the plane's last column or row (2147483646)" + see},
      {{"--top", "2147483647"}, "a 640x480 picture from column 0, row 2147483647 goes beyond the plane's last "
                                "column or row (2147483646)" + see},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      scratch.write("out.png", "an earlier picture");
      std::vector<std::string> args = {"--example", "1", "-o", "out.png"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ToolRun r = run_tool(scratch, args);
      EXPECT_EQ(r.status, 2) << c.message;
      EXPECT_EQ(r.err, "velmora-render: " + c.message + "\n");
      EXPECT_EQ(slurp(scratch / "out.png"), "an earlier picture");
   }
}

} // namespace
