// One whole demonstration under valgrind's memcheck: every example shown and
// stepped through, then Esc. The run fails on any invalid memory access or
// use of an uninitialised value, and on any block the program loses (memory
// still reachable from the library's own globals at exit is not a leak).

#include <gtest/gtest.h>

#include "demo/expected_frames.h"
#include "support/velmora_process.h"

namespace {

TEST(Memcheck, WholeDemonstrationHasNoErrorsAndNoLeaks)
{
   TempDir logs;
   const std::string log = logs.file("memcheck.log");
   Launch launch;
   launch.wrapper = {VALGRIND,
                     "--tool=memcheck",
                     "--leak-check=full",
                     "--show-leak-kinds=definite,indirect",
                     "--errors-for-leak-kinds=definite,indirect",
                     "--error-exitcode=99",
                     "--fair-sched=yes", // the spinning waits must let the X event thread run
                     "--log-file=" + log};
   // Under memcheck everything runs tens of times slower.
   launch.patience = 180s;
   Demo demo(launch);
   ASSERT_NE(demo.window, 0u);
   for (int n = 1; n <= 5; n++) {
      ASSERT_EQ(demo.shows(example_frame(n)), "") << "example " << n;
      tap_key(demo.process, "space");
   }
   tap_key(demo.process, "Escape");
   const std::optional<int> status = demo.process.wait_exit();
   EXPECT_EQ(status, 0) << read_file(log);
}

} // namespace
