// A progress line on standard error, for jobs long enough to need one: shown
// only on a terminal, only once the job has run for about a second, redrawn
// in place at most ten times a second, and erased when the job ends.
#ifndef VELMORA_RENDER_PROGRESS_LINE_H
#define VELMORA_RENDER_PROGRESS_LINE_H

#include <chrono>
#include <cstdint>
#include <string>

class PROGRESS_LINE {
 public:
   // Shows nothing at all unless enabled and standard error is a terminal.
   PROGRESS_LINE(bool enabled, const std::string &label);
   ~PROGRESS_LINE() { erase(); }

   // The job is busy with `what`, `done` of `total` units finished.
   void update(const char *what, std::uint64_t done, std::uint64_t total);

   // Removes the line if it is shown (before any other message, and at the end).
   void erase();

 private:
   using CLOCK = std::chrono::steady_clock;
   bool enabled_;
   bool shown_ = false;
   std::string label_;
   CLOCK::time_point start_, last_;
};

#endif // VELMORA_RENDER_PROGRESS_LINE_H
