// The whole demonstration, end to end: the real program in a real X server,
// driven by real key events, its window captured and compared pixel by pixel
// with the frames of expected_frames.h, so that a changed example, prompt,
// position or key rule makes these tests fail.

#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>

#include "demo/expected_frames.h"
#include "support/memory_bitmaps.h"
#include "support/velmora_process.h"

namespace {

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
   Demo demo(holding_blits());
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
   Demo demo(with_env({{"VELMORA_SPY_FAIL_NEW", "9"}}));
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
   Demo demo(with_env({{"VELMORA_SPY_MODE_SIZE", "800x600"}}));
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
