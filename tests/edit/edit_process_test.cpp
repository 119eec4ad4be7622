// velmora-edit as a real program in a real X server, driven by real key and
// pointer events (xdotool, each key, button and move held until the program
// has seen it, as the Allegro spy tells) and checked from what it
// leaves: the canvas area of window captures against the engine's pixels for
// the same sources (through the canvas call), the saved file's text, the
// exported PNG's pixels, the window's title, the status bar, the exit status
// and standard error, the Allegro calls it makes (through the Allegro spy),
// and the processor time it takes while it waits.

#include <gtest/gtest.h>

#include <allegro.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "sources/examples.h"
#include <velmora/gradient.h>
#include "files/sources_file.h"
#include "sources/sources_writer.h"
#include "support/fine_reference.h"
#include "support/full_disk.h"
#include "support/png_reader.h"
#include "support/sources_mistakes.h"
#include "support/velmora_process.h"
#include "edit/editor_window.h"

namespace {

namespace fs = std::filesystem;
using velmora::SOURCE;
using Clock = std::chrono::steady_clock;

// The whole round: add, drag (re-rendered as it moves, one step to undo),
// resize with the wheel, recolour, delete, undo and redo, save, export, and
// the unsaved-changes mark following undo back to the state saved.
TEST(EditProcess, AddDragResizeRecolourDeleteUndoRedoSaveAndExport)
{
   Scratch dir;
   const std::string file = dir.file("scene.txt");
   Editor editor({file, "--size", "320x240"}, "velmora-edit - scene.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   EXPECT_EQ(capture(editor.window).w, MIN_WINDOW_WIDTH) << "the smallest window";
   EXPECT_EQ(capture(editor.window).h, MIN_WINDOW_HEIGHT);
   ASSERT_EQ(editor.shows({}), "") << "a new file starts empty: black";

   // A click adds a white point of radius 160 there.
   SOURCES expected = {{GS_POINT, 100, 80, 255, 255, 255, 160}};
   editor.click_at(100, 80);
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   EXPECT_EQ(editor.shows_exactly(expected), "");

   // Dragged by its handle, it is drawn where it is on the way (its handle
   // and the outline of its reach aside), and lands.
   editor.point(101, 81);
   press_button(editor.process, 1);
   editor.point(131, 101);
   expected[0] = {GS_POINT, 130, 100, 255, 255, 255, 160};
   EXPECT_EQ(editor.shows(expected, 130, 100, 12, 160), "") << "re-rendered during the drag";
   editor.point(151, 121);
   release_button(editor.process, 1);
   expected[0] = {GS_POINT, 150, 120, 255, 255, 255, 160};
   EXPECT_EQ(editor.shows_exactly(expected), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({{GS_POINT, 100, 80, 255, 255, 255, 160}}), "") << "one undo, the whole drag";
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly({}), "") << "the next undo, the click that added it";
   editor.type("y", {"Control_L"});
   editor.type("y", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly(expected), "");

   // The wheel over its handle: 8 smaller a notch, 1 with Shift.
   editor.point(150, 120);
   click(editor.process, 5);
   click(editor.process, 5);
   put_key_down(editor.process, "Shift_L");
   click(editor.process, 4);
   release_key(editor.process, "Shift_L");
   expected[0].radius = 160 - 16 + 1;
   EXPECT_EQ(editor.shows_exactly(expected), "");

   // A vertical line (key 4), made bluish with the keys (selected, it takes
   // them); it has the radius of the source touched last.
   editor.type("4");
   editor.click_at(250, 60);
   for (const char *key : {"a", "a", "s"})
      editor.type(key);
   expected.push_back({GS_VLINE, 250, 0, 255 - 16, 255 - 8, 255, 145});
   EXPECT_EQ(editor.shows_exactly(expected), "");

   // A horizontal line, deleted with a right click on its mark, and brought back.
   editor.type("3");
   editor.click_at(200, 200);
   const SOURCE band = {GS_HLINE, 0, 200, 255 - 16, 255 - 8, 255, 145};
   SOURCES with_band = expected;
   with_band.push_back(band);
   EXPECT_EQ(editor.shows_exactly(with_band), "");
   editor.click_at(5, 200, 3); // on the line, anywhere along it
   EXPECT_EQ(editor.shows_exactly(expected), "");
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly(with_band), "") << "undoing the delete";
   editor.type("z", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly(expected), "") << "undoing the add";
   editor.type("y", {"Control_L"});
   editor.type("y", {"Control_L"});
   EXPECT_EQ(editor.shows_exactly(expected), "") << "redoing both";

