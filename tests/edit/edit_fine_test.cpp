// The editor's fine preview without a window: F2 and F3 switch the view and
// say so, the status bar shows it, and Ctrl+E writes what is shown (the
// classic picture, the fine one dithered, or with --export-depth 16 its
// 16-bit channels), each file's codes held against the yardsticks.

#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "edit/editor.h"
#include "edit/key_bindings.h"
#include "edit/status_bar.h"
#include "support/fine_reference.h"
#include "support/png_reader.h"
#include "support/reference_render.h"
#include "support/tool_process.h"

namespace {

using velmora::SOURCE;

// Switches an editor's view with F2 and F3 and compares what it reports and exports with pictures
// worked out separately. The yardstick function computes each pixel of the same sources with the
// reference renderers, and its codes must equal those read back from the exported PNG. View, light
// and export depth stay in the editor between steps, so the order of the key presses matters in
// both tests.
const int WIDTH = 96, HEIGHT = 40;

// The second line stands at x = 96, one past the last column, 95. Both lines have a radius equal
// to the width, and the point adds a brighter spot over them.
const std::vector<SOURCE> RAMP = {{GS_VLINE, 0, 0, 12, 14, 34, 96},
                                  {GS_VLINE, 96, 0, 36, 42, 84, 96},
                                  {GS_POINT, 60, 20, 200, 90, 10, 25}};

// With fine false, yardstick uses neither linear nor codes, as the classic reference takes no such
// choice.
struct Expected {
   bool fine, linear;
   REFERENCE_CODES codes;
};

// What the yardsticks say the picture is.
std::vector<int> yardstick(const Expected &x)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const SOURCE &s : RAMP)
      add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   // Red, green and blue in turn, row by row, the order of the PNG's codes: pixel (2, 1) starts at
   // (1 * 96 + 2) * 3 = 294, and the whole holds 96 * 40 * 3 = 11520 numbers.
   std::vector<int> out;
   for (int y = 0; y < HEIGHT; y++)
      for (int x0 = 0; x0 < WIDTH; x0++) {
         if (x.fine) {
            const REFERENCE_PIXEL p = fine_reference_pixel(&list, x0, y, x.linear, x.codes);
            out.insert(out.end(), {p.r, p.g, p.b});
         } else {
            const REFERENCE_RGB p = reference_pixel(&list, x0, y);
            out.insert(out.end(), {p.r, p.g, p.b});
         }
      }
   free_gradient_list(&list);
   return out;
}

TEST(EditFine, KeysSwitchTheViewAndSaySo)
{
   EDITOR e;
   start_editor(&e, RAMP, "", WIDTH, HEIGHT);
   auto view = [&e] {
      std::string all;
      for (const std::string &line : status_lines(e, PICTURE_STATUS(), 200))
         all += line + "\n";
      return all;
   };
   EXPECT_EQ(view().find("view: fine"), std::string::npos) << view();

   ASSERT_TRUE(run_key(&e, KEY_F2, false, false));
   EXPECT_TRUE(e.fine_view);
   EXPECT_EQ(e.message, "fine preview: sums never truncated, dithered (F2 again: classic)");
   // The newline in the text sought shows that nothing follows "dithered", so linear light is not
   // on yet.
   EXPECT_NE(view().find("view: fine preview, dithered\n"), std::string::npos) << view();
   GRADIENT_OPTIONS o = view_options(e);
   EXPECT_EQ(o.arithmetic, GRADIENT_FINE);
   EXPECT_EQ(o.dither, 1);
   EXPECT_EQ(o.light, GRADIENT_LIGHT_SRGB);

   ASSERT_TRUE(run_key(&e, KEY_F3, false, false));
   EXPECT_EQ(e.message, "linear light for the fine preview");
   EXPECT_NE(view().find("view: fine preview, dithered, linear light\n"), std::string::npos) << view();
   // The same view asked for at 16 bits: the dither goes, the linear light stays.
   o = view_options(e, 16);
   EXPECT_EQ(o.dither, 0) << "16-bit channels need no dither";
   EXPECT_EQ(o.light, GRADIENT_LIGHT_LINEAR);

   ASSERT_TRUE(run_key(&e, KEY_F2, false, false));
   EXPECT_EQ(e.message, "classic picture: sums truncated after every source");
   EXPECT_EQ(view().find("view: fine"), std::string::npos) << view();
   o = view_options(e);
   EXPECT_EQ(o.arithmetic, GRADIENT_CLASSIC);
   // Linear light stayed on while F2 went back to classic, so this press turns it off, and the
   // message adds that F2 is needed to see it.
   ASSERT_TRUE(run_key(&e, KEY_F3, false, false)); // chosen for the preview to come
   EXPECT_EQ(e.message, "sRGB light for the fine preview (F2 shows it)");
   EXPECT_FALSE(e.linear_light);
   EXPECT_FALSE(has_unsaved_changes(e)) << "the view is no change to the sources";
}

TEST(EditFine, CtrlEExportsWhatIsShown)
{
   Scratch scratch;
   EDITOR e;
   start_editor(&e, RAMP, (scratch / "ramp.txt").string(), WIDTH, HEIGHT);
   e.confirm_replace = [](const std::string &) { return true; }; // each export replaces the last
   struct Step {
      int key; // pressed before the export, or 0
      int export_depth;
      std::string message;
      int depth;
      Expected expected;
   };
   // Keys add up down the table: F2 in the third row and F3 in the fifth stay in force, so the
   // last row is fine and linear without a key of its own. The second row asks for 16 bits in the
   // classic view and still gets 8.
   const Step steps[] = {
      {0, 8, "exported ramp.png (96x40)", 8, {false, false, REFERENCE_NEAREST_8}},
      {0, 16, "exported ramp.png (96x40)", 8, {false, false, REFERENCE_NEAREST_8}}, // classic: 8-bit
      {KEY_F2, 8, "exported ramp.png (96x40, fine, dithered)", 8, {true, false, REFERENCE_DITHER_8}},
      {0, 16, "exported ramp.png (96x40, fine, 16-bit)", 16, {true, false, REFERENCE_CODE_16}},
      {KEY_F3, 16, "exported ramp.png (96x40, fine, 16-bit, linear light)", 16, {true, true, REFERENCE_CODE_16}},
      {0, 8, "exported ramp.png (96x40, fine, dithered, linear light)", 8, {true, true, REFERENCE_DITHER_8}},
   };
   for (const Step &s : steps) {
      if (s.key) {
         ASSERT_TRUE(run_key(&e, s.key, false, false));
      }
      // Set directly, since it is the --export-depth option that chooses it, and set before
      // Ctrl+E, which reads it.
      e.export_depth = s.export_depth;
      ASSERT_TRUE(run_key(&e, KEY_E, true, false));
      EXPECT_EQ(e.message, s.message);
      PngCodes png;
      ASSERT_TRUE(read_png_codes(slurp(scratch / "ramp.png"), &png)) << s.message;
      EXPECT_EQ(png.depth, s.depth) << s.message;
      // A plain true or false, so that a mismatch does not print thousands of codes.
      EXPECT_TRUE(png.codes == yardstick(s.expected)) << s.message;
   }
}

} // namespace
