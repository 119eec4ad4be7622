/*
 * Puts a handler before the ones already set for the ending signals; it removes temporary files,
 * restores the earlier handler and raises the signal again for it.
 */
#include "edit/signals.h"

#include "files/temporary_files.h"

#include <csignal>

namespace {

const int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlier[sizeof SIGNALS / sizeof SIGNALS[0]];

void end_by_signal(int signal_number)
{
   velmora::remove_temporary_files();
   for (std::size_t i = 0; i < sizeof SIGNALS / sizeof SIGNALS[0]; i++)
      if (SIGNALS[i] == signal_number)
         sigaction(signal_number, &earlier[i], nullptr);
   raise(signal_number); // delivered once this handler returns, to the earlier one
}

} // namespace

void remove_temporary_files_on_signals()
{
   struct sigaction action = {};
   action.sa_handler = end_by_signal;
   sigfillset(&action.sa_mask); // one handler at a time
   for (std::size_t i = 0; i < sizeof SIGNALS / sizeof SIGNALS[0]; i++)
      sigaction(SIGNALS[i], &action, &earlier[i]);
   // Ignored, the signal no longer ends the program, and the write beyond the limit returns an
   // error instead.
   std::signal(SIGXFSZ, SIG_IGN);
}
