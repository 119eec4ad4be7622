// velmora-render's memory budget where others hold memory too: in a real
// cgroup with a limit, beside a process that holds half of it, the picture is
// refused up front instead of the kernel killing the tool halfway. And the
// threads the budget holds: the default count goes down to fit it, a count
// given with --threads does not.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

const long MiB = 1L << 20;
const char *const MEMORY_HIERARCHY = "/sys/fs/cgroup/memory"; // cgroup v1's memory controller

// The folder of this process's group in the cgroup v1 memory hierarchy, or
// "" and why there is none.
std::string own_memory_group(std::string *why)
{
   std::ifstream in("/proc/self/cgroup");
   for (std::string line; std::getline(in, line);) {
      const std::string::size_type first = line.find(':'), second = line.find(':', first + 1);
      if (second != std::string::npos && line.substr(first + 1, second - first - 1) == "memory") {
         const std::string folder = MEMORY_HIERARCHY + line.substr(second + 1);
         if (fs::exists(folder + "/memory.limit_in_bytes"))
            return folder;
         *why = "the cgroup v1 memory hierarchy is not mounted at " + std::string(MEMORY_HIERARCHY);
         return "";
      }
   }
   *why = "no cgroup v1 memory controller (cgroup v2 alone: a group of the test's own needs delegation)";
   return "";
}

// Writes text to a cgroup file; "" or why it could not.
std::string write_cgroup_file(const std::string &path, const std::string &text)
{
   const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
   const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
   const std::string problem = written ? "" : path + ": " + std::strerror(errno);
   if (fd >= 0)
      close(fd);
   return problem;
}

// Writes text to a file in a child after fork() (only async-signal-safe calls).
bool write_in_child(const char *path, const char *text)
{
   const int fd = open(path, O_WRONLY);
   const ssize_t size = ssize_t(std::strlen(text));
   const bool written = fd >= 0 && write(fd, text, std::size_t(size)) == size;
   return fd >= 0 && close(fd) == 0 && written;
}

// A child group of the test's own in the v1 memory hierarchy, with a limit,
// and a process in it that holds `held` bytes, touched. However the test
// ends, the holder is killed and the group removed.
class HeldCgroup {
public:
   std::string dir;     // the group's folder
   std::string problem; // why the group could not be made (the test is skipped)

   HeldCgroup(long limit, long held)
   {
      const std::string parent = own_memory_group(&problem);
      if (parent.empty())
         return;
      const std::string folder = parent + "/velmora-test-" + std::to_string(getpid());
      if (mkdir(folder.c_str(), 0755) != 0) {
         problem = "cannot make a cgroup in " + parent + ": " + std::strerror(errno);
         return;
      }
      dir = folder;
      if (!(problem = write_cgroup_file(dir + "/memory.limit_in_bytes", std::to_string(limit))).empty())
         return;
      // Where swap is counted, the limit holds for memory and swap together.
      if (fs::exists(dir + "/memory.memsw.limit_in_bytes"))
         write_cgroup_file(dir + "/memory.memsw.limit_in_bytes", std::to_string(limit));
      start_holder(held);
   }

   ~HeldCgroup()
   {
      if (holder_ > 0) {
         kill(holder_, SIGKILL);
         waitpid(holder_, nullptr, 0);
      }
      if (!dir.empty() && rmdir(dir.c_str()) != 0)
         ADD_FAILURE() << "cannot remove the cgroup " << dir << ": " << std::strerror(errno);
   }

   HeldCgroup(const HeldCgroup &) = delete;
   HeldCgroup &operator=(const HeldCgroup &) = delete;

   bool holder_alive() const { return holder_ > 0 && waitpid(holder_, nullptr, WNOHANG) == 0; }

   long usage() const
   {
      std::ifstream in(dir + "/memory.usage_in_bytes");
      long bytes = -1;
      in >> bytes;
      return bytes;
   }

private:
   pid_t holder_ = -1;