   // Saved: the file's text is the sources in order, and the mark goes.
   editor.type("s", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));
   EXPECT_EQ(read_file(file), velmora::sources_text(expected, {320, 240}));

   // Exported: the PNG beside it has the canvas's very pixels.
   editor.type("e", {"Control_L"});
   const std::string png = dir.file("scene.png");
   ASSERT_TRUE(eventually([&] { return fs::exists(png); }));
   EXPECT_EQ(frame_difference(read_png_frame(png), canvas_frame(expected, 320, 240)), "");
   EXPECT_EQ(editor.says("exported scene.png (320x240)", 0xdcdcdc), "");

   // Undone, there are unsaved changes; redone, back at the state saved, none.
   editor.type("z", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   editor.type("y", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));

   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0) << "nothing unsaved: Esc quits at once";
   EXPECT_EQ(editor.process.err(), "");
}

// Keys through the keyboard: PgUp and PgDn select (from none, PgUp the last
// source, PgDn the first), Q and A change the red (8, or 1 with Shift), an
// arrow moves, = resizes, Delete deletes; the canvas and the saved file show
// the result worked out by hand.
TEST(EditProcess, KeysSelectRecolourMoveResizeAndDelete)
{
   Scratch dir;
   const std::string file = dir.file("keys.txt");
   std::ofstream(file) << "point 50 40 100 50 50 60\n"
                          "point 120 90 40 200 40 50\n"
                          "vline 170 0 30 30 220 40\n";
   Editor editor({file, "--size", "200x150"}, "velmora-edit - keys.txt", 200, 150);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.type("Prior");            // the vertical line
   editor.type("Prior");            // the second point
   editor.type("q");                // red 40 + 8
   editor.type("a", {"Shift_L"});   // - 1
   editor.type("Right");            // x 120 + 8
   editor.type("equal");            // radius 50 + 8
   editor.type("Next");             // the vertical line again
   editor.type("Delete");           // gone, nothing selected
   editor.type("Next");             // the first point
   editor.type("a");                // red 100 - 8
   editor.type("Down");             // y 40 + 8
   const SOURCES expected = {{GS_POINT, 50, 48, 92, 50, 50, 60}, {GS_POINT, 128, 90, 47, 200, 40, 58}};
   EXPECT_EQ(editor.shows_exactly(expected), "");
   editor.type("s", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - keys.txt"));
   SOURCES saved;
   ASSERT_EQ(velmora::load_sources_file(file, &saved).result, velmora::SOURCES_LOADED::READ);
   EXPECT_EQ(saved, expected);
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// An existing file, at the default size: the canvas shows exactly what
// velmora-render would make of it.
TEST(EditProcess, OpensAFileAndShowsExactlyItsPicture)
{
   Scratch dir;
   const std::string file = dir.file("dusk.txt");
   fs::copy_file(SAMPLES_DIR "/dusk.txt", file);
   SOURCES sources;
   ASSERT_EQ(velmora::load_sources_file(file, &sources).result, velmora::SOURCES_LOADED::READ);
   Editor editor({file}, "velmora-edit - dusk.txt", 640, 480);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   EXPECT_EQ(capture(editor.window).w, 640 + 2 * CANVAS_LEFT);
   EXPECT_EQ(editor.shows_exactly(sources), "");
   send_close_request(editor.window);
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// The question before changes are lost, for Esc and for the close button.
TEST(EditProcess, UnsavedChangesAskBeforeEscOrTheCloseButtonQuits)
{
   // An example is in no file yet: unsaved from the start.
   Editor editor({"--example", "3", "--size=200x150"}, "velmora-edit - untitled *", 200, 150);
   ASSERT_NE(editor.window, 0u) << editor.process.err();

   // F1 shows the help over the view (a black box with a grey border at
   // 8, 8 of the window); the first Esc only closes it.
   editor.type("Tab"); // the picture alone
   ASSERT_EQ(editor.shows(velmora::example_sources(3)), "") << "the picture done";
   const Frame plain = editor.canvas();
   editor.type("F1");
   EXPECT_TRUE(eventually([&] {
      const Frame shown = capture(editor.window);
      return shown.at(8, 8) == HELP_BORDER && shown.at(CANVAS_LEFT + 12, CANVAS_TOP + 60) == 0;
   }));
   editor.type("Escape");
   EXPECT_TRUE(eventually([&] { return frame_difference(editor.canvas(), plain).empty(); })) << "the help closed";
   EXPECT_TRUE(editor.process.running());

   editor.type("Escape");
   EXPECT_EQ(editor.says(UNSAVED, PROBLEM_TEXT), "");
   EXPECT_TRUE(editor.process.running());
   editor.type("Tab"); // anything else, and the question starts over
   EXPECT_EQ(editor.says("F1: keys and mouse"), "");
   editor.close_once();
   EXPECT_EQ(editor.says("unsaved changes - close the window again to quit without saving, Ctrl+S to save",
                         PROBLEM_TEXT),
             "")
      << "the close button's own words";
   EXPECT_TRUE(editor.process.running()) << "the first close only asks";
   send_close_request(editor.window);
   EXPECT_EQ(editor.process.wait_exit(), 0) << "the second quits without saving";

   Editor again({"--size=200x150"}, "velmora-edit - untitled", 200, 150);
   ASSERT_NE(again.window, 0u);
   again.click_at(50, 50);
   ASSERT_TRUE(again.titled("velmora-edit - untitled *"));
   again.type("Escape");
   EXPECT_EQ(again.says(UNSAVED, PROBLEM_TEXT), "");
   again.type("Escape");
   EXPECT_EQ(again.process.wait_exit(), 0);
}

// Allegro is started and stopped in the order it expects, and an unchanged
// gradient closes at once.
TEST(EditProcess, StartsAndShutsDownInTheOrderAllegroExpects)
{
   Editor editor({"--size", "100x60"}, "velmora-edit - untitled", 100, 60);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   EXPECT_EQ(capture(editor.window).w, MIN_WINDOW_WIDTH) << "never smaller than 640x480";
   send_close_request(editor.window);
   ASSERT_EQ(editor.process.wait_exit(), 0);
   EXPECT_EQ(editor.process.calls(),
             (std::vector<std::string>{"allegro_init -> 0", "install_keyboard -> 0", "install_mouse -> buttons",
                                       "install_timer -> 0", "set_color_depth 32",
                                       "set_gfx_mode GFX_AUTODETECT_WINDOWED 640 480 -> 0",
                                       "set_close_button_callback set -> 0", "show_os_cursor 2",
                                       "create_bitmap_ex 32 640 480 -> bitmap",
                                       "set_window_title velmora-edit - untitled", "destroy_bitmap",
                                       "set_close_button_callback NULL -> 0", "set_gfx_mode GFX_TEXT 0 0 -> 0",
                                       "remove_timer", "remove_mouse", "remove_keyboard", "allegro_exit"}));
}

// A save or an export on a full disk says why, leaves nothing behind and
// keeps the changes; once there is room, the same Ctrl+S saves them.
TEST(EditProcess, AFailedSaveOrExportSaysWhyAndKeepsTheChanges)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "a full disk needs a tmpfs of the test's own: run as root";
   Scratch dir;
   FullDisk disk(dir / "full");
   ASSERT_TRUE(disk.mounted) << "cannot mount a tmpfs";
   const std::string file = disk.dir / "scene.txt";
   Editor editor({file, "--size", "160x120"}, "velmora-edit - scene.txt", 160, 120);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   disk.fill();
   editor.click_at(40, 30);
   ASSERT_TRUE(editor.titled("velmora-edit - scene.txt *"));

   editor.type("s", {"Control_L"});
   EXPECT_EQ(editor.says_lines({"cannot save scene.txt: No space left on device - the changes are kept;",
                                "Ctrl+Shift+S saves elsewhere"},
                               PROBLEM_TEXT),
             "")
      << "wrapped at a space, whole";
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   editor.type("e", {"Control_L"});
   EXPECT_EQ(editor.says("cannot export scene.png: No space left on device", PROBLEM_TEXT), "");
   EXPECT_EQ(disk.names(), (std::vector<std::string>{"filler"})) << "no file, no temporary file";

   disk.empty();
   editor.type("s", {"Control_L"});
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt"));
   EXPECT_EQ(read_file(file), velmora::sources_text({{GS_POINT, 40, 30, 255, 255, 255, 160}}, {160, 120}));
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// Without FILE, Ctrl+S asks for a name with Allegro's file selector, which
// suggests untitled.txt in the current folder; the gradient then has that name.
TEST(EditProcess, WithoutAFileCtrlSAsksForAName)
{
   Scratch dir;
   Launch launch;
   launch.working_dir = dir.dir;
   Editor editor({"--size=320x240"}, "velmora-edit - untitled", 320, 240, launch);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(60, 60);
   ASSERT_TRUE(editor.titled("velmora-edit - untitled *"));
   editor.type("s", {"Control_L"}); // returns once the file selector waits for keys
   editor.type("Return");
   EXPECT_TRUE(editor.titled("velmora-edit - untitled.txt"));
   EXPECT_EQ(read_file(dir.file("untitled.txt")),
             velmora::sources_text({{GS_POINT, 60, 60, 255, 255, 255, 160}}, {320, 240}));
   EXPECT_EQ(editor.shows_exactly({{GS_POINT, 60, 60, 255, 255, 255, 160}}), "") << "the frame drawn again";
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// A name that is taken: the editor asks before it replaces the file there;
// Cancel (C) leaves it alone and keeps the changes, Replace (R) saves.
TEST(EditProcess, SavingOverAnExistingFileAsksFirst)
{
   Scratch dir;
   const std::string taken = "point 1 2 3 4 5 6\n";
   std::ofstream(dir.file("untitled.txt")) << taken;
   Launch launch;
   launch.working_dir = dir.dir;
   Editor editor({"--size=320x240"}, "velmora-edit - untitled", 320, 240, launch);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(60, 60);
   ASSERT_TRUE(editor.titled("velmora-edit - untitled *"));

   editor.type("s", {"Control_L"});
   editor.type("Return"); // untitled.txt, suggested: returns once asked whether to replace it
   editor.type("c");
   EXPECT_EQ(editor.says("not saved", 0xdcdcdc), "");
   EXPECT_EQ(read_file(dir.file("untitled.txt")), taken) << "cancelled, and replaced all the same";
   EXPECT_TRUE(editor.titled("velmora-edit - untitled *"));

   editor.type("s", {"Control_L"});
   editor.type("Return");
   editor.type("r");
   EXPECT_TRUE(editor.titled("velmora-edit - untitled.txt"));
   SOURCES saved;
   ASSERT_EQ(velmora::load_sources_file(dir.file("untitled.txt"), &saved).result, velmora::SOURCES_LOADED::READ);
   EXPECT_EQ(saved, (SOURCES{{GS_POINT, 60, 60, 255, 255, 255, 160}}));
   EXPECT_EQ(editor.shows_exactly({{GS_POINT, 60, 60, 255, 255, 255, 160}}), "") << "the frame drawn again";
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// The share of a core the program's main thread takes over a second.
double main_thread_share_over_a_second(const VelmoraProcess &p)
{
   const auto cpu_before = p.main_thread_time();
   const auto wall_before = Clock::now();
   std::this_thread::sleep_for(1s); // the span measured
   const double cpu = std::chrono::duration<double>(p.main_thread_time() - cpu_before).count();
   return cpu / std::chrono::duration<double>(Clock::now() - wall_before).count();
}

// While nothing happens the editor sleeps: its main thread takes well under
// 5 % of a core, and draws not a single new frame. (Allegro's own input thread
// wakes every millisecond whatever the program does, and costs more while
// other programs load the machine: it is left out.) The median of three
// seconds is judged.
TEST(EditProcess, WaitingCostsNextToNothing)
{
   Editor editor({"--example", "2"}, "velmora-edit - untitled *", 640, 480);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   // The picture done (without the handles): it renders on threads of its
   // own, and its last pixels come in the last frame.
   editor.type("Tab");
   ASSERT_EQ(editor.shows(velmora::example_sources(2)), "");
   std::size_t last_frame = 0;
   while (const std::optional<std::size_t> at = editor.process.find_event("frame", last_frame + 1))
      last_frame = *at;
   const std::size_t idle = editor.process.wait_event("waiting for keys", last_frame + 1);
   std::vector<double> shares;
   for (int second = 0; second < 3; second++)
      shares.push_back(main_thread_share_over_a_second(editor.process));
   std::printf("idle: %.2f %%, %.2f %%, %.2f %% of a core in three seconds\n", 100 * shares[0],
               100 * shares[1], 100 * shares[2]);
   std::sort(shares.begin(), shares.end());
   EXPECT_LT(shares[1], 0.05);
   EXPECT_FALSE(editor.process.find_event("frame", idle)) << "a frame was drawn while nothing happened";
   editor.close_once(); // an example is unsaved: asked, and quit
   send_close_request(editor.window);
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

struct BadStart {
   const char *what;
   std::vector<std::string> args; // "DIR/" is replaced by the scratch folder
   std::string file;              // the contents of DIR/in.txt
   int status;
   std::string message; // the whole of standard error, after "velmora-edit: "
};

void PrintTo(const BadStart &b, std::ostream *os) { *os << b.what; }

class EditBadStart : public ::testing::TestWithParam<BadStart> {};

// Each ends with its one line before Allegro is even started.
TEST_P(EditBadStart, OneLineAndNoWindow)
{
   const BadStart &b = GetParam();
   Scratch dir;
   std::ofstream(dir.file("in.txt"), std::ios::binary) << b.file;
   fs::create_directory(dir.file("folder"));
   ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
   Launch launch;
   launch.working_dir = dir.dir;
   launch.program = VELMORA_EDIT;
   launch.args = b.args;
   VelmoraProcess p(launch);
   EXPECT_EQ(p.wait_exit(), b.status);
   EXPECT_EQ(p.err(), "velmora-edit: " + b.message + "\n");
   EXPECT_EQ(p.calls(), std::vector<std::string>{}) << "no Allegro call at all";
   EXPECT_EQ(read_file(dir.file("in.txt")), b.file) << "the file is left alone";
}

const char *const GOOD = "point 1 2 3 4 5 6\n";
const std::string SEE_HELP = " (see velmora-edit --help)";

INSTANTIATE_TEST_SUITE_P(
   Cases, EditBadStart,
   ::testing::Values(
      BadStart{"aFolder", {"folder"}, GOOD, 1, "folder: cannot read: Is a directory"},
      BadStart{"aNamedPipe", {"fifo"}, GOOD, 1, "fifo: cannot read: not a regular file"},
      BadStart{"sizeLineTooLarge", {"in.txt"}, "size 9000 10\n" + std::string(GOOD), 2,
               "in.txt: its size line asks for a 9000x10 canvas, larger than 8192 a side (give --size)"},
      BadStart{"noSuchFolder", {"nowhere/new.txt"}, GOOD, 1, "nowhere/new.txt: cannot create: No such file or directory"},
      BadStart{"exampleOverAFile", {"--example", "1", "in.txt"}, GOOD, 2,
               "in.txt exists already: --example starts a new file"},
      BadStart{"noSuchExample", {"--example=6"}, GOOD, 2, "--example '6' is not a number from 1 to 5" + SEE_HELP},
      BadStart{"sizeTooLarge", {"--size", "8193x10"}, GOOD, 2,
               "--size '8193x10' is not WIDTHxHEIGHT, such as 640x480 (each 1 to 8192)" + SEE_HELP},
      BadStart{"sizeZero", {"--size=0x10"}, GOOD, 2,
               "--size '0x10' is not WIDTHxHEIGHT, such as 640x480 (each 1 to 8192)" + SEE_HELP},
      BadStart{"twoFiles", {"in.txt", "other.txt"}, GOOD, 2, "more than one file: give at most one FILE" + SEE_HELP},
      BadStart{"standardInput", {"-"}, GOOD, 2, "standard input cannot be edited: give a file name" + SEE_HELP},
      BadStart{"unknownOption", {"--scale=2"}, GOOD, 2, "unknown option '--scale'" + SEE_HELP},
      BadStart{"optionTwice", {"--size=8x8", "--size", "9x9"}, GOOD, 2, "--size is given more than once" + SEE_HELP},
      BadStart{"emptySize", {"--size="}, GOOD, 2, "--size needs a value" + SEE_HELP},
      BadStart{"blendWithoutOver", {"--blend=add", "in.txt"}, GOOD, 2, "--blend needs --over PICTURE" + SEE_HELP},
      BadStart{"unknownBlend", {"--over=in.txt", "--blend", "overlay"}, GOOD, 2,
               "--blend 'overlay' is not add, multiply or screen" + SEE_HELP},
      BadStart{"overWithSize", {"--over=in.txt", "--size=8x8"}, GOOD, 2,
               "--over takes the picture's size: --size does not go with it" + SEE_HELP},
      BadStart{"overNotAPicture", {"--over", "in.txt", "in.txt"}, GOOD, 1,
               "cannot open the background in.txt: not a PNG file"},
      BadStart{"overMissing", {"--over=none.png"}, GOOD, 1,
               "cannot open the background none.png: cannot open: No such file or directory"}),
   [](const ::testing::TestParamInfo<BadStart> &info) { return info.param.what; });

class EditSourcesMistake : public ::testing::TestWithParam<SourcesMistake> {};

// The mistakes velmora-render's tests run too: the same line, status 2, and
// no window.
TEST_P(EditSourcesMistake, OneLineAndNoWindow)
{
   const SourcesMistake &m = GetParam();
   Scratch dir;
   dir.write("in.txt", m.text);
   Launch launch;
   launch.working_dir = dir.dir;
   launch.program = VELMORA_EDIT;
   launch.args = {"in.txt"};
   VelmoraProcess p(launch);
   EXPECT_EQ(p.wait_exit(), 2);
   EXPECT_EQ(p.err(), "velmora-edit: in.txt:" + m.message + "\n");
   EXPECT_EQ(p.calls(), std::vector<std::string>{}) << "no Allegro call at all";
   EXPECT_TRUE(read_file(dir.file("in.txt")) == m.text) << "the file is left alone";
}

INSTANTIATE_TEST_SUITE_P(Sources, EditSourcesMistake, ::testing::ValuesIn(SOURCES_MISTAKES),
                         [](const ::testing::TestParamInfo<SourcesMistake> &info) { return info.param.what; });

// Without an X display the editor says why, in one line.
TEST(EditProcess, WithoutADisplayItSaysWhy)
{
   const struct {
      const char *display, *message;
   } cases[] = {
      {"", "velmora-edit: cannot start Allegro: no X display (DISPLAY is not set)\n"},
      {":99999", "velmora-edit: cannot start Allegro: cannot open the X display :99999\n"},
   };
   for (const auto &c : cases) {
      Launch launch = with_env({{"DISPLAY", c.display}});
      launch.program = VELMORA_EDIT;
      VelmoraProcess p(launch);
      EXPECT_EQ(p.wait_exit(), 1) << c.display;
      EXPECT_EQ(p.err(), c.message);
   }
}

// Ctrl+E onto an existing file asks first, as Save As does: Cancel keeps the
// file, Replace replaces it; nothing else is left behind either way.
TEST(EditProcess, ExportAsksBeforeReplacingAFile)
{
   Scratch dir;
   const std::string PHOTO = "a photo, not to be lost";
   dir.write("scene.png", PHOTO);
   Editor editor({dir.file("scene.txt"), "--size", "320x240"}, "velmora-edit - scene.txt");
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   ASSERT_EQ(editor.shows({}), "") << "a new file: black";
   const auto asks = [&editor] {
      editor.type("e", {"Control_L"});
      // The question, in the middle of the window, over the black canvas.
      return eventually([&editor] {
         const Frame window = capture(editor.window);
         return window.w > 0 && window.at(window.w / 2, window.h / 2) != 0;
      });
   };

   ASSERT_TRUE(asks());
   editor.type("c");
   EXPECT_EQ(editor.says("not exported: scene.png is kept", 0xdcdcdc), "");
   EXPECT_EQ(read_file(dir.file("scene.png")), PHOTO);

   ASSERT_TRUE(asks());
   editor.type("r");
   EXPECT_EQ(editor.says("exported scene.png (320x240)", 0xdcdcdc), "");
   EXPECT_EQ(frame_difference(read_png_frame(dir.file("scene.png")), canvas_frame(SOURCES{}, 320, 240)), "");
   EXPECT_EQ(dir.names(), (std::vector<std::string>{"scene.png"}));
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// A save whose fsync, close or rename fails says why, keeps the file that
// was there and the changes, and leaves no temporary file.
TEST(EditProcess, ASaveWhoseLastStepsFailKeepsTheFile)
{
   for (const char *call : {"fsync", "close", "rename"}) {
      Scratch dir;
      const std::string before = "point 1 2 3 4 5 6\n";
      dir.write("scene.txt", before);
      Editor editor({dir.file("scene.txt"), "--size", "160x120"}, "velmora-edit - scene.txt", 160, 120,
                    with_env({{"LD_PRELOAD", FAILING_CALLS_LIBRARY}, {"VELMORA_FAIL_CALL", call}}));
      ASSERT_NE(editor.window, 0u) << editor.process.err();
      editor.click_at(40, 30);
      ASSERT_TRUE(editor.titled("velmora-edit - scene.txt *")) << call;
      editor.type("s", {"Control_L"});
      EXPECT_EQ(editor.says_lines({"cannot save scene.txt: Input/output error - the changes are kept; Ctrl+Shift+S",
                                   "saves elsewhere"},
                                  PROBLEM_TEXT),
                "")
         << call;
      EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *")) << call;
      EXPECT_EQ(read_file(dir.file("scene.txt")), before) << call;
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"scene.txt"})) << call;
      editor.type("Escape"); // unsaved: asked, then quit
      EXPECT_EQ(editor.says(UNSAVED, PROBLEM_TEXT), "") << call;
      editor.type("Escape");
      EXPECT_EQ(editor.process.wait_exit(), 0) << call;
   }
}

// Saves and exports walk the path as velmora-render does: through another
// user's link planted in a sticky folder (sticky/outdir, leading to the
// edited file's own folder), neither is written, and the status bar names
// the link; the file keeps its bytes and the changes are kept.
TEST(EditProcess, ASaveOrExportThroughAPlantedLinkIsRefused)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "another user's link needs root to make";
   const uid_t NOBODY = 65534;
   Scratch dir;
   const std::string before = "point 1 2 3 4 5 6\n";
   fs::create_directory(dir / "mine");
   dir.write("mine/scene.txt", before);
   fs::create_directory(dir / "sticky");
   fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
   fs::create_symlink("../mine", dir / "sticky/outdir");
   ASSERT_EQ(lchown((dir / "sticky/outdir").c_str(), NOBODY, NOBODY), 0);
   Launch launch;
   launch.working_dir = dir.dir;
   Editor editor({"sticky/outdir/scene.txt", "--size", "160x120"}, "velmora-edit - scene.txt", 160, 120, launch);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   editor.click_at(40, 30);
   ASSERT_TRUE(editor.titled("velmora-edit - scene.txt *"));

   editor.type("s", {"Control_L"});
   EXPECT_EQ(editor.says_lines({"cannot save scene.txt: sticky/outdir: a symbolic link that another user owns,",
                                "in a world-writable sticky folder, is not followed - the changes are kept;",
                                "Ctrl+Shift+S saves elsewhere"},
                               PROBLEM_TEXT),
             "");
   EXPECT_TRUE(editor.titled("velmora-edit - scene.txt *"));
   editor.type("e", {"Control_L"});
   EXPECT_EQ(editor.says_lines({"cannot export scene.png: sticky/outdir: a symbolic link that another user owns,",
                                "in a world-writable sticky folder, is not followed"},
                               PROBLEM_TEXT),
             "");
   EXPECT_EQ(read_file(dir.file("mine/scene.txt")), before);
   EXPECT_EQ(names_in(dir / "mine"), (std::vector<std::string>{"scene.txt"})) << "no picture, no temporary file";
   editor.type("Escape"); // unsaved: asked, then quit
   EXPECT_EQ(editor.says(UNSAVED, PROBLEM_TEXT), "");
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0);
}

// The fine yardstick's codes of the sources, as 0xRRGGBB pixels (8-bit) or
// red, green and blue one after another (16-bit).
Frame fine_frame(const SOURCES &sources, int width, int height, bool linear, REFERENCE_CODES codes,
                 std::vector<int> *sixteen = nullptr)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const SOURCE &s : sources)
      add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   Frame frame;
   frame.w = width;
   frame.h = height;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
         const REFERENCE_PIXEL p = fine_reference_pixel(&list, x, y, linear, codes);
         frame.pixels.push_back(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | std::uint32_t(p.b));
         if (sixteen)
            sixteen->insert(sixteen->end(), {p.r, p.g, p.b});
      }
   free_gradient_list(&list);
   return frame;
}

