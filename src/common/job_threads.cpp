/*
 * Shares numbered jobs among threads through one atomic counter: run_jobs() gives its loop to
 * HELPER_THREADS and runs it too, so jobs run even if no helper starts. That loop's state is on
 * run_jobs()'s stack, so the helpers must be joined before it returns.
 */
#include "common/job_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>

namespace velmora {

int processor_count()
{
#ifndef __EMSCRIPTEN__ // WebAssembly's C library has no CPU affinity
   cpu_set_t allowed;
   if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
      return CPU_COUNT(&allowed);
#endif
   return int(std::max(1u, std::thread::hardware_concurrency()));
}

HELPER_THREADS::HELPER_THREADS(int count, const std::function<void()> &body)
{
   for (int i = 0; i < count; i++) {
      try {
         threads_.emplace_back(body);
      } catch (const std::system_error &) {
         break; // no more threads to be had: the ones there are will do
      }
   }
}

HELPER_THREADS::~HELPER_THREADS()
{
   join();
}

void HELPER_THREADS::join()
{
   for (std::thread &t : threads_)
      if (t.joinable())
         t.join();
}

void run_jobs(int threads, int jobs, const std::function<void(int job)> &job)
{
   std::atomic<int> next{0};
   std::atomic<bool> failed{false};
   std::exception_ptr first_failure;
   std::mutex failure_mutex;
   auto work = [&] {
      // Testing `failed` first keeps a thread from drawing another job once it sees a failure.
      for (int j; !failed && (j = next++) < jobs;) {
         try {
            job(j);
         } catch (...) {
            std::lock_guard<std::mutex> lock(failure_mutex);
            if (!first_failure)
               first_failure = std::current_exception();
            failed = true;
         }
      }
   };
   {
      // The caller works too: 8 threads and 3 jobs start 2 helpers. The block's end joins them, so
      // first_failure is then read without the lock.
      HELPER_THREADS helpers(std::min(threads, jobs) - 1, work);
      work();
   }
   if (first_failure)
      std::rethrow_exception(first_failure);
}

} // namespace velmora
