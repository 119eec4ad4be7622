// The whole demonstration, end to end: the real program in a real X server,
// driven by real key events, its window captured and compared pixel by pixel
// with frames composed here. The expected frames come from this file's own
// copy of the five examples and of the texts' positions, rendered with the
// engine and Allegro's text functions on memory bitmaps, so that a changed
// example, prompt, position or key rule makes these tests fail.

#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "gradient.h"
#include "memory_bitmaps.h"
#include "velmora_process.h"

namespace {

const char *const TITLE = "Velmora (03/Aug/2005) -Tarquel-";

struct Source {
   int kind, x, y, r, g, b, radius;
};

// The five examples as the demonstration is meant to show them.
const std::vector<std::vector<Source>> EXAMPLES = {
   {{GS_POINT, 0, 0, 255, 255, 0, 500}, {GS_POINT, 639, 479, 0, 255, 0, 500},
    {GS_POINT, 320, 240, 0, 0, 255, 500}, {GS_AMBIENT, 40, 0, 255, 255, 255, 0}},
   {{GS_POINT, -100, -100, 255, 0, 0, 500}, {GS_HLINE, 0, 240, 0, 255, 255, 200},
    {GS_VLINE, 640, 0, 0, 0, 255, 200}, {GS_POINT, 0, 499, 0, 255, 0, 300},
    {GS_POINT, 320, 240, 255, 255, 0, 100}, {GS_POINT, 320, 0, 255, 255, 0, 150},
    {GS_POINT, 480, 480, 255, 255, 0, 150}, {GS_HLINE, 0, 470, 128, 128, 128, 30},
    {GS_POINT, 300, 400, 255, 32, 32, 180}},
   {{GS_VLINE, 0, 0, 32, 32, 128, 640}, {GS_VLINE, 640, 0, 255, 255, 255, 640}},
   {{GS_VLINE, 0, 0, 128, 255, 255, 640}, {GS_VLINE, 640, 0, 32, 32, 128, 640},
    {GS_HLINE, 0, 240, 228, 228, 32, 120}},
   {{GS_POINT, 320, 0, 255, 255, 0, 500}, {GS_POINT, 639, 479, 255, 0, 0, 500},
    {GS_POINT, 320, 240, 0, 0, 255, 500}, {GS_AMBIENT, 10, 0, 255, 255, 255, 0}},
};

// The texts and the cells they cover at 640x480 (8x8 glyphs): left, top, right, bottom.
struct Text {
   const char *text;
   int left, top, right, bottom;
};
const Text BUSY = {"caculating on backbuffer (stand by...)", 168, 240, 471, 247};
const Text NEXT = {"hit spacebar for next example", 204, 235, 435, 242};
const Text QUIT = {"hit escape to quit", 248, 245, 391, 252};

Frame frame_of(BITMAP *bmp)
{
   Frame f;
   f.w = bmp->w;
   f.h = bmp->h;
   for (int y = 0; y < f.h; y++)
      for (int x = 0; x < f.w; x++) {
         const int c = getpixel(bmp, x, y);
         f.pixels.push_back(std::uint32_t(getr32(c) << 16 | getg32(c) << 8 | getb32(c)));
      }
   return f;
}

// Renders example n (1-based) into bmp, as the program renders into its back
// buffer, without its source number `missing` (1-based) if one is given.
void render_example(BITMAP *bmp, int n, int missing = 0)
{
   ScopedList list;
   for (std::size_t i = 0; i < EXAMPLES[n - 1].size(); i++) {
      const Source &s = EXAMPLES[n - 1][i];
      if (int(i) + 1 != missing)
         add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius);
   }
   render_gradient(bmp, &list);
}

void draw_text(BITMAP *bmp, const Text &t, int background)
{
   ASSERT_EQ(text_length(font, t.text), t.right - t.left + 1) << t.text;
   ASSERT_EQ(text_height(font), t.bottom - t.top + 1);
   textout_ex(bmp, font, t.text, t.left, t.top, makecol(0, 0, 0), background);
}

// Example n with its prompts: both for examples 1 to 4, only the quit prompt for 5.
Frame example_frame(int n, int missing_source = 0)
{
   BitmapPtr bmp = make_bitmap(640, 480);
   render_example(bmp.get(), n, missing_source);
   if (n < 5)
      draw_text(bmp.get(), NEXT, -1);
   draw_text(bmp.get(), QUIT, -1);
   return frame_of(bmp.get());
}

Frame busy_frame()
{
   BitmapPtr bmp = make_bitmap(640, 480, makecol(255, 255, 255));
   line(bmp.get(), 0, 0, 639, 479, makecol(0, 0, 0));
   line(bmp.get(), 0, 479, 639, 0, makecol(0, 0, 0));
   draw_text(bmp.get(), BUSY, makecol(255, 255, 255));
   return frame_of(bmp.get());
}

// A running demonstration with its window found and focused.
struct Demo {
   VelmoraProcess process;
   Window window = 0;

   explicit Demo(const VelmoraProcess::Environment &env = {}, bool hold_blits = false)
      : process(env, hold_blits)
   {
      window = find_window(TITLE);
      if (window)
         focus(window);
   }

   std::string shows(const Frame &expected, Millis timeout = 10s)
   {
      return wait_for_frame(window, expected, timeout);
   }

