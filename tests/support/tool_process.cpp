#include "support/tool_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

bool running_as_root()
{
   return geteuid() == 0;
}

namespace {

// The child's side of the run, set up before fork(): the child itself may
// only make async-signal-safe calls.
struct CHILD {
   char *const *argv;
   char *const *envp;
   const char *dir;
   int streams[3]; // -1: closed
   const ToolSetup &setup;
   const char *cgroup_procs; // nullptr: stays in the caller's cgroup
};

// Moves the calling process into the cgroup whose cgroup.procs file is
// given (only async-signal-safe calls: it runs between fork() and exec()).
bool join_cgroup(const char *procs)
{
   char digits[24], *p = digits + sizeof digits;
   for (pid_t pid = getpid(); pid > 0; pid /= 10)
      *--p = char('0' + pid % 10);
   const int fd = open(procs, O_WRONLY | O_CLOEXEC);
   const ssize_t size = digits + sizeof digits - p;
   const bool joined = fd >= 0 && write(fd, p, std::size_t(size)) == size;
   if (fd >= 0 && close(fd) != 0)
      return false;
   return joined;
}

[[noreturn]] void exec_tool(const CHILD &c)
{
   if (chdir(c.dir) != 0)
      _exit(126);
   for (int fd = 0; fd < 3; fd++) {
      if (c.streams[fd] < 0)
         close(fd);
      else if (dup2(c.streams[fd], fd) < 0)
         _exit(126);
   }
   for (int fd = 3; fd < 1024; fd++)
      close(fd);
   const struct {
      int resource;
      long value;
   } limits[] = {{RLIMIT_AS, c.setup.memory_limit}, {RLIMIT_FSIZE, c.setup.file_size_limit}};
   for (const auto &l : limits)
      if (l.value) {
         const rlimit r = {rlim_t(l.value), rlim_t(l.value)};
         setrlimit(l.resource, &r);
      }
   const rlimit no_core = {0, 0}; // a signal that dumps core leaves no file in the scratch folder
   setrlimit(RLIMIT_CORE, &no_core);
   for (int s : c.setup.ignored_signals)
      signal(s, SIG_IGN);
   if (c.cgroup_procs && !join_cgroup(c.cgroup_procs))
      _exit(126);
   if (c.setup.user && (setgid(c.setup.user) != 0 || setuid(c.setup.user) != 0))
      _exit(126);
   execve(c.argv[0], c.argv, c.envp);
   _exit(127);
}

// A terminal for one standard stream: what the tool writes there is read as
// it comes, so that the tool never blocks on it.
struct TERMINAL {
   int ours = -1, tools = -1;
   std::string got;
   std::thread reader;

   bool open() { return openpty(&ours, &tools, nullptr, nullptr, nullptr) == 0; }
   void start_reading()
   {
      reader = std::thread([this] {
         char buffer[4096];
         ssize_t n;
         while ((n = read(ours, buffer, sizeof buffer)) > 0) // EIO once the tool is gone
            got.append(buffer, std::size_t(n));
      });
   }
   ~TERMINAL()
   {
      if (reader.joinable())
         reader.join();
      if (ours >= 0)
         close(ours);
   }
};

// Standard input that never ends: the line again and again, until the tool
// stops reading (a socket, so that the writer sees that without SIGPIPE).
struct ENDLESS {
   int ours = -1, tools = -1;
   std::thread writer;

