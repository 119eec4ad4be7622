// velmora-render and the design a picture was made for: --scale by the
// decimal as written, exactly.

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

} // namespace