   // Forks the holder, which joins the group first (memory is charged where
   // it is touched), touches its memory and says so through a pipe. Where it
   // may, it asks the kernel never to pick it when the group runs out, as a
   // service that others rely on would: then what else runs there is killed.
   void start_holder(long held)
   {
      int ready[2];
      if (pipe2(ready, O_CLOEXEC) != 0) {
         problem = std::string("pipe: ") + std::strerror(errno);
         return;
      }
      const std::string procs = dir + "/cgroup.procs";
      holder_ = fork();
      if (holder_ == 0) {
         if (!write_in_child(procs.c_str(), "0")) // 0: the writing process
            _exit(1);
         write_in_child("/proc/self/oom_score_adj", "-1000"); // refused without CAP_SYS_RESOURCE
         void *memory =
            mmap(nullptr, std::size_t(held), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         if (memory == MAP_FAILED)
            _exit(1);
         std::memset(memory, 1, std::size_t(held));
         if (write(ready[1], "+", 1) != 1)
            _exit(1);
         for (;;)
            pause();
      }
      close(ready[1]);
      char said = 0;
      if (holder_ < 0 || read(ready[0], &said, 1) != 1)
         problem = "the holder could not join the cgroup or touch its memory";
      close(ready[0]);
   }
};

// In a 200 MiB cgroup where another process holds 100 MiB, a 3000000x3 PNG
// needs more than is left: 133.6 MiB even on one thread (three rows of
// 3000000 pixels, the first two held above the third: two bands of 36000000
// bytes; a row renderer of 8 MiB and 32768 columns of 128 bytes; a filtered
// band of 27000003 bytes with its compressed bytes, 9144722, and 1 MiB for
// zlib; and two bands' compressed bytes: 140065657 bytes), 181.0 MiB on two.
// Counting only the limit, the tool went ahead and the group ran out: the
// kernel killed the tool (status 137, its temporary file left behind) or,
// where the holder could not ask to be spared, the holder. Counting what is
// held, the tool refuses at once with a budget below the 84 MiB that the
// limit less the holder and the margin leave, makes no file, and no one is
// killed.
TEST(RenderMemory, RefusedWhereOthersHoldTheCgroupsMemory)
{
   if (!running_as_root())
      GTEST_SKIP() << "a cgroup of the test's own needs root";
   HeldCgroup group(200 * MiB, 100 * MiB);
   if (!group.problem.empty())
      GTEST_SKIP() << group.problem;
   ASSERT_GE(group.usage(), 100 * MiB) << "the holder's memory is charged to the group";

   Scratch scratch;
   ToolSetup setup;
   setup.args = {"--example", "1", "--size", "3000000x3", "-o", "big.png"};
   setup.cgroup = group.dir;
   const ToolRun r = run_tool(scratch, setup);
   EXPECT_EQ(r.status, 1) << "1: refused; 137: killed by the kernel";
   EXPECT_TRUE(group.holder_alive());
   // The budget depends on what the tool itself holds when it starts. The
   // picture: bands of a row held with the 2 above, two of them (72000000
   // bytes); a renderer of 8 MiB of tables, the sort's count (524296) and
   // 32768 columns and a tile more at 128 bytes (13115400); a compressor of
   // 3 filtered rows of 9000001 bytes, a band's compressed bytes (9144722)
   // and 1 MiB, and two bands' compressed bytes: 140598145 bytes.
   const std::string before = "velmora-render: big.png: not enough memory: a 3000000x3 png picture needs 134.1 MiB "
                              "even on one thread, beyond the memory budget of ",
                     after = " MiB (see --threads and --memory)\n";
   ASSERT_GT(r.err.size(), before.size() + after.size()) << r.err;
   ASSERT_EQ(r.err.compare(0, before.size(), before), 0) << r.err;
   ASSERT_EQ(r.err.compare(r.err.size() - after.size(), after.size(), after), 0) << r.err;
   const std::string budget = r.err.substr(before.size(), r.err.size() - before.size() - after.size());
   ASSERT_EQ(budget.find_first_not_of("0123456789."), std::string::npos) << r.err;
   EXPECT_LT(std::stod(budget), 84.0) << "the budget counts what the holder holds";
   EXPECT_EQ(scratch.names(), std::vector<std::string>());
   for (const std::string &name : r.made)
      EXPECT_NE(name.rfind(".velmora-", 0), 0u) << "a temporary file was made: " << name;
}

// A 640x480 PNG needs 14.8 MiB on one thread and 25.9 MiB on two (two
// bands of 409 rows with the 19 above them, 1095680 bytes each; a renderer
// of 8 MiB of tables, the sort's count of 65537 rows (524296) and 640
// columns and a tile of 64 more at 128 bytes, 9003016; a compressor's
// filtered band, 822188, compressed bytes, 802061, and 1 MiB; and the two
// bands' compressed bytes: 15471323 bytes on one thread, 27147164 on two). In a
// budget of 20 MiB the default of one thread per processor goes down to one,
// with the bytes of --threads 1; --threads 2 is refused, naming what fits.
TEST(RenderMemory, DefaultThreadsGoDownToTheBudget)
{
   if (std::thread::hardware_concurrency() < 2)
      GTEST_SKIP() << "one processor: the default is one thread already";
   Scratch scratch;
   const auto render = [&scratch](const std::string &out, std::vector<std::string> options) {
      options.insert(options.end(), {"--example", "1", "--size", "640x480", "-o", out});
      return run_tool(scratch, options);
   };
   const ToolRun one = render("one.png", {"--threads", "1"});
   ASSERT_EQ(one.status, 0) << one.err;
   const ToolRun fitted = render("fit.png", {"--memory", "20M"});
   EXPECT_EQ(fitted.status, 0) << fitted.err;
   EXPECT_EQ(fitted.err, "");
   EXPECT_TRUE(slurp(scratch / "fit.png") == slurp(scratch / "one.png")) << "the same bytes as on one thread";

   const ToolRun given = render("two.png", {"--threads", "2", "--memory", "20M"});
   EXPECT_EQ(given.status, 1);
   EXPECT_EQ(given.err, "velmora-render: two.png: not enough memory: a 640x480 png picture needs 25.9 MiB on 2 "
                        "threads, beyond the memory budget of 20.0 MiB; on one thread it needs 14.8 MiB (see "
                        "--threads and --memory)\n");
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"fit.png", "one.png"}));
}

} // namespace
