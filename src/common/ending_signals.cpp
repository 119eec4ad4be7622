// The handler is one function for every signal; what it restores before the
// signal is raised again is kept per signal, set before the handler is
// installed and never changed afterwards, so the handler only reads it.

#include "common/ending_signals.h"

#include <signal.h>

#include <atomic>
#include <vector>

namespace velmora {

namespace {

// The signals whose default action ends the process, less SIGKILL and
// SIGSTOP (which cannot be caught) and SIGXFSZ (ignored instead); the
// real-time ones are added at run time (SIGRTMIN is not a constant).
const int FIXED_SIGNALS[] = {
   SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
   SIGSTKFLT,
#endif
#ifdef SIGPWR
   SIGPWR,
#endif
};

std::vector<int> ending_signals()
{
   std::vector<int> all(std::begin(FIXED_SIGNALS), std::end(FIXED_SIGNALS));
   for (int s = SIGRTMIN; s <= SIGRTMAX; s++)
      all.push_back(s);
   return all;
}

bool ignored_at_start[NSIG];
bool ignored_noted = false;

std::atomic<void (*)()> cleanup_function{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free,
              "the handler reads the cleanup function: its pointer must be lock-free");
struct sigaction after_cleanup[NSIG]; // what each signal does once cleaned up

void end_by_signal(int signal_number)
{
   if (void (*cleanup)() = cleanup_function.load())
      cleanup();
   sigaction(signal_number, &after_cleanup[signal_number], nullptr);
   // The signal is blocked in its own handler: raised again, it is delivered
   // (to the action just restored) as soon as the handler returns.
   raise(signal_number);
}

bool is_ignored(int signal_number)
{
   struct sigaction now;
   return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

} // namespace

void note_ignored_signals()
{
   for (int s : ending_signals())
      ignored_at_start[s] = is_ignored(s);
   ignored_noted = true;
}

void clean_up_on_signals(void (*cleanup)(), AFTER_CLEANUP after)
{
   cleanup_function = cleanup;
   struct sigaction action = {};
   action.sa_handler = end_by_signal;
   sigfillset(&action.sa_mask); // one handler at a time
   struct sigaction ignore = {};
   ignore.sa_handler = SIG_IGN;
   for (int s : ending_signals()) {
      if (ignored_noted ? ignored_at_start[s] : is_ignored(s)) {
         sigaction(s, &ignore, nullptr); // the user's choice, over any library's handler
         continue;
      }
      struct sigaction earlier;
      sigaction(s, nullptr, &earlier);
      after_cleanup[s] = earlier;
      if (after == AFTER_CLEANUP::DEFAULT_ACTION) {
         after_cleanup[s] = {};
         after_cleanup[s].sa_handler = SIG_DFL;
      }
      sigaction(s, &action, nullptr);
   }
   sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace velmora
