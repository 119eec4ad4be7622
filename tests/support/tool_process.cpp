#include "support/tool_process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

Scratch::Scratch()
{
   char pattern[] = "/tmp/velmora-render-test-XXXXXX";
   dir = mkdtemp(pattern);
}

Scratch::~Scratch()
{
   std::error_code ignored;
   fs::remove_all(dir, ignored);
}

void Scratch::write(const std::string &name, const std::string &text) const
{
   std::ofstream(dir / name, std::ios::binary) << text;
}

std::vector<std::string> Scratch::names() const
{
   std::vector<std::string> left;
   for (const auto &entry : fs::directory_iterator(dir))
      left.push_back(entry.path().filename());
   std::sort(left.begin(), left.end());
   return left;
}

std::string slurp(const fs::path &p)
{
   std::ifstream in(p, std::ios::binary);
   std::ostringstream s;
   s << in.rdbuf();
   return s.str();
}

bool running_as_root()
{
   return geteuid() == 0;
}

namespace {

// In the child, between fork() and exec(): only async-signal-safe calls.
[[noreturn]] void exec_tool(const ToolSetup &setup, char *const *argv, const char *dir, int in,
                            int out, int err)
{
   if (chdir(dir) != 0)
      _exit(126);
   const int streams[3] = {in, out, err};
   for (int fd = 0; fd < 3; fd++) {
      if (streams[fd] < 0)
         close(fd);
      else if (dup2(streams[fd], fd) < 0)
         _exit(126);
   }
   for (int fd = 3; fd < 1024; fd++)
      close(fd);
   if (setup.memory_limit) {
      const rlimit r = {rlim_t(setup.memory_limit), rlim_t(setup.memory_limit)};
      setrlimit(RLIMIT_AS, &r);
   }
   if (setup.file_size_limit) {
      const rlimit r = {rlim_t(setup.file_size_limit), rlim_t(setup.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &r);
   }
   if (setup.user && (setgid(setup.user) != 0 || setuid(setup.user) != 0))
      _exit(126);
   execv(argv[0], argv);
   _exit(127);
}

} // namespace

ToolRun run_tool(const Scratch &scratch, const ToolSetup &setup)
{
   scratch.write(".stdin", setup.input);
   std::vector<std::string> argv_s = {VELMORA_RENDER};
   argv_s.insert(argv_s.end(), setup.args.begin(), setup.args.end());
   std::vector<char *> argv;
   for (std::string &a : argv_s)
      argv.push_back(a.data());
   argv.push_back(nullptr);

   const std::string in = scratch / ".stdin", out = scratch / ".stdout", err = scratch / ".stderr";
   const int in_fd = setup.close_stdin ? -1 : open(in.c_str(), O_RDONLY | O_CLOEXEC);
   const int out_fd = setup.close_stdout ? -1
                      : setup.stdout_full
                         ? open("/dev/full", O_WRONLY | O_CLOEXEC)
                         : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   int err_fd = -1, terminal = -1;
   if (setup.stderr_on_terminal) {
      if (openpty(&terminal, &err_fd, nullptr, nullptr, nullptr) != 0)
         return {};
   } else {
      err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   }
   const std::string dir = scratch.dir;
   const pid_t pid = fork();
   if (pid == 0)
      exec_tool(setup, argv.data(), dir.c_str(), in_fd, out_fd, err_fd);
   for (int fd : {in_fd, out_fd, err_fd})
      if (fd >= 0)
         close(fd);
   ToolRun r;
   if (pid < 0)
      return r;
   // What the child writes on the terminal, read as it comes so that it never blocks.
   std::string on_terminal;
   std::thread reader;
   if (terminal >= 0)
      reader = std::thread([terminal, &on_terminal] {
         char buffer[4096];
         ssize_t n;
         while ((n = read(terminal, buffer, sizeof buffer)) > 0) // EIO once the child is gone
            on_terminal.append(buffer, std::size_t(n));
      });
   if (setup.while_running)
      setup.while_running(pid);
   int st = 0;
   waitpid(pid, &st, 0);
   if (reader.joinable()) {
      reader.join();
      close(terminal);
   }
   r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
   r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + r.signal;
   r.out = slurp(out);
   r.err = terminal >= 0 ? on_terminal : slurp(err);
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
