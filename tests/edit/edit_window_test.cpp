// velmora-edit's colour picker, value form, reach beyond the canvas, fitted
// view, size line, list keys, fall-off curves and mended faults, as a real program in a real X
// server: driven by real keys and the pointer (each held until the program
// has seen it, as the Allegro spy tells; a few on purpose as quick as xdotool
// makes them), checked from window captures against the canvas call's
// pixels for the sources expected, from the saved files, velmora-render's
// pictures and the status bar. Two tests time the editor with many sources
// and print what they measured.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "edit/editor_window.h"
#include "sources/examples.h"
#include "sources/sources_writer.h"
#include "support/png_reader.h"
#include "support/png_writer.h"

namespace {

namespace fs = std::filesystem;
using velmora::SOURCE;
using Clock = std::chrono::steady_clock;

const SOURCE WHITE = {GS_POINT, 100, 80, 255, 255, 255, 160};
const SOURCE RED_BAND = {GS_HLINE, 0, 200, 255, 0, 0, 60};

void write(const std::string &path, const std::string &text)
{
   std::ofstream(path, std::ios::binary) << text;
}

// The words of a sources file's lines, but for comments and the size line.
std::vector<std::vector<std::string>> source_lines(const std::string &text)
{
   std::vector<std::vector<std::string>> lines;
   std::istringstream in(text);
   for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> fields;
      for (std::string word; words >> word;)
         fields.push_back(word);
      if (!fields.empty() && fields[0][0] != '#' && fields[0] != "size")
         lines.push_back(fields);
   }
   return lines;
}

// An xdotool command as quick as xdotool makes it, without waiting for the
// program to see anything.
void xdotool_now(const std::string &arguments)
{
   ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// Whether the tests run in the sanitizers' debug build, where the engine is
// many times slower.
#ifdef VELMORA_SANITIZED_BUILD
const bool SANITIZED_BUILD = true;
#else
const bool SANITIZED_BUILD = false;
#endif

double ms_since(Clock::time_point start)
{
   return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The picker: a colour typed as hex digits is the selected source's, one
// step to undo; the eyedropper takes the picture's colour under the click.
TEST(EditWindow, ThePickerTakesTypedHexAndThePicturesColour)
{
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   write(file, velmora::sources_text({WHITE, RED_BAND}, {320, 240}));
   Editor editor({file}, "velmora-edit - scene.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80); // the point's ring: selected
   editor.type("c");
   editor.type_text("3a7bd5");
   editor.type("Return");
   SOURCE blue = WHITE;
   blue.r = 0x3a, blue.g = 0x7b, blue.b = 0xd5;
   EXPECT_EQ(editor.shows_exactly({blue, RED_BAND}), "");
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({WHITE, RED_BAND}), "") << "one undo";
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));

   // Eyedropper: the picture's colour at (20, 210), as the canvas call has it.
   const std::uint32_t there = canvas_frame(SOURCES{WHITE, RED_BAND}, 320, 240).at(20, 210);
   editor.type("c");
   editor.type("i");
   editor.click_at(20, 210);
   SOURCE taken = WHITE;
   taken.r = int(there >> 16), taken.g = int(there >> 8 & 255), taken.b = int(there & 255);
   editor.type("Escape"); // the picker stays open after the eyedropper, until closed
   EXPECT_EQ(editor.shows_exactly({taken, RED_BAND}), "");
   editor.type("s", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));
   EXPECT_EQ(read_file(file), velmora::sources_text({taken, RED_BAND}, {320, 240}));
}

