// Start-up and shutdown of the real velmora process in a real X server: the
// window, the order of the library calls, and every start-up failure with its
// exit status and message. Failures are injected by the Allegro spy.

#include <gtest/gtest.h>

#include "support/velmora_process.h"

namespace {

const std::vector<std::string> START = {
   "allegro_init -> 0",
   "install_keyboard -> 0",
   "set_color_depth 32",
};
const std::vector<std::string> SHUTDOWN = {
   "destroy_bitmap",
   "set_gfx_mode GFX_TEXT 80 25 -> 0",
   "remove_keyboard",
   "allegro_exit",
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
   a.insert(a.end(), b.begin(), b.end());
   return a;
}

// Once the first example waits for a key, presses Esc and expects the program
// to run on while it is held, and to end normally on its release.
void quit_with_escape(VelmoraProcess &p, Window w)
{
   focus(w);
   p.wait_event("text hit escape to quit", 0);
   press_key(p, "Escape");
   p.runs_for(20ms); // it has looked at the keys again and again
   EXPECT_TRUE(p.running()) << "the program must end on the release of Esc, not on the press";
   EXPECT_FALSE(p.find_event("destroy_bitmap")) << "shutting down while Esc is held";
   release_key(p, "Escape");
   EXPECT_EQ(p.wait_exit(), 0);
}

TEST(Startup, OpensTheTitledWindowAndShutsDownInOrder)
{
   VelmoraProcess p;
   const Window w = find_window(p.pid, VELMORA_TITLE);
   ASSERT_NE(w, 0u) << "no window titled " << VELMORA_TITLE;
   const Frame frame = capture(w);
   EXPECT_EQ(frame.w, 640);
   EXPECT_EQ(frame.h, 480);

   quit_with_escape(p, w);
   EXPECT_EQ(p.calls(), concat(concat(START, {"set_gfx_mode GFX_AUTODETECT_WINDOWED 640 480 -> 0",
                                              "create_bitmap_ex 32 640 480 -> bitmap",
                                              std::string("set_window_title ") + VELMORA_TITLE}),
                               SHUTDOWN));
   EXPECT_EQ(p.xmessages(), "");
}

TEST(Startup, FallsBackToFullScreenWithoutAMessage)
{
   VelmoraProcess p(with_env({{"VELMORA_SPY_FAIL", "windowed"}}));
   const Window w = find_window(p.pid, VELMORA_TITLE);
   ASSERT_NE(w, 0u);
   quit_with_escape(p, w);
   EXPECT_EQ(p.calls(), concat(concat(START, {"set_gfx_mode GFX_AUTODETECT_WINDOWED 640 480 -> -1",
                                              "set_gfx_mode GFX_AUTODETECT_FULLSCREEN 640 480 -> 0",
                                              "create_bitmap_ex 32 640 480 -> bitmap",
                                              std::string("set_window_title ") + VELMORA_TITLE}),
                               SHUTDOWN));
   EXPECT_EQ(p.xmessages(), "");
}

TEST(Startup, BackBufferTakesTheSizeTheDisplayGranted)
{
   VelmoraProcess p(with_env({{"VELMORA_SPY_MODE_SIZE", "800x600"}}));
   const Window w = find_window(p.pid, VELMORA_TITLE);
   ASSERT_NE(w, 0u);
   EXPECT_EQ(capture(w).w, 800);
   quit_with_escape(p, w);
   const auto calls = p.calls();
   ASSERT_GE(calls.size(), 5u);
   EXPECT_EQ(calls[4], "create_bitmap_ex 32 800 600 -> bitmap");
}

struct FailureCase {
   const char *what;
   const char *fail;          // calls the spy makes fail
   int status;                // main's return value as an exit status
   const char *xmessage;      // what the library showed through xmessage
   const char *out;           // what it printed instead (no system driver yet)
   std::vector<std::string> calls;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.what; }

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, EndsAtOnceWithItsStatusAndMessage)
{
   const FailureCase &c = GetParam();
   VelmoraProcess p(with_env({{"VELMORA_SPY_FAIL", c.fail}}));
   const std::optional<int> status = p.wait_exit();
   ASSERT_TRUE(status.has_value()) << "the program did not end by itself";
   EXPECT_EQ(*status, c.status);
   EXPECT_EQ(p.xmessages(), c.xmessage);
   EXPECT_EQ(p.out(), c.out);
   EXPECT_EQ(p.calls(), c.calls); // in particular, no title and no shutdown calls
}

INSTANTIATE_TEST_SUITE_P(
   Cases, StartupFailure,
   ::testing::Values(
      FailureCase{"allegroInit", "allegro_init", 255, "", "Could not initialize Allegro.",
                  {"allegro_init -> -1"}},
      FailureCase{"keyboard", "install_keyboard", 254, "Keyboard failed.\n", "",
                  {"allegro_init -> 0", "install_keyboard -> -1"}},
      FailureCase{"gfxMode", "windowed,fullscreen", 253, "Could not set gfx mode.\n", "",
                  concat(START, {"set_gfx_mode GFX_AUTODETECT_WINDOWED 640 480 -> -1",
                                 "set_gfx_mode GFX_AUTODETECT_FULLSCREEN 640 480 -> -1"})},
      FailureCase{"backBuffer", "create_bitmap_ex", 252, "", "",
                  concat(START, {"set_gfx_mode GFX_AUTODETECT_WINDOWED 640 480 -> 0",
                                 "create_bitmap_ex 32 640 480 -> NULL"})}),
   [](const ::testing::TestParamInfo<FailureCase> &info) { return info.param.what; });

} // namespace
