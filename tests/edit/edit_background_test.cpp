// The editor's background picture without a window: opened (the canvas
// takes its size), its blend changed and dropped with the keys, each
// refusal with its message and nothing changed, never saved in the sources
// file; and Ctrl+E over it writes velmora-render --over's file byte for byte.

#include <gtest/gtest.h>

#include <allegro.h>

#include <fstream>
#include <string>
#include <vector>

#include "edit/key_bindings.h"
#include "edit/status_bar.h"
#include "files/sources_file.h"
#include "support/png_writer.h"
#include "support/tool_process.h"

namespace {

using velmora::SOURCE;

// Runs the editor's key handling and background functions directly on an EDITOR value, with
// callbacks standing in for the dialogs. A fixture gives each test its own scratch folder, an
// 8-bit picture and a started editor. The tests then press keys or open files, and read the
// outcome from the editor's message and fields, the status lines and the files on disk. Steps
// within a test build on each other, since the background, blend, light and canvas size stay in
// the editor from one step to the next.
const std::vector<SOURCE> GLOW = {{GS_POINT, 30, 20, 200, 120, 40, 40}, {GS_HLINE, 0, 40, 20, 60, 180, 25}};

const PngKind RGB8 = {"rgb8", PNG_COLOR_TYPE_RGB, 8};
const PngKind RGBA8 = {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8};
const PngKind GREY16 = {"grey16", PNG_COLOR_TYPE_GRAY, 16};

// An editor on a 320x240 canvas, saved as glow.txt, with a 70x50 picture
// sky.png beside it.
struct BackgroundEditing : ::testing::Test {
   Scratch scratch;
   EDITOR e;
   // Built from scratch, so it has to stay declared after it: members are initialised in the order
   // of their declaration.
   std::string sky = (scratch / "sky.png").string();
   void SetUp() override
   {
      ASSERT_TRUE(write_test_png(sky, RGB8, 70, 50));
      start_editor(&e, GLOW, (scratch / "glow.txt").string(), 320, 240);
      // Without a yes here the export test could not go on past its first case, as its four cases
      // all write the same glow.png.
      e.confirm_replace = [](const std::string &) { return true; };
   }
   // Ends each status line with a newline, so that a search for "add\n" matches only where the
   // blend is the last thing on its line.
   std::string status()
   {
      std::string all;
      for (const std::string &line : status_lines(e, PICTURE_STATUS(), 200))
         all += line + "\n";
      return all;
   }
};

TEST_F(BackgroundEditing, OpenedItGivesTheCanvasItsSizeAndTheKeysChangeTheBlend)
{
   e.ask_background_path = [this](const std::string &current) {
      EXPECT_EQ(current, "") << "no background yet";
      return sky;
   };
   // The two flags are Ctrl and Shift: true, false is Ctrl+B, true, true is Ctrl+Shift+B, and
   // false, false is the plain key.
   ASSERT_TRUE(run_key(&e, KEY_B, true, false));
   EXPECT_EQ(e.message, "background sky.png, 70x50, add: B changes the blend, Ctrl+Shift+B drops it");
   EXPECT_FALSE(e.message_is_problem);
   EXPECT_EQ(e.width, 70);
   EXPECT_EQ(e.height, 50);
   ASSERT_TRUE(e.background.pixels);
   EXPECT_NE(status().find("of 70x50, over sky.png, add\n"), std::string::npos) << status();
   // The blend starts at add, so three presses go once round the cycle and the last one shows that
   // it wraps.
   const char *const blends[] = {"multiply", "screen", "add"};
   for (const char *blend : blends) {
      ASSERT_TRUE(run_key(&e, KEY_B, false, false));
      EXPECT_EQ(e.message, std::string("blend: ") + blend + " over sky.png");
      EXPECT_NE(status().find(std::string("over sky.png, ") + blend + "\n"), std::string::npos) << status();
   }
   // Holds although the canvas has just gone from 320x240 to 70x50: the size taken from a
   // background does not count as a change either.
   EXPECT_FALSE(has_unsaved_changes(e)) << "the background is no change to the sources";

   ASSERT_TRUE(run_key(&e, KEY_S, true, false));
   const std::string saved = slurp(scratch / "glow.txt");
   EXPECT_EQ(saved.find("sky"), std::string::npos) << saved;
   velmora::CANVAS_SIZE size;
   velmora::SOURCES_READING reading;
   // Has the loader hand back the file's size line too, which is checked below apart from the
   // sources.
   reading.size = &size;
   std::vector<SOURCE> read;
   ASSERT_EQ(velmora::load_sources_file((scratch / "glow.txt").string(), &read, reading).result,
             velmora::SOURCES_LOADED::READ);
   EXPECT_EQ(read, GLOW) << "the sources alone";
   EXPECT_EQ(size.width, 70) << "the canvas's size is saved: " << saved;
   EXPECT_EQ(size.height, 50);

   ASSERT_TRUE(run_key(&e, KEY_B, true, true));
   EXPECT_EQ(e.message, "no background: the light alone, on the 70x50 canvas");
   EXPECT_FALSE(e.background.pixels);
   EXPECT_EQ(e.width, 70) << "the canvas keeps its size";
   EXPECT_EQ(status().find("over sky.png"), std::string::npos) << status();
   // The key still counts as handled with nothing to blend, so run_key returns true and only the
   // message tells.
   ASSERT_TRUE(run_key(&e, KEY_B, false, false));
   EXPECT_EQ(e.message, "no background picture: Ctrl+B opens one");

   // Another sources file opened keeps the background's size.
   ASSERT_TRUE(open_background_file(&e, sky));
   // glow.txt was saved above at 70x50, so it cannot show which size wins; big.txt, asking for
   // 400x300, can.
   ASSERT_TRUE(open_gradient_file(&e, (scratch / "glow.txt").string()));
   std::ofstream((scratch / "big.txt").string()) << "size 400 300\npoint 1 2 3 4 5 6\n";
   ASSERT_TRUE(open_gradient_file(&e, (scratch / "big.txt").string()));
   EXPECT_EQ(e.width, 70);
   EXPECT_EQ(e.height, 50);
}

// Each refusal says why, and keeps the background and the canvas as they were.
TEST_F(BackgroundEditing, RefusalsSayWhyAndKeepWhatWasThere)
{
   ASSERT_TRUE(open_background_file(&e, sky));
   const auto kept = e.background.pixels;
   std::ofstream((scratch / "text.png").string()) << "not a picture\n";
   // One pixel over the limit of 8192 on one side only; a height of 1 keeps the file small.
   ASSERT_TRUE(write_test_png((scratch / "wide.png").string(), RGB8, 8193, 1));
   ASSERT_TRUE(write_test_png((scratch / "deep.png").string(), GREY16, 30, 20));
   // Linear light is on only for deep.png, whose refusal depends on it; the other three are
   // refused with it off.
   const struct {
      const char *file;
      bool linear_light;
      std::string message;
   } cases[] = {
      {"none.png", false, "cannot open the background none.png: cannot open: No such file or directory"},
      {"text.png", false, "cannot open the background text.png: not a PNG file"},
      {"wide.png", false, "cannot open the background wide.png: 8193x1 is larger than 8192 a side"},
      {"deep.png", true,
       "cannot open the background deep.png: linear light lays light over 8-bit pictures only: deep.png has 16 "
       "bits a channel (F3 for sRGB light first)"},
   };
   for (const auto &c : cases) {
      // Set directly, not with F3, so that the message checked below comes from the opening alone.
      e.linear_light = c.linear_light;
      EXPECT_FALSE(open_background_file(&e, (scratch / c.file).string())) << c.file;
      EXPECT_EQ(e.message, c.message);
      EXPECT_TRUE(e.message_is_problem) << c.file;
      EXPECT_EQ(e.background.pixels, kept) << c.file;
      EXPECT_EQ(e.background.path, sky) << c.file;
      EXPECT_EQ(e.width, 70) << c.file;
   }

   // A picture beyond the memory a background may take is not read.
   std::shared_ptr<const BACKGROUND_PIXELS> pixels;
   // An RGB picture at 8 bits takes 70 * 50 * 3 = 10500 bytes. A limit of 10499 refuses it and one
   // of 10500 lets it through, so the limit itself is still allowed.
   EXPECT_EQ(read_background(sky, 8192, 10499, &pixels),
             "70x50 at 8 bits needs 10500 bytes, more than the 10499 bytes a background may take");
   EXPECT_FALSE(pixels);
   // An empty string means success; otherwise the text returned is the reason and pixels stays
   // null.
   EXPECT_EQ(read_background(sky, 8192, 10500, &pixels), "");
   EXPECT_TRUE(pixels);

   // Over a 16-bit picture, F3 does not turn linear light on.
   e.linear_light = false;
   // Opens only because linear light was switched off first: the same file was refused above with
   // it on.
   ASSERT_TRUE(open_background_file(&e, (scratch / "deep.png").string()));
   ASSERT_TRUE(run_key(&e, KEY_F3, false, false));
   EXPECT_FALSE(e.linear_light);
   EXPECT_EQ(e.message, "linear light lays light over 8-bit pictures only: deep.png has 16 bits a channel");
   EXPECT_TRUE(e.message_is_problem);
}

// One export: how the editor is set up, the velmora-render options that should give the same file,
// and the message expected.
struct ExportCase {
   const char *what;
   PngKind kind;
   int blend;
   bool fine, linear;
   int export_depth;
   std::vector<std::string> render_args; // velmora-render's for the same picture
   std::string message;
};

// Ctrl+E over a background writes velmora-render --over's file, byte for
// byte, in every view the editor has.
TEST_F(BackgroundEditing, ExportIsVelmoraRenderOverByteForByte)
{
   // No option asks velmora-render for fine sums by name: the fine cases pass --dither or --depth
   // 16, and the classic one passes nothing.
   const ExportCase cases[] = {
      {"classicAdd", RGB8, GRADIENT_BLEND_ADD, false, false, 8, {}, "exported glow.png (70x50, over pic.png, add)"},
      {"ditheredScreenWithAlpha", RGBA8, GRADIENT_BLEND_SCREEN, true, false, 8, {"--dither", "--blend", "screen"},
       "exported glow.png (70x50, fine, dithered, over pic.png, screen)"},
      {"linearMultiply", RGB8, GRADIENT_BLEND_MULTIPLY, true, true, 8,
       {"--dither", "--light", "linear", "--blend", "multiply"},
       "exported glow.png (70x50, fine, dithered, linear light, over pic.png, multiply)"},
      {"sixteenBitsOver16", GREY16, GRADIENT_BLEND_MULTIPLY, true, false, 16,
       {"--depth", "16", "--blend", "multiply"}, "exported glow.png (70x50, fine, 16-bit, over pic.png, multiply)"},
   };
   for (const ExportCase &c : cases) {
      const std::string pic = (scratch / "pic.png").string();
      ASSERT_TRUE(write_test_png(pic, c.kind, 70, 50)) << c.what;
      e.fine_view = c.fine;
      // Has to be set before the picture is opened: the linear case leaves it on, and the 16-bit
      // picture of the next case would then be refused.
      e.linear_light = c.linear;
      e.export_depth = c.export_depth;
      // Opening a picture keeps the blend already chosen, which is why the message can name it
      // without B being pressed.
      e.background.blend = c.blend;
      // pic.png has just been rewritten in another format, so it must be opened again; an export
      // over a picture changed since its opening is refused.
      ASSERT_TRUE(open_background_file(&e, pic)) << c.what << ": " << e.message;
      ASSERT_TRUE(run_key(&e, KEY_E, true, false));
      EXPECT_EQ(e.message, c.message) << c.what;
      ASSERT_TRUE(run_key(&e, KEY_S, true, false)); // the file velmora-render reads
      std::vector<std::string> args = {"-q", "glow.txt", "--over", "pic.png", "-o", "rendered.png"};
      args.insert(args.end(), c.render_args.begin(), c.render_args.end());
      const ToolRun run = run_tool(scratch, args);
      ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
      const std::string exported = slurp(scratch / "glow.png"), rendered = slurp(scratch / "rendered.png");
      // Two empty strings would compare equal below, so an empty result must fail here.
      EXPECT_FALSE(rendered.empty()) << c.what;
      // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
      EXPECT_TRUE(exported == rendered) << c.what << ": the files differ";
   }
}

// A background changed on disk since it was opened is not exported over:
// what is shown is no longer what the file holds.
TEST_F(BackgroundEditing, ExportRefusesABackgroundChangedOnDisk)
{
   ASSERT_TRUE(open_background_file(&e, sky));
   ASSERT_TRUE(write_test_png(sky, RGB8, 60, 50));
   // True although the export is refused: run_key tells that the key was handled, and the message
   // tells how it went.
   ASSERT_TRUE(run_key(&e, KEY_E, true, false));
   EXPECT_EQ(e.message,
             "cannot export glow.png: the background sky.png changed on disk since it was opened (Ctrl+B opens it "
             "again)");
   EXPECT_TRUE(e.message_is_problem);
   EXPECT_FALSE(std::ifstream((scratch / "glow.png").string()).good()) << "nothing written";
}

} // namespace