// The fine preview in the window: F2 shows the dithered fine picture, F3 the
// same in linear light, each said in the status bar; Ctrl+E writes what is
// shown, here with 16 bits a channel (--export-depth 16).
TEST(EditProcess, FinePreviewShownAndExported)
{
   Scratch dir;
   const std::string file = dir.file("ramp.txt");
   fs::copy_file(SAMPLES_DIR "/ramp.txt", file);
   SOURCES sources;
   ASSERT_EQ(velmora::load_sources_file(file, &sources).result, velmora::SOURCES_LOADED::READ);
   Editor editor({file, "--size", "320x100", "--export-depth", "16"}, "velmora-edit - ramp.txt", 320, 100);
   ASSERT_NE(editor.window, 0u) << editor.process.err();
   auto shows = [&editor](const Frame &expected) {
      std::string difference;
      eventually([&] { return (difference = frame_difference(editor.canvas(), expected)).empty(); });
      return difference;
   };
   editor.type("Tab"); // the handles hidden: the picture alone
   EXPECT_EQ(editor.shows(sources), "") << "classic at first";

   editor.type("F2");
   EXPECT_EQ(editor.says("fine preview: sums never truncated, dithered (F2 again: classic)", 0xdcdcdc), "");
   EXPECT_EQ(shows(fine_frame(sources, 320, 100, false, REFERENCE_DITHER_8)), "");
   editor.type("F3");
   EXPECT_EQ(editor.says("linear light for the fine preview", 0xdcdcdc), "");
   EXPECT_EQ(shows(fine_frame(sources, 320, 100, true, REFERENCE_DITHER_8)), "");

   editor.type("e", {"Control_L"});
   EXPECT_EQ(editor.says("exported ramp.png (320x100, fine, 16-bit, linear light)", 0xdcdcdc), "");
   PngCodes png;
   ASSERT_TRUE(read_png_codes(read_file(dir.file("ramp.png")), &png));
   EXPECT_EQ(png.depth, 16);
   std::vector<int> expected;
   fine_frame(sources, 320, 100, true, REFERENCE_CODE_16, &expected);
   EXPECT_TRUE(png.codes == expected) << "the 16-bit codes of the linear light's sums";

   editor.type("F2");
   EXPECT_EQ(editor.shows(sources), "") << "classic again";
   editor.type("Escape");
   EXPECT_EQ(editor.process.wait_exit(), 0) << "the view is no change: Esc quits at once";
   EXPECT_EQ(editor.process.err(), "");
}

// --help lists every key of the program's table; --version gives the library's version.
TEST(EditProcess, HelpAndVersion)
{
   Launch launch;
   launch.program = VELMORA_EDIT;
   launch.args = {"--help"};
   VelmoraProcess help(launch);
   EXPECT_EQ(help.wait_exit(), 0);
   EXPECT_EQ(help.out().rfind("usage: velmora-edit [OPTION]... [FILE]\n", 0), 0u) << help.out();
   for (const char *topic : {"--example=N", "--size=WxH", "--export-depth=BITS", "Ctrl+Shift+S        save under another name",
                             "Esc                 quit (asks again first if there are unsaved changes)",
                             "In the colour picker (C):", "Enter               apply the colour typed and close"})
      EXPECT_NE(help.out().find(topic), std::string::npos) << topic;
   launch.args = {"--version"};
   VelmoraProcess version(launch);
   EXPECT_EQ(version.wait_exit(), 0);
   EXPECT_EQ(version.out(), "velmora-edit " VELMORA_GRADIENT_VERSION_STRING "\n");
}

} // namespace