   // The frame stays as it is for a while.
   std::string keeps_showing(const Frame &expected, Millis duration = 400ms)
   {
      sleep_for(duration);
      return frame_difference(capture(window), expected);
   }

   // With blits held: lets the held blit through.
   void open_gate() { std::ofstream(process.gate_file()).put('\n'); }
};

TEST(Sequence, ShowsTheFiveExamplesInOrderAndEndsOnEsc)
{
   Demo demo;
   ASSERT_NE(demo.window, 0u);
   for (int n = 1; n <= 5; n++) {
      ASSERT_EQ(demo.shows(example_frame(n)), "") << "example " << n;
      tap_key("space");
   }
   // Space at the last example changes nothing and does not end the program.
   EXPECT_EQ(demo.keeps_showing(example_frame(5)), "");
   EXPECT_TRUE(demo.process.running());

   key_down("Escape");
   sleep_for(300ms);
   EXPECT_TRUE(demo.process.running()) << "must end on the release of Esc";
   key_up("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

TEST(Sequence, HeldSpaceStepsExactlyOneExampleOnItsRelease)
{
   Demo demo;
   ASSERT_NE(demo.window, 0u);
   ASSERT_EQ(demo.shows(example_frame(1)), "");

   key_down("space");
   EXPECT_EQ(demo.keeps_showing(example_frame(1), 500ms), "") << "nothing happens while Space is held";
   key_up("space");
   EXPECT_EQ(demo.shows(example_frame(2)), "");
   EXPECT_EQ(demo.keeps_showing(example_frame(2)), "") << "one release, one step";

   tap_key("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

// The spy holds every blit to the screen, so the busy screen can be seen, and
// keys can be put down before the program starts its wait.
TEST(Sequence, BusyScreenThenEscWinsOverSpace)
{
   Demo demo({}, true);
   ASSERT_NE(demo.window, 0u);
   ASSERT_EQ(demo.shows(busy_frame()), "") << "busy screen of example 1";
   demo.open_gate();
   ASSERT_EQ(demo.shows(example_frame(1)), "");

   tap_key("space");
   ASSERT_EQ(demo.shows(busy_frame()), "") << "busy screen of example 2";
   key_down("space"); // both down before the wait after example 2 begins
   key_down("Escape");
   sleep_for(150ms);
   demo.open_gate();
   ASSERT_EQ(demo.shows(example_frame(2)), "");

   // Had Space been taken, its release would now bring up the next busy screen.
   key_up("space");
   EXPECT_EQ(demo.keeps_showing(example_frame(2)), "");
   EXPECT_TRUE(demo.process.running()) << "must end on the release of Esc";
   key_up("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

// Esc put down while Space is still held after a step: the next render is cut
// short, leaving only column 0 of each row new, and the program then ends on
// Esc's release.
TEST(Sequence, EscDuringTheRenderCutsItShort)
{
   Demo demo;
   ASSERT_NE(demo.window, 0u);
   ASSERT_EQ(demo.shows(example_frame(1)), "");
   tap_key("space");
   ASSERT_EQ(demo.shows(example_frame(2)), "");

   key_down("space");
   sleep_for(150ms);
   key_down("Escape");
   sleep_for(150ms);
   key_up("space");

   BitmapPtr partial = make_bitmap(640, 480);
   BitmapPtr third = make_bitmap(640, 480);
   render_example(partial.get(), 2);
   render_example(third.get(), 3);
   blit(third.get(), partial.get(), 0, 0, 0, 0, 1, 480);
   draw_text(partial.get(), NEXT, -1);
   draw_text(partial.get(), QUIT, -1);
   EXPECT_EQ(demo.shows(frame_of(partial.get())), "");

   EXPECT_TRUE(demo.process.running());
   key_up("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

// When a source cannot be allocated, the example is drawn without it and the
// demonstration goes on; the list still frees the others (the sanitizer build
// runs this test with leak checking).
TEST(Sequence, AnAllocationFailureLeavesOutOneSource)
{
   // Example 1 allocates four sources; the ninth allocation is example 2's fifth.
   Demo demo(VelmoraProcess::Environment{{"VELMORA_SPY_FAIL_NEW", "9"}});
   ASSERT_NE(demo.window, 0u);
   ASSERT_EQ(demo.shows(example_frame(1)), "");
   tap_key("space");
   ASSERT_EQ(demo.shows(example_frame(2, 5)), "");
   tap_key("space");
   ASSERT_EQ(demo.shows(example_frame(3)), "");
   tap_key("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
   const auto calls = demo.process.calls();
   EXPECT_EQ(std::count(calls.begin(), calls.end(), "new (nothrow) 40 -> NULL"), 1);
}

// On a display granted at another size the screens follow it, while the
// examples keep their fixed coordinates.
TEST(Sequence, ScreensFollowTheGrantedDisplaySize)
{
   Demo demo(VelmoraProcess::Environment{{"VELMORA_SPY_MODE_SIZE", "800x600"}});
   ASSERT_NE(demo.window, 0u);
   BitmapPtr bmp = make_bitmap(800, 600);
   render_example(bmp.get(), 1);
   textout_ex(bmp.get(), font, NEXT.text, 400 - 116, 295, makecol(0, 0, 0), -1);
   textout_ex(bmp.get(), font, QUIT.text, 400 - 72, 305, makecol(0, 0, 0), -1);
   EXPECT_EQ(demo.shows(frame_of(bmp.get())), "");
   tap_key("Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

} // namespace
