// velmora-render run as a real process, the way a user or a script runs it:
// with a file, nothing (closed) or /dev/full as its standard streams, with
// resource limits, as another user, or with standard error on a terminal.
#ifndef VELMORA_TESTS_TOOL_PROCESS_H
#define VELMORA_TESTS_TOOL_PROCESS_H

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A scratch folder that goes away at the end of the test.
struct Scratch {
   std::filesystem::path dir;
   Scratch();
   ~Scratch();
   std::filesystem::path operator/(const std::string &name) const { return dir / name; }
   void write(const std::string &name, const std::string &text) const;
   // The names in the folder, sorted (dot files included).
   std::vector<std::string> names() const;
};

// A file's bytes ("" if it cannot be read).
std::string slurp(const std::filesystem::path &p);

struct ToolSetup {
   std::vector<std::string> args;
   std::string input;            // standard input's contents
   bool close_stdin = false, close_stdout = false;
   bool stdout_full = false;     // standard output is /dev/full
   long memory_limit = 0;        // RLIMIT_AS in bytes (ulimit -v), 0: none
   long file_size_limit = 0;     // RLIMIT_FSIZE in bytes (ulimit -f), 0: none
   uid_t user = 0;               // run as this user (needs root), 0: as we are
   bool stderr_on_terminal = false;
   // Called with the child's pid once it runs (and before it is waited for).
   std::function<void(pid_t)> while_running;
};

struct ToolRun {
   int status = -1;          // the exit status, or 128 + the signal that ended it
   int signal = 0;           // the signal that ended it, or 0
   std::string out, err;     // standard output and error
};

// Runs velmora-render in the scratch folder.
ToolRun run_tool(const Scratch &scratch, const ToolSetup &setup);
ToolRun run_tool(const Scratch &scratch, const std::vector<std::string> &args,
                 const std::string &input = "");

// Whether the tests run as root (some cases need it: a tmpfs of their own,
// another user).
bool running_as_root();

#endif // VELMORA_TESTS_TOOL_PROCESS_H
