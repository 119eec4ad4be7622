// Temporary files that must not outlive the program: a small registry of their
// names, and a way to remove them all that is safe to call from a signal
// handler.
//
// A writer registers its temporary file as soon as it exists and unregisters
// it once the file is renamed into place or removed. A program that ends on a
// signal calls remove_temporary_files() from its handler before it dies, so no
// half-written file is left behind; what a program does on which signal is its
// own choice.
#ifndef VELMORA_TEMPORARY_FILES_H
#define VELMORA_TEMPORARY_FILES_H

namespace velmora {

// Notes a temporary file's path (copied). Returns a slot number for
// unregister_temporary_file(), or -1 when the registry is full (it holds 16)
// or the copy cannot be allocated; the file is then not removed on a signal.
int register_temporary_file(const char *path);

// Forgets the file of a slot (the file itself is left alone). -1 is ignored.
void unregister_temporary_file(int slot);

// Removes every registered file. Async-signal-safe: it only reads the registry
// and calls unlink(); the registry is left as it is.
void remove_temporary_files();

} // namespace velmora

#endif // VELMORA_TEMPORARY_FILES_H
