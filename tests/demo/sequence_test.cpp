// The whole demonstration, end to end: the real program in a real X server,
// driven by real key events, its window captured and compared pixel by pixel
// with the frames of expected_frames.h, so that a changed example, prompt,
// position or key rule makes these tests fail. What must not happen is
// checked in the order of the spy's events (the busy screen drawn before a
// key's release, the shutdown begun while Esc is held), once the program has
// had the time to do it: its main thread has run while it waited.

#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <string>

#include "demo/expected_frames.h"
#include "support/memory_bitmaps.h"
#include "support/velmora_process.h"

namespace {

const std::string BUSY_TEXT = std::string("text ") + BUSY.text;

// Where the busy screen was drawn from event `from` on.
std::vector<std::size_t> busy_screens(const VelmoraProcess &p, std::size_t from)
{
   std::vector<std::size_t> at;
   const std::vector<std::string> events = p.events();
   for (std::size_t i = from; i < events.size(); i++)
      if (events[i] == BUSY_TEXT)
         at.push_back(i);
   return at;
}

// Holds Esc until the program has looked at it for a while, expects it to
// run on, and lets go: the program must end then, and only then.
void expect_end_on_the_release_of_escape(VelmoraProcess &p)
{
   press_key(p, "Escape");
   p.runs_for(20ms);
   EXPECT_TRUE(p.running()) << "must end on the release of Esc";
   EXPECT_FALSE(p.find_event("destroy_bitmap")) << "shutting down while Esc is held";
   release_key(p, "Escape");
   EXPECT_EQ(p.wait_exit(), 0);
}

TEST(Sequence, ShowsTheFiveExamplesInOrderAndEndsOnEsc)
{
   Demo demo;
   ASSERT_NE(demo.window, 0u);
   for (int n = 1; n <= 5; n++) {
      ASSERT_EQ(demo.shows(example_frame(n)), "") << "example " << n;
      if (n < 5)
         tap_key(demo.process, "space");
   }
   // Space at the last example changes nothing and does not end the program.
   const std::size_t last = demo.process.event_count();
   tap_key(demo.process, "space");
   demo.process.runs_for(20ms);
   EXPECT_EQ(busy_screens(demo.process, last), std::vector<std::size_t>{}) << "a step after the last example";
   EXPECT_EQ(frame_difference(capture(demo.window), example_frame(5)), "");
   EXPECT_TRUE(demo.process.running());

   expect_end_on_the_release_of_escape(demo.process);
}

TEST(Sequence, HeldSpaceStepsExactlyOneExampleOnItsRelease)
{
   Demo demo;
   ASSERT_NE(demo.window, 0u);
   ASSERT_EQ(demo.shows(example_frame(1)), "");

   const std::size_t pressed = demo.process.event_count();
   press_key(demo.process, "space");
   demo.process.runs_for(20ms);
   EXPECT_EQ(busy_screens(demo.process, pressed), std::vector<std::size_t>{}) << "nothing happens while Space is held";
   release_key(demo.process, "space");
   EXPECT_EQ(demo.shows(example_frame(2)), "");
   demo.process.runs_for(20ms); // waiting for the next key
   const std::size_t released = *demo.process.find_event("key up " + std::to_string(KEY_SPACE), pressed);
   const std::vector<std::size_t> steps = busy_screens(demo.process, pressed);
   ASSERT_EQ(steps.size(), 1u) << "one release, one step";
   EXPECT_GT(steps[0], released) << "the step came before the release";

   tap_key(demo.process, "Escape");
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

   const std::size_t shown = demo.process.event_count();
   tap_key(demo.process, "space");
   ASSERT_EQ(demo.shows(busy_frame()), "") << "busy screen of example 2";
   demo.process.wait_event("blit held", shown); // example 2 rendered, the wait not begun
   put_key_down(demo.process, "space");          // both down before it begins
   put_key_down(demo.process, "Escape");
   demo.open_gate();
   ASSERT_EQ(demo.shows(example_frame(2)), "");

   // Had Space been taken, its release would now bring up the next busy screen.
   const std::size_t space_up = demo.process.event_count();
   release_key(demo.process, "space");
   demo.process.runs_for(20ms);
   EXPECT_EQ(busy_screens(demo.process, space_up), std::vector<std::size_t>{});
   EXPECT_EQ(frame_difference(capture(demo.window), example_frame(2)), "");
   EXPECT_TRUE(demo.process.running()) << "must end on the release of Esc";
   EXPECT_FALSE(demo.process.find_event("destroy_bitmap"));
   release_key(demo.process, "Escape");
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
   tap_key(demo.process, "space");
   ASSERT_EQ(demo.shows(example_frame(2)), "");

   press_key(demo.process, "space"); // seen: the program waits for its release
   put_key_down(demo.process, "Escape");
   release_key(demo.process, "space");

   BitmapPtr partial = make_bitmap(640, 480);
   BitmapPtr third = make_bitmap(640, 480);
   render_example(partial.get(), 2);
   render_example(third.get(), 3);
   blit(third.get(), partial.get(), 0, 0, 0, 0, 1, 480);
   draw_text(partial.get(), NEXT, -1);
   draw_text(partial.get(), QUIT, -1);
   EXPECT_EQ(demo.shows(frame_of(partial.get())), "");

   EXPECT_TRUE(demo.process.running());
   release_key(demo.process, "Escape");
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
   tap_key(demo.process, "space");
   ASSERT_EQ(demo.shows(example_frame(2, 5)), "");
   tap_key(demo.process, "space");
   ASSERT_EQ(demo.shows(example_frame(3)), "");
   tap_key(demo.process, "Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
   const auto calls = demo.process.calls();
   // One record's allocation failed, whatever size the list gives its records.
   const auto failed_new = [](const std::string &call) {
      return call.rfind("new (nothrow) ", 0) == 0 && call.size() > 8 &&
             call.compare(call.size() - 8, 8, " -> NULL") == 0;
   };
   EXPECT_EQ(std::count_if(calls.begin(), calls.end(), failed_new), 1);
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
   tap_key(demo.process, "Escape");
   EXPECT_EQ(demo.process.wait_exit(), 0);
}

} // namespace
