// How velmora's programs end on a signal: whatever the program was writing is
// cleaned up first (the caller's cleanup, which removes temporary files), and
// the program then ends by that same signal, so that its parent sees what
// ended it (status 128 + N in a shell).
//
// Every catchable signal whose default action ends the process is handled:
// HUP, INT, QUIT, ILL, TRAP, ABRT, BUS, FPE, USR1, SEGV, USR2, PIPE, ALRM,
// TERM, STKFLT, XCPU, VTALRM, PROF, IO, PWR, SYS and the real-time signals.
// SIGXFSZ is ignored instead, so that a file beyond the size limit is a
// failed write like any other. A signal that the program was started with
// ignored (nohup's SIGHUP, SIGINT and SIGQUIT in a shell's background job)
// stays ignored. SIGKILL cannot be caught: nothing can clean up after it.
#ifndef VELMORA_ENDING_SIGNALS_H
#define VELMORA_ENDING_SIGNALS_H

namespace velmora {

// What ends the program once the cleanup is done.
enum class AFTER_CLEANUP {
   DEFAULT_ACTION, // the signal's default action (velmora-render)
   EARLIER_HANDLER // the handler there was before (Allegro's, which closes its window)
};

// Notes which signals the program was started with ignored. Call it first
// thing in main(), before any library (Allegro) sets handlers of its own.
void note_ignored_signals();

// Handles every signal listed above: cleanup() runs (it must be
// async-signal-safe), then the program ends by the signal as `after` says.
// Call it once, after the libraries that set handlers of their own.
void clean_up_on_signals(void (*cleanup)(), AFTER_CLEANUP after);

} // namespace velmora

#endif // VELMORA_ENDING_SIGNALS_H
