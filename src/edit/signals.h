// What becomes of a file being saved when the program is ended by a signal:
// SIGINT, SIGTERM and SIGHUP remove the temporary file of a save or export
// under way (temporary_files.h) and then do what they did before (Allegro's
// own handlers, which close the window). SIGXFSZ is ignored, so that a file
// beyond the size limit is a failed save like any other.
#ifndef VELMORA_EDIT_SIGNALS_H
#define VELMORA_EDIT_SIGNALS_H

// Call once Allegro is started (it sets handlers of its own).
void remove_temporary_files_on_signals();

#endif // VELMORA_EDIT_SIGNALS_H