// The form: every field typed, applied with Enter as one step.
TEST(EditWindow, TheFormAppliesTypedValues)
{
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   write(file, velmora::sources_text({WHITE}, {320, 240}));
   Editor editor({file}, "velmora-edit - scene.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80);
   editor.type("Return");
   const struct {
      int tabs;          // to the field from the one before
      int erase;         // characters to erase there
      const char *typed; // what is typed then
   } fields[] = {{1, 3, "250"}, {1, 2, "40"}, {1, 7, "102030"}, {1, 3, "90"}};
   for (const auto &f : fields) {
      for (int i = 0; i < f.tabs; i++)
         editor.type("Tab");
      for (int i = 0; i < f.erase; i++)
         editor.type("BackSpace");
      editor.type_text(f.typed);
   }
   editor.type("Return");
   const SOURCE typed = {GS_POINT, 250, 40, 0x10, 0x20, 0x30, 90};
   EXPECT_EQ(editor.shows_exactly({typed}), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({WHITE}), "") << "one undo, every field";
}

// Example 2's red point lies off the top left corner: its marker at the
// view's corner drags it onto the canvas.
TEST(EditWindow, AnOffCanvasSourceIsDraggedBack)
{
   Editor editor({"--example", "2"}, "velmora-edit - untitled *", 640, 480);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   SOURCES sources = velmora::example_sources(2);
   ASSERT_EQ(sources[0].x, -100);
   point_at(editor.process, editor.window, 8, 8); // the marker, 8 pixels in from the corner
   press_button(editor.process, 1);
   editor.point(150, 120);
   editor.point(100, 100);
   release_button(editor.process, 1);
   sources[0].x = sources[0].y = 100;
   EXPECT_EQ(editor.shows_exactly(sources), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly(velmora::example_sources(2)), "") << "one undo";
}

// A canvas larger than the screen is shown scaled to fit: the window stays
// within the screen, the status bar shows, and the question before unsaved
// changes are lost still guards them.
TEST(EditWindow, ACanvasLargerThanTheScreenFits)
{
   Editor editor({"--size", "2000x1500"}, "velmora-edit - untitled", 2000, 1500);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   const Frame whole = capture(editor.window);
   EXPECT_LE(whole.w, 1280);
   EXPECT_LE(whole.h, 1024);
   EXPECT_EQ(editor.says("F1: keys and mouse"), "");
   point_at(editor.process, editor.window, CANVAS_LEFT + 100, CANVAS_TOP + 50); // at 50 %: canvas 200, 100
   click(editor.process, 1);
   EXPECT_TRUE(editor.titled("velmora-edit - untitled *"));
   editor.type("Escape");
   EXPECT_EQ(editor.says(UNSAVED, PROBLEM_TEXT), "");
   EXPECT_TRUE(editor.process.running());
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// The canvas's size goes into the file; velmora-render then draws the same
// picture without being told the size, and the editor opens the file at it.
TEST(EditWindow, TheSizeLineRoundTrip)
{
   Scratch dir;
   const std::string file = dir.file("wide.txt"), png = dir.file("wide.png");
   SOURCES expected = {{GS_POINT, 700, 100, 255, 255, 255, 160}, {GS_VLINE, 50, 0, 255, 255, 255, 160}};
   {
      Editor editor({file, "--size", "800x500"}, "velmora-edit - wide.txt", 800, 500);
      ASSERT_NE(editor.window, 0u) << editor.process.err();
      editor.click_at(700, 100);
      editor.type("4");
      editor.click_at(50, 300);
      editor.type("s", {"Control_L"});
      ASSERT_TRUE(editor.titled("velmora-edit - wide.txt"));
      EXPECT_EQ(editor.shows_exactly(expected), "");
      editor.type("Escape");
      EXPECT_EQ(editor.process.wait_exit(), 0);
   }
   EXPECT_EQ(read_file(file), velmora::sources_text(expected, {800, 500}));
   ASSERT_EQ(std::system((std::string(VELMORA_RENDER) + " -q " + file + " -o " + png).c_str()), 0);
   EXPECT_EQ(frame_difference(read_png_frame(png), canvas_frame(expected, 800, 500)), "");

   Editor again({file}, "velmora-edit - wide.txt", 800, 500);
   ASSERT_NE(again.window, 0u) << again.process.err();
   EXPECT_EQ(again.shows_exactly(expected), "") << "opened at its own size";
}

// Ctrl+D copies the selected source; Ctrl+PgDn moves it later in the list,
// which the saved file shows.
TEST(EditWindow, DuplicateAndReorder)
{
   Scratch dir;
   const std::string file = dir.file("pair.txt");
   const SOURCE a = {GS_POINT, 100, 80, 255, 64, 0, 120}, b = {GS_POINT, 180, 120, 0, 200, 90, 120};
   write(file, velmora::sources_text({a, b}, {320, 240}));
   Editor editor({file}, "velmora-edit - pair.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80);
   editor.type("d", {"Control_L"});
   const SOURCE copy = {GS_POINT, 116, 96, 255, 64, 0, 120};
   EXPECT_EQ(editor.shows_exactly({a, copy, b}), "");
   editor.type("Next", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({a, b, copy}), "");
   editor.type("s", {"Control_L"});
   ASSERT_TRUE(editor.titled("velmora-edit - pair.txt"));
   EXPECT_EQ(read_file(file), velmora::sources_text({a, b, copy}, {320, 240}));
   editor.type("Prior", {"Control_L"});
   editor.type("Prior", {"Control_L"});
   editor.type("s", {"Control_L"});
   EXPECT_TRUE(eventually([&] { return read_file(file) == velmora::sources_text({copy, a, b}, {320, 240}); }));
}

// F on the selected point: its next fall-off curve, smooth, which the canvas
// shows as the canvas call draws it, one step to undo; the saved line names
// it, Ctrl+E writes what velmora-render draws of the saved file, and the file
// opened again shows it.
TEST(EditWindow, FGivesTheSelectedPointItsNextCurve)
{
   Scratch dir;
   const std::string file = dir.file("glow.txt"), png = dir.file("glow.png"), rendered = dir.file("rendered.png");
   const SOURCE linear = {GS_POINT, 160, 120, 255, 160, 40, 150}, band = {GS_HLINE, 0, 180, 40, 60, 200, 70};
   SOURCE smooth = linear;
   smooth.curve = GRADIENT_CURVE_SMOOTH;
   ASSERT_NE(frame_difference(canvas_frame({smooth, band}, 320, 240), canvas_frame({linear, band}, 320, 240)), "")
      << "the curve must change the picture for this test to see it";
   write(file, velmora::sources_text({linear, band}, {320, 240}));
   Editor editor({file}, "velmora-edit - glow.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(160, 120); // on its handle: selected
   editor.type("f");
   EXPECT_EQ(editor.says("source 1: smooth fall-off"), "");
   EXPECT_EQ(editor.shows_exactly({smooth, band}), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({linear, band}), "") << "undone: linear again";
   editor.type("y", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({smooth, band}), "") << "redone";

   editor.type("s", {"Control_L"});
   ASSERT_TRUE(editor.titled("velmora-edit - glow.txt"));
   const std::string text = read_file(file);
   const std::vector<std::vector<std::string>> lines = source_lines(text);
   const std::vector<std::vector<std::string>> expected = {{"point", "160", "120", "255", "160", "40", "150", "smooth"},
                                                           {"hline", "0", "180", "40", "60", "200", "70"}};
   EXPECT_EQ(lines, expected) << text << "the point's line names its curve, the linear line none";

   editor.type("e", {"Control_L"});
   ASSERT_EQ(editor.says("exported glow.png (320x240)"), "");
   ASSERT_EQ(std::system((std::string(VELMORA_RENDER) + " -q " + file + " -o " + rendered).c_str()), 0);
   EXPECT_EQ(frame_difference(read_png_frame(png), read_png_frame(rendered)), "");
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);

   Editor again({file}, "velmora-edit - glow.txt");
   ASSERT_NE(again.window, 0u) << again.process.err();
   EXPECT_EQ(again.shows_exactly({smooth, band}), "") << "opened with its curve";
}

// With --over, the window shows the light laid over the picture as
// velmora-render --over renders it (the canvas takes the picture's size,
// not the file's size line), the status bar names the picture and the
// blend, B changes the blend, and Ctrl+E writes velmora-render --over's file
// byte for byte.
TEST(EditWindow, LightOverABackgroundShownAndExported)
{
   Scratch dir;
   const std::string file = dir.file("glow.txt"), sky = dir.file("sky.png"), png = dir.file("glow.png");
   const SOURCES sources = {{GS_POINT, 160, 120, 255, 160, 40, 150}, {GS_HLINE, 0, 180, 40, 60, 200, 70}};
   write(file, velmora::sources_text(sources, {100, 100}));
   ASSERT_TRUE(write_test_png(sky, {"rgb8", PNG_COLOR_TYPE_RGB, 8}, 320, 240));
   auto render = [&](const std::string &blend) {
      const std::string out = dir.file(blend + ".png");
      EXPECT_EQ(std::system((std::string(VELMORA_RENDER) + " -q " + file + " --over " + sky + " --blend " + blend +
                             " -o " + out)
                               .c_str()),
                0);
      return out;
   };
   const std::string screen = render("screen"), add = render("add");
   ASSERT_NE(frame_difference(read_png_frame(screen), read_png_frame(add)), "") << "the blends must differ";

   Editor editor({file, "--over", sky, "--blend", "SCREEN"}, "velmora-edit - glow.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   EXPECT_EQ(editor.says("background sky.png, 320x240, screen: B changes the blend, Ctrl+Shift+B drops it"), "");
   auto shows = [&editor](const std::string &picture) {
      const Frame expected = read_png_frame(picture);
      std::string difference;
      eventually([&] { return (difference = frame_difference(editor.canvas(), expected)).empty(); });
      return difference;
   };
   editor.type("Tab"); // the handles hidden
   EXPECT_EQ(shows(screen), "") << "the light over the picture, by screen";
   editor.type("b");
   EXPECT_EQ(editor.says("blend: add over sky.png"), "");
   EXPECT_EQ(shows(add), "") << "by add";

   editor.type("e", {"Control_L"});
   ASSERT_EQ(editor.says("exported glow.png (320x240, over sky.png, add)"), "");
   EXPECT_TRUE(read_file(png) == read_file(add)) << "velmora-render --over's file, byte for byte";

   editor.type("b", {"Control_L", "Shift_L"});
   EXPECT_EQ(editor.says("no background: the light alone, on the 320x240 canvas"), "");
   EXPECT_EQ(editor.shows(sources), "") << "the light alone";
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// A click while the help is shown closes it and adds nothing.
TEST(EditWindow, AClickClosesTheHelpAndDoesNothingElse)
{
   Editor editor({"--size=320x240"}, "velmora-edit - untitled");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.type("F1");
   ASSERT_TRUE(eventually([&] { return capture(editor.window).at(8, 8) == HELP_BORDER; }));
   editor.click_at(100, 80);
   EXPECT_TRUE(eventually([&] { return capture(editor.window).at(8, 8) != HELP_BORDER; }));
   EXPECT_EQ(editor.shows({}), "") << "no source under the help";
   EXPECT_EQ(window_title(editor.window), "velmora-edit - untitled");
}

// Ctrl+S pressed and let go as one quick chord saves (it used to lose its
// Ctrl, and lower the green instead); a click as short as xdotool makes it
// adds a source (it used to be missed).
TEST(EditWindow, QuickChordsAndClicksCount)
{
   Scratch dir;
   const std::string file = dir.file("quick.txt");
   Editor editor({file, "--size=320x240"}, "velmora-edit - quick.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   xdotool_now("mousemove --window " + std::to_string(editor.window) + " " + std::to_string(CANVAS_LEFT + 100) +
               " " + std::to_string(CANVAS_TOP + 80) + " click 1");
   EXPECT_TRUE(editor.titled("velmora-edit - quick.txt *"));
   xdotool_now("key ctrl+s");
   EXPECT_TRUE(editor.titled("velmora-edit - quick.txt"));
   EXPECT_EQ(read_file(file), velmora::sources_text({WHITE}, {320, 240})) << "white: the green left as it was";
}

// A source added by a press and placed by dragging goes with one undo.
TEST(EditWindow, PlacingByDragIsOneStep)
{
   Editor editor({"--size=320x240"}, "velmora-edit - untitled");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.point(60, 60);
   press_button(editor.process, 1);
   editor.point(90, 70);
   editor.point(100, 80);
   release_button(editor.process, 1);
   EXPECT_EQ(editor.shows_exactly({WHITE}), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({}), "");
   EXPECT_TRUE(editor.titled("velmora-edit - untitled")) << "nothing left to undo";
}

// When the folder is why a save fails, the message names the folder.
TEST(EditWindow, AFolderThatCannotBeWrittenIsNamed)
{
   Scratch dir;
   const std::string folder = dir.file("locked");
   fs::create_directory(folder);
   const bool root = geteuid() == 0;
   bool mounted = false;
   if (root)
      mounted = mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
   else
      chmod(folder.c_str(), 0555);
   ASSERT_TRUE(!root || mounted) << "cannot mount a read-only tmpfs";
   {
      // A wide canvas, so that the message is one line of the status bar.
      Editor editor({folder + "/scene.txt", "--size=1180x200"}, "velmora-edit - scene.txt", 1180, 200);
      ASSERT_NE(editor.window, 0u) << editor.process.err();
      editor.click_at(100, 80);
      editor.type("s", {"Control_L"});
      EXPECT_EQ(editor.says("cannot save scene.txt: folder " + folder + ": " +
                               (root ? "Read-only file system" : "Permission denied") +
                               " - the changes are kept; Ctrl+Shift+S saves elsewhere",
                            PROBLEM_TEXT),
                "");
   }
   if (mounted)
      umount2(folder.c_str(), MNT_DETACH);
   else
      chmod(folder.c_str(), 0755);
}

// Save As lists folders and .txt files only, and the name picked from the
// list is readable and chosen: here the list's only file, z.txt (a.png not
// listed), replaced after the question.
TEST(EditWindow, SaveAsListsSourcesFiles)
{
   Scratch dir;
   write(dir.file("a.png"), "not a gradient");
   write(dir.file("z.txt"), "point 1 2 3 4 5 6\n");
   Launch launch;
   launch.working_dir = dir.dir;
   Editor editor({"--size=320x240"}, "velmora-edit - untitled", 320, 240, launch);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(100, 80);
   editor.type("s", {"Control_L", "Shift_L"}); // returns once the file selector waits for keys
   editor.type("Tab");                         // to the list, at "../"
   editor.type("Down");                        // the next entry: the first file
   editor.type("Return");
   editor.type("r"); // Replace
   EXPECT_TRUE(editor.titled("velmora-edit - z.txt"));
   EXPECT_EQ(read_file(dir.file("z.txt")), velmora::sources_text({WHITE}, {320, 240}));
   EXPECT_EQ(read_file(dir.file("a.png")), "not a gradient");
}

// A sources file of `count` points at random places on a 640x480 canvas,
// with radii from `least` to `most`, the same every run.
SOURCES random_points(std::size_t count, int least, int most)
{
   std::mt19937 rng(2026);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   SOURCES sources;
   for (std::size_t i = 0; i < count; i++)
      sources.push_back({GS_POINT, pick(0, 639), pick(0, 479), pick(0, 255), pick(0, 255), pick(0, 255),
                         pick(least, most)});
   return sources;
}

// Dragging a point among 2,000 large ones: the window keeps repainting (the
// picture renders beside the main loop, first coarsely), and the exact
// picture follows soon after the mouse stops. The numbers are printed; the
// test holds them to bounds well short of the goals (20 repaints a second,
// 300 ms), as other programs share the machine: what they catch is a main
// loop that waits for the picture, or a picture that never settles.
TEST(EditWindow, DraggingAmongManyLightsKeepsUp)
{
   if (SANITIZED_BUILD)
      GTEST_SKIP() << "times mean nothing in a sanitized debug build";
   Scratch dir;
   const std::string file = dir.file("lights.txt");
   SOURCES sources = random_points(2000, 200, 500);
   sources.back() = {GS_POINT, 100, 100, 255, 255, 255, 300};
   write(file, velmora::sources_text(sources, {640, 480}));
   Editor editor({file}, "velmora-edit - lights.txt", 640, 480);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.type("Tab");
   ASSERT_EQ(editor.shows(sources), "") << "the first picture";
   editor.type("Tab");

   editor.point(100, 100);
   press_button(editor.process, 1);
   const std::size_t first_event = editor.process.event_count();
   const auto start = Clock::now();
   for (int step = 1; step <= 40; step++)
      editor.point(100 + step * 10, 100 + step * 5);
   const double drag_ms = ms_since(start);
   const std::vector<std::string> events = editor.process.events();
   const long frames = std::count(events.begin() + std::ptrdiff_t(first_event), events.end(), "frame");
   release_button(editor.process, 1);
   const auto released = Clock::now();
   editor.type("Tab");
   sources.back().x = 500, sources.back().y = 300;
   ASSERT_EQ(editor.shows(sources), "");
   const double exact_ms = ms_since(released);
   const double per_second = 1000.0 * double(frames) / drag_ms;
   std::printf("dragging among 2000 lights: %ld frames in %.0f ms (%.1f a second); the exact picture %.0f ms "
               "after the release (a Tab's round trip included)\n",
               frames, drag_ms, per_second, exact_ms);
   EXPECT_GE(per_second, 10.0);
   EXPECT_LE(exact_ms, 5000.0);
}

// A million small points: selecting a source (PgDn) shows in the next frame,
// and moving it (an arrow key) in the picture soon after; the times from the
// key going down are printed, and held to bounds well short of the goal
// (100 ms), as other programs share the machine.
TEST(EditWindow, AMillionSmallPointsStayResponsive)
{
   if (SANITIZED_BUILD)
      GTEST_SKIP() << "times mean nothing in a sanitized debug build";
   Scratch dir;
   const std::string file = dir.file("million.txt");
   SOURCES sources = random_points(1000000, 1, 6);
   write(file, velmora::sources_text(sources, {640, 480}));
   Launch launch;
   launch.patience = 120s;
   Editor editor({file}, "velmora-edit - million.txt", 640, 480, launch);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.type("Tab"); // the picture alone
   ASSERT_TRUE(eventually([&] { return editor.shows(sources).empty(); }, 120s)) << "the first picture";

   std::size_t from = editor.process.event_count();
   auto start = Clock::now();
   editor.type("Next"); // the first source selected
   editor.process.wait_event("frame", from);
   const double selecting_ms = ms_since(start);
   std::printf("a million points: selecting showed %.0f ms after the key went down\n", selecting_ms);
   EXPECT_LE(selecting_ms, 1000.0);

   const struct {
      const char *key;
      int dx, dy;
   } moves[] = {{"Right", 8, 0}, {"Down", 0, 8}};
   for (const auto &m : moves) {
      sources[0].x += m.dx;
      sources[0].y += m.dy;
      const Frame expected = canvas_frame(sources, 640, 480);
      start = Clock::now();
      editor.type(m.key);
      ASSERT_TRUE(eventually([&] { return frame_difference(editor.canvas(), expected).empty(); })) << m.key;
      const double ms = ms_since(start);
      std::printf("a million points: moving (%s) showed exactly %.0f ms after the key went down\n", m.key, ms);
      EXPECT_LE(ms, 1000.0) << m.key;
   }
}

} // namespace
