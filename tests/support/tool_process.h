// velmora-render run as a real process, the way a user or a script runs it:
// with a file (fresh, appended to as >> does, or removed while open), nothing
// (closed), /dev/full, a terminal or endless text as its standard streams,
// with resource limits, in a cgroup, as another user, with signals ignored,
// or with a system call failing for its temporary files.
#ifndef VELMORA_TESTS_TOOL_PROCESS_H
#define VELMORA_TESTS_TOOL_PROCESS_H

#include "support/scratch.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ToolSetup {
   std::vector<std::string> args;
   std::string input;            // standard input's contents
   std::string endless_input;    // if set: standard input is this, again and again, for ever
   bool close_stdin = false, close_stdout = false;
   bool stdin_deleted = false;   // standard input's file is removed before the tool starts (still open)
   std::string stdout_appends_to; // if set: standard output is this file of the scratch folder, opened
                                  // to append as >> does (out is then "")
   bool stdout_full = false;     // standard output is /dev/full
   bool stdout_on_terminal = false, stderr_on_terminal = false;
   long memory_limit = 0;        // RLIMIT_AS in bytes (ulimit -v), 0: none
   long file_size_limit = 0;     // RLIMIT_FSIZE in bytes (ulimit -f), 0: none
   uid_t user = 0;               // run as this user (needs root), 0: as we are
   std::string cgroup;           // a cgroup's folder the tool joins before it starts, "": none
   std::vector<int> ignored_signals; // ignored from the start, as nohup does
   // "fsync", "close" or "rename": fails with EIO for the tool's temporary
   // files (support/failing_calls.c).
   std::string failing_call;
   // Called with the child's pid once it runs (and before it is waited for).
   std::function<void(pid_t)> while_running;
};

struct ToolRun {
   int status = -1;          // the exit status, or 128 + the signal that ended it
   int signal = 0;           // the signal that ended it, or 0
   std::string out, err;     // standard output and error (what reached a terminal)
   // Every name made in the scratch folder while the tool ran, in order, even
   // if it is gone again.
   std::vector<std::string> made;
};

// Runs velmora-render in the scratch folder (no core files are written).
ToolRun run_tool(const Scratch &scratch, const ToolSetup &setup);
ToolRun run_tool(const Scratch &scratch, const std::vector<std::string> &args,
                 const std::string &input = "");

// A running velmora-render's peak resident memory (VmHWM) in KiB, read
// until it exits: for ToolSetup::while_running.
long peak_memory_kb(pid_t pid);

// Whether the tests run as root (some cases need it: a tmpfs of their own,
// another user).
bool running_as_root();

#endif // VELMORA_TESTS_TOOL_PROCESS_H
