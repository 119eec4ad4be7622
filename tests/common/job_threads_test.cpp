// The threads work runs on: every job once whatever the number of threads,
// a job's exception brought back to the caller, helper threads joined, and
// the processors counted from the affinity mask.

#include <gtest/gtest.h>

#include "common/job_threads.h"

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velmora;

namespace {

TEST(JobThreads, EveryJobRunsOnceOnAnyNumberOfThreads)
{
   const struct {
      int threads, jobs;
   } cases[] = {{1, 0}, {1, 5}, {4, 0}, {4, 1}, {4, 3}, {4, 100}, {16, 1000}, {0, 7}, {-2, 7}};
   for (const auto &c : cases) {
      std::vector<std::atomic<int>> runs(std::size_t(c.jobs));
      run_jobs(c.threads, c.jobs, [&runs](int job) { runs[std::size_t(job)]++; });
      for (int j = 0; j < c.jobs; j++)
         EXPECT_EQ(runs[std::size_t(j)], 1) << c.threads << " threads, " << c.jobs << " jobs: job " << j;
   }
}

TEST(JobThreads, AJobsExceptionReachesTheCallerAndStopsTheRest)
{
   for (const int threads : {1, 3}) {
      std::atomic<int> ran{0};
      try {
         run_jobs(threads, 100000, [&ran](int job) {
            ran++;
            if (job == 10)
               throw std::runtime_error("job 10 failed");
         });
         ADD_FAILURE() << threads << " threads: no exception";
      } catch (const std::runtime_error &e) {
         EXPECT_EQ(std::string(e.what()), "job 10 failed") << threads << " threads";
      }
      // On one thread the jobs come in order: none after the failure begins.
      // (On more, the others may run all the rest while the failing one
      // waits for a processor: nothing to count on there.)
      if (threads == 1) {
         EXPECT_EQ(ran, 11);
      }
   }
}

TEST(JobThreads, HelpersEachRunTheirBodyAndAreJoined)
{
   std::atomic<int> ran{0};
   {
      HELPER_THREADS none(0, [&ran] { ran++; });
      EXPECT_EQ(none.started(), 0);
   }
   EXPECT_EQ(ran, 0);
   std::atomic<bool> go{false};
   {
      HELPER_THREADS three(3, [&] {
         while (!go) {
         }
         ran++;
      });
      EXPECT_EQ(three.started(), 3);
      go = true;
   } // joined here: every body has returned
   EXPECT_EQ(ran, 3);
}

TEST(JobThreads, ProcessorsAreThoseTheAffinityAllows)
{
   cpu_set_t before;
   ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
   EXPECT_EQ(processor_count(), CPU_COUNT(&before));
   cpu_set_t one;
   CPU_ZERO(&one);
   for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
      if (CPU_ISSET(cpu, &before)) {
         CPU_SET(cpu, &one);
         break;
      }
   ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
   const int counted = processor_count();
   ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
   EXPECT_EQ(counted, 1);
}

} // namespace
