// The one way velmora's programs run work on threads beside the calling
// one: helper threads running a loop of the caller's, or jobs shared out
// among threads. Nothing else in velmora starts a thread.
//
// Threads are a convenience, never a condition: where the system gives no
// more (std::system_error), the work is done by the threads there are, the
// calling one at least, with the same results.
#ifndef VELMORA_JOB_THREADS_H
#define VELMORA_JOB_THREADS_H

#include <functional>
#include <thread>
#include <vector>

namespace velmora {

// How many processors this process may run on: those its CPU affinity
// allows (taskset, a container's cpuset), else what the C++ library
// reports; at least 1.
int processor_count();

// Threads that each run body() once, beside the calling thread; joined by
// join() or when destroyed. body() must return once the caller has told it
// to (it owns the means), and must not throw.
class HELPER_THREADS {
 public:
   // Starts up to `count` threads (none for count <= 0); fewer where the
   // system gives no more.
   HELPER_THREADS(int count, const std::function<void()> &body);
   ~HELPER_THREADS();
   HELPER_THREADS(const HELPER_THREADS &) = delete;
   HELPER_THREADS &operator=(const HELPER_THREADS &) = delete;

   // How many were started.
   int started() const { return int(threads_.size()); }

   // Waits for every one of them to return.
   void join();

 private:
   std::vector<std::thread> threads_;
};

// Runs job(0) .. job(jobs - 1), each once, in any order, on the calling
// thread and up to threads - 1 helpers; returns when every job has run. The
// first exception a job throws is thrown here once every thread is done (the
// jobs not yet begun are then skipped).
void run_jobs(int threads, int jobs, const std::function<void(int job)> &job);

} // namespace velmora

#endif // VELMORA_JOB_THREADS_H
