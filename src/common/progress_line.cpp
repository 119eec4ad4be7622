/*
 * Redraws one percentage line in place on standard error; update() limits how often, and erase()
 * acts only while a drawn line is still up.
 */
#include "common/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace {

const std::chrono::milliseconds DELAY(1000), INTERVAL(100);

} // namespace

PROGRESS_LINE::PROGRESS_LINE(bool enabled, const std::string &label)
   : enabled_(enabled && isatty(2)), label_(label), start_(CLOCK::now()), last_(start_)
{
}

void PROGRESS_LINE::update(const char *what, std::uint64_t done, std::uint64_t total)
{
   if (!enabled_)
      return;
   const CLOCK::time_point now = CLOCK::now();
   // INTERVAL counts only while a line is up, so after erase() the next update may draw at once.
   if (now - start_ < DELAY || (shown_ && now - last_ < INTERVAL))
      return;
   last_ = now;
   shown_ = true;
   // A total of 0 shows 0% instead of dividing by zero.
   const unsigned percent = total ? unsigned(done * 100 / total) : 0;
   std::fprintf(stderr, "\rvelmora-render: %s %s: %3u%%", what, label_.c_str(), percent);
   std::fflush(stderr);
}

void PROGRESS_LINE::erase()
{
   if (!shown_)
      return;
   shown_ = false;
   std::fputs("\r\033[K", stderr); // back to the start, and clear to the end of the line
   std::fflush(stderr);
}