   void start_writing(const std::string &line)
   {
      writer = std::thread([this, line] {
         std::string block;
         while (block.size() < 65536)
            block += line;
         while (send(ours, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
         }
      });
   }
   ~ENDLESS()
   {
      if (writer.joinable())
         writer.join();
      if (ours >= 0)
         close(ours);
   }
};

// The names made in a folder, from the events of a watch set up before the run.
std::vector<std::string> names_made(int watch)
{
   std::vector<std::string> made;
   alignas(inotify_event) char events[64 * 1024];
   ssize_t n;
   while ((n = read(watch, events, sizeof events)) > 0)
      for (char *p = events; p < events + n;) {
         const auto *e = reinterpret_cast<const inotify_event *>(p);
         if (e->len)
            made.push_back(e->name);
         p += sizeof(inotify_event) + e->len;
      }
   return made;
}

std::vector<std::string> environment(const ToolSetup &setup)
{
   std::vector<std::string> env;
   for (char **e = environ; *e; e++)
      env.push_back(*e);
   if (!setup.failing_call.empty()) {
      env.push_back(std::string("LD_PRELOAD=") + FAILING_CALLS_LIBRARY);
      env.push_back("VELMORA_FAIL_CALL=" + setup.failing_call);
      // A sanitized build wants its runtime first; the shim only forwards calls.
      const char *asan = getenv("ASAN_OPTIONS");
      env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
   }
   return env;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
   std::vector<char *> p;
   for (std::string &s : strings)
      p.push_back(s.data());
   p.push_back(nullptr);
   return p;
}

} // namespace

ToolRun run_tool(const Scratch &scratch, const ToolSetup &setup)
{
   scratch.write(".stdin", setup.input);
   std::vector<std::string> args = {VELMORA_RENDER};
   args.insert(args.end(), setup.args.begin(), setup.args.end());
   std::vector<std::string> env = environment(setup);
   const std::vector<char *> argv = pointers(args), envp = pointers(env);

   const std::string in = scratch / ".stdin", out = scratch / ".stdout", err = scratch / ".stderr";
   ToolRun r;
   TERMINAL out_terminal, err_terminal;
   ENDLESS endless;
   int pair[2] = {-1, -1};
   if ((setup.stdout_on_terminal && !out_terminal.open()) || (setup.stderr_on_terminal && !err_terminal.open()) ||
       (!setup.endless_input.empty() && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0))
      return r;
   endless.ours = pair[0];
   endless.tools = pair[1];
   const int in_fd = setup.close_stdin               ? -1
                     : !setup.endless_input.empty() ? endless.tools
                                                    : open(in.c_str(), O_RDONLY | O_CLOEXEC);
   const std::string appended = setup.stdout_appends_to.empty() ? "" : scratch.file(setup.stdout_appends_to);
   const int out_fd = setup.close_stdout         ? -1
                      : setup.stdout_on_terminal ? out_terminal.tools
                      : setup.stdout_full        ? open("/dev/full", O_WRONLY | O_CLOEXEC)
                      : !appended.empty()        ? open(appended.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                                                 : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   const int err_fd = setup.stderr_on_terminal
                         ? err_terminal.tools
                         : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   if (setup.stdin_deleted)
      unlink(in.c_str());
   const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
   inotify_add_watch(watch, scratch.dir.c_str(), IN_CREATE);

   const std::string dir = scratch.dir, procs = setup.cgroup + "/cgroup.procs";
   const CHILD child{argv.data(), envp.data(), dir.c_str(), {in_fd, out_fd, err_fd}, setup,
                     setup.cgroup.empty() ? nullptr : procs.c_str()};
   const pid_t pid = fork();
   if (pid == 0)
      exec_tool(child);
   for (int fd : {in_fd, out_fd, err_fd})
      if (fd >= 0)
         close(fd);
   out_terminal.tools = err_terminal.tools = endless.tools = -1;
   if (pid < 0) {
      close(watch);
      return r;
   }
   if (setup.stdout_on_terminal)
      out_terminal.start_reading();
   if (setup.stderr_on_terminal)
      err_terminal.start_reading();
   if (!setup.endless_input.empty())
      endless.start_writing(setup.endless_input);
   if (setup.while_running)
      setup.while_running(pid);
   int st = 0;
   waitpid(pid, &st, 0);
   r.made = names_made(watch);
   close(watch);
   for (TERMINAL *t : {&out_terminal, &err_terminal})
      if (t->reader.joinable())
         t->reader.join();
   r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
   r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + r.signal;
   r.out = setup.stdout_on_terminal ? out_terminal.got : appended.empty() ? slurp(out) : "";
   r.err = setup.stderr_on_terminal ? err_terminal.got : slurp(err);
   for (const char *f : {".stdin", ".stdout", ".stderr"})
      fs::remove(scratch / f);
   return r;
}

ToolRun run_tool(const Scratch &scratch, const std::vector<std::string> &args, const std::string &input)
{
   ToolSetup setup;
   setup.args = args;
   setup.input = input;
   return run_tool(scratch, setup);
}

// (The rusage of a child counts the memory of the process it was forked from,
// so it cannot tell.) Memory grows at the start and stays level while the
// bands stream, so reading every 20 ms misses nothing that matters.
long peak_memory_kb(pid_t pid)
{
   namespace fs = std::filesystem;
   const std::string status = "/proc/" + std::to_string(pid) + "/status";
   const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
   long peak = 0;
   for (;;) {
      // Until exec(), the child is a copy of this test program: not measured.
      std::error_code gone;
      if (fs::read_symlink(exe, gone).filename() != "velmora-render" && !gone) {
         usleep(1000);
         continue;
      }
      std::ifstream in(status);
      std::string line;
      bool found = false;
      while (std::getline(in, line))
         if (line.rfind("VmHWM:", 0) == 0) {
            peak = std::max(peak, std::stol(line.substr(6)));
            found = true;
         }
      if (!found) // gone, or a zombie without memory
         return peak;
      usleep(20000);
   }
}
