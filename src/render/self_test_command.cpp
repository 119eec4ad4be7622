/*
 * Runs the planned checks and prints a line as each one finishes, gathering the differing ones to
 * name them together on standard error at the end. A difference settles the exit status before the
 * state of the output is looked at, so an output that cannot be written gets its own message only
 * when every check matches.
 */
#include "render/self_test_command.h"

#include "gradient/self_test.h"

#include <cstdio>
#include <string>
#include <vector>

int run_self_test_command(bool full)
{
   int checks = 0;
   // Once a print or flush fails this stays false and the && skips all later printing, while the
   // checks still run and are counted.
   bool written = true;
   std::vector<std::string> differing;
   const int differ = velmora::run_self_test(velmora::self_test_plan(full), [&](const velmora::SELF_TEST_CHECK &c) {
      checks++;
      if (!c.passed())
         differing.push_back(c.what + " (" + c.kernels + ", " + std::to_string(c.threads) +
                             (c.threads == 1 ? " thread)" : " threads)"));
      // A line at a time, as each check is done: the full run takes minutes.
      written = written && std::printf("%s\n", velmora::self_test_line(c).c_str()) > 0 && std::fflush(stdout) == 0;
   });
   if (differ) {
      std::fprintf(stderr, "velmora-render: self-test: %d of %d checks differ from what is published:", differ, checks);
      for (const std::string &d : differing)
         std::fprintf(stderr, "\n   %s", d.c_str());
      std::fprintf(stderr, "\n");
      return 1;
   }
   written = written && std::printf("velmora-render: self-test: all %d checks match\n", checks) > 0 &&
             std::fflush(stdout) == 0;
   if (!written) {
      std::fprintf(stderr, "velmora-render: self-test: standard output cannot be written\n");
      return 1;
   }
   return 0;
}
