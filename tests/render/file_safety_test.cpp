// velmora-render where things go wrong while it writes, or would go wrong if
// it wrote: a full disk, the file size and memory limits, a memory budget
// too small for the picture or the sources, a signal halfway through, fsync,
// close or rename failing, a file the user may not write, a link another user
// planted, the output that is the input, closed, full or terminal standard
// streams. Each case checks the exit status, the message, that nothing went
// to standard output, that the file that was there keeps its bytes, and that
// no temporary file is left (nor, where the tool must refuse at once, ever
// made). Then what replacing a file keeps (permissions, links), which links
// in a sticky folder are followed, and a picture far larger than memory would
// allow whole.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <velmora/gradient.h>
#include "support/expected_examples.h"
#include "support/full_disk.h"
#include "support/png_reader.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;

const std::string PRECIOUS = "an earlier picture, not to be lost";
const std::string INTO_PROC =
   "the path leads into /proc, where names stand for processes' open files: nothing there is replaced";
const uid_t NOBODY = 65534;

// Waits until a temporary file of the tool's appears in the folder (or the
// time runs out): the moment a signal is sent.
bool wait_for_temporary_file(const fs::path &dir, std::chrono::seconds limit)
{
   const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
   if (watch < 0)
      return false;
   inotify_add_watch(watch, dir.c_str(), IN_CREATE);
   const auto deadline = std::chrono::steady_clock::now() + limit;
   bool seen = false;
   while (!seen && std::chrono::steady_clock::now() < deadline) {
      for (const auto &entry : fs::directory_iterator(dir))
         if (entry.path().filename().string().rfind(".velmora-", 0) == 0)
            seen = true;
      if (!seen) {
         pollfd p = {watch, POLLIN, 0};
         poll(&p, 1, 100);
         char events[4096];
         while (read(watch, events, sizeof events) > 0) {
         }
      }
   }
   close(watch);
   return seen;
}

struct Hazard {
   const char *what;
   std::vector<std::string> args;
   int status;          // exit status, or 128 + the signal
   std::string message; // standard error, whole (an ECMAScript pattern if message_is_pattern)
   // Sets the stage: files, limits, streams. Returns "" or why the case is skipped.
   std::function<std::string(const Scratch &, ToolSetup *)> arrange;
   std::string target = "keep.png"; // the file that was there, holding PRECIOUS
   std::vector<std::string> left = {"keep.png"}; // all that is in the folder afterwards
   bool up_front = false; // refused before any temporary file is made
   bool message_is_pattern = false;
};

// The same case, refused before anything is written.
Hazard at_once(Hazard h)
{
   h.up_front = true;
   return h;
}

void PrintTo(const Hazard &h, std::ostream *os) { *os << h.what; }

class RenderToolHazard : public ::testing::TestWithParam<Hazard> {};

TEST_P(RenderToolHazard, NothingLostNothingLeft)
{
   const Hazard &h = GetParam();
   Scratch scratch;
   std::unique_ptr<FullDisk> disk;
   if (h.target.rfind("full/", 0) == 0) {
      if (!running_as_root())
         GTEST_SKIP() << "a full disk needs a tmpfs of the test's own: run as root";
      disk.reset(new FullDisk(scratch / "full"));
      ASSERT_TRUE(disk->mounted) << "cannot mount a tmpfs";
   }
   scratch.write(h.target, PRECIOUS);
   if (disk)
      disk->fill();
   ToolSetup setup;
   setup.args = h.args;
   if (h.arrange) {
      const std::string skip = h.arrange(scratch, &setup);
      if (!skip.empty())
         GTEST_SKIP() << skip;
   }
   const ToolRun r = run_tool(scratch, setup);
   EXPECT_EQ(r.status, h.status);
   if (h.message_is_pattern)
      EXPECT_TRUE(std::regex_match(r.err, std::regex(h.message))) << r.err;
   else
      EXPECT_EQ(r.err, h.message);
   EXPECT_EQ(r.out, "") << "nothing goes to standard output";
   EXPECT_EQ(slurp(scratch / h.target), PRECIOUS);
   EXPECT_EQ(scratch.names(), h.left);
   if (disk) {
      EXPECT_EQ(disk->names(), (std::vector<std::string>{"filler", fs::path(h.target).filename()}));
   }
   if (h.up_front) {
      for (const std::string &name : r.made)
         EXPECT_NE(name.rfind(".velmora-", 0), 0u) << "a temporary file was made: " << name;
   }
}

// Each of the tool's ends by a signal, sent once its temporary file exists.
Hazard signal_case(const char *what, int signal_number)
{
   return {what,
           {"--example", "1", "--size", "20000x20000", "-o", "keep.png"},
           128 + signal_number,
           "",
           [signal_number](const Scratch &scratch, ToolSetup *setup) {
              const fs::path dir = scratch.dir;
              setup->while_running = [dir, signal_number](pid_t pid) {
                 EXPECT_TRUE(wait_for_temporary_file(dir, std::chrono::seconds(30)));
                 kill(pid, signal_number);
              };
              return std::string();
           }};
}

std::string not_under_sanitizers()
{
#ifdef VELMORA_SANITIZE
   return "address space limits and AddressSanitizer's shadow memory do not mix";
#else
   return "";
#endif
}

// Under an address-space limit of 160 MB: the budget is what is left of it,
// which depends on what the program has mapped, so the sizes are patterns.
// The default thread count goes down to one before the picture is refused.
Hazard memory_case(const char *what, std::vector<std::string> args, const std::string &target,
                   const std::string &picture)
{
   args.insert(args.end(), {"-o", target});
   Hazard h = {what, args, 1,
               "velmora-render: " + std::regex_replace(target, std::regex("\\."), "\\.") +
                  ": not enough memory: a " + picture +
                  " picture needs [0-9.]+ [MG]iB even on one thread, beyond the memory budget of [0-9.]+ MiB "
                  "\\(see --threads and --memory\\)\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->memory_limit = 160L << 20;
                  return not_under_sanitizers();
               },
               target, {target}, true, true};
   return h;
}

// A memory budget given with --memory, too small for the picture on the
// threads given (none: the default, which goes down to one).
Hazard budget_case(const char *what, const char *size, const char *threads, const char *budget,
                   const std::string &message)
{
   std::vector<std::string> args = {"--example", "1", "--size", size, "--memory", budget, "-o", "keep.png"};
   if (threads)
      args.insert(args.end(), {"--threads", threads});
   return at_once({what, args, 1,
                   "velmora-render: keep.png: not enough memory: a " + std::string(size) + " png picture needs " +
                      message + " (see --threads and --memory)\n",
                   nullptr});
}

// fsync, close or rename failing for the temporary file.
Hazard failing_call_case(const char *what, const char *call)
{
   return {what, {"--example", "1", "-o", "keep.png"}, 1, "velmora-render: keep.png: cannot write: Input/output error\n",
           [call](const Scratch &, ToolSetup *setup) {
              setup->failing_call = call;
              return std::string();
           }};
}

// The output is the sources file itself, reached through `output`, which
// `arrange` makes.
Hazard same_file_case(const char *what, const std::string &output,
                      std::function<void(const Scratch &)> arrange, std::vector<std::string> left)
{
   return at_once({what, {"keep.png", "-o", output}, 2,
                   "velmora-render: " + output + " and keep.png are the same file: the picture would replace its sources\n",
                   [arrange](const Scratch &scratch, ToolSetup *) {
                      arrange(scratch);
                      return std::string();
                   },
                   "keep.png", left});
}

// A symbolic link `planted.png` to `to`, owned by another user (nobody), in a
// world-writable sticky folder where root renders.
Hazard planted_link_case(const char *what, const std::string &to)
{
   return at_once({what, {"--example", "1", "-o", "planted.png"}, 1,
                   "velmora-render: planted.png: cannot write: a symbolic link that another user owns, in a "
                   "world-writable sticky folder, is not followed\n",
                   [to](const Scratch &scratch, ToolSetup *) {
                      if (!running_as_root())
                         return std::string("a link of another user's needs root to make");
                      fs::permissions(scratch.dir, fs::perms::all | fs::perms::sticky_bit);
                      fs::create_symlink(to, scratch / "planted.png");
                      if (lchown((scratch / "planted.png").c_str(), NOBODY, NOBODY) != 0)
                         return std::string("cannot give the link to nobody");
                      return std::string();
                   },
                   "keep.png", {"keep.png", "planted.png"}});
}

// A path that names an open file through /proc: standard input, a file
// removed while open (whose link in /proc reads "NAME (deleted)").
Hazard open_file_case(const char *what, const std::string &output)
{
   return at_once({what, {"--example", "1", "--size", "8x8", "--format", "png", "-o", output}, 1,
                   "velmora-render: " + output + ": cannot write: " + INTO_PROC + "\n",
                   [](const Scratch &scratch, ToolSetup *setup) {
                      setup->stdin_deleted = true;
                      fs::create_symlink("/proc/self/fd/0", scratch / "stdin.png");
                      return std::string();
                   },
                   "keep.png", {"keep.png", "stdin.png"}});
}

Hazard full_disk_case(const char *what, const std::string &extension, const char *size)
{
   const std::string target = "full/keep." + extension;
   return {what, {"--example", "1", "--size", size, "-o", target}, 1,
           "velmora-render: " + target + ": cannot write: No space left on device\n", nullptr, target,
           {"full"}};
}

INSTANTIATE_TEST_SUITE_P(
   Cases, RenderToolHazard,
   ::testing::Values(
      full_disk_case("fullDiskBmp", "bmp", "30x30"), full_disk_case("fullDiskTga", "tga", "300x300"),
      full_disk_case("fullDiskPng", "png", "300x300"),
      Hazard{"fileSizeLimit", {"--example", "1", "--size", "1000x1000", "-o", "keep.bmp"}, 1,
             "velmora-render: keep.bmp: cannot write: File too large\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->file_size_limit = 100 << 10;
                return std::string();
             },
             "keep.bmp", {"keep.bmp"}},
      memory_case("memoryLimitBmp", {"--example", "1", "--size", "16384x4096"}, "keep.bmp", "16384x4096 bmp"),
      memory_case("memoryLimitWidePng", {"--example", "1", "--size", "2000000000x1"}, "keep.png",
                  "2000000000x1 png"),
      // One row: one band, one renderer, one compressor, however many threads.
      budget_case("widePictureOverTheBudget", "2147483647x1", "2", "3G",
                  "26.2 GiB on 2 threads and 26.2 GiB even on one thread, beyond the memory budget of 3.0 GiB"),
      // Two bands of a row (3.2e9 bytes each) held with the row above; a
      // renderer (13115400 bytes: 8 MiB of tables, the sort's count of 65537
      // rows, 524296, and 32768 columns and a tile of 64 more at 128 bytes), a
      // compressor of a filtered row and the one above (2400000002), its
      // compressed bytes (1218754097) and 1 MiB, and the two bands' compressed
      // bytes: 12470426269 bytes on one thread, another renderer and
      // compressor on two: 16103344344.
      budget_case("twoWideRowsOverTheBudget", "400000000x2", "2", "3G",
                  "15.0 GiB on 2 threads and 11.6 GiB even on one thread, beyond the memory budget of 3.0 GiB"),
      // 7680x4320 needs 666.4 MiB on 64 threads, 505.8 MiB on 47 (worked out
      // in files_test.cpp, ThreadsThatFitTheBudget): refused, naming both.
      budget_case("threadsOverTheBudget", "7680x4320", "64", "512M",
                  "666.4 MiB on 64 threads, beyond the memory budget of 512.0 MiB; on 47 threads it needs "
                  "505.8 MiB"),
      // 640x480: 2 bands of 409 rows with the 19 above (1095680 bytes each),
      // a renderer of 8 MiB of tables, the sort's count (524296) and 640
      // columns and a tile more at 128 bytes (9003016), a compressor's
      // filtered band (822188), compressed bytes (802061) and 1 MiB, and the
      // bands' compressed bytes: 15471323 bytes on one thread.
      budget_case("oneThreadOverTheBudget", "640x480", nullptr, "10M",
                  "14.8 MiB even on one thread, beyond the memory budget of 10.0 MiB"),
      at_once({"endlessInput", {"-", "--size", "4x4", "--memory", "64M", "-o", "keep.png"}, 1,
               "velmora-render: <stdin>:181030: not enough memory for more than 181029 sources in the memory "
               "budget of 64.0 MiB (see --memory)\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->endless_input = "point 1 1 1 1 1 1\n";
                  return std::string();
               }}),
      signal_case("sigint", SIGINT), signal_case("sigterm", SIGTERM), signal_case("sighup", SIGHUP),
      signal_case("sigquit", SIGQUIT), signal_case("sigusr1", SIGUSR1), signal_case("sigusr2", SIGUSR2),
      signal_case("sigalrm", SIGALRM), signal_case("sigpipe", SIGPIPE), signal_case("sigxcpu", SIGXCPU),
      signal_case("sigvtalrm", SIGVTALRM), signal_case("sigprof", SIGPROF), signal_case("sigio", SIGIO),
      signal_case("sigpwr", SIGPWR), signal_case("sigsys", SIGSYS), signal_case("sigstkflt", SIGSTKFLT),
      signal_case("sigtrap", SIGTRAP), signal_case("sigabrt", SIGABRT), signal_case("sigbus", SIGBUS),
      signal_case("sigfpe", SIGFPE), signal_case("sigill", SIGILL), signal_case("sigsegv", SIGSEGV),
      signal_case("sigrtmin", SIGRTMIN), signal_case("sigrtmax", SIGRTMAX),
      failing_call_case("fsyncFails", "fsync"), failing_call_case("closeFails", "close"),
      failing_call_case("renameFails", "rename"),
      planted_link_case("plantedLink", "keep.png"), planted_link_case("plantedDanglingLink", "made.png"),
      at_once({"stickyFolderAnotherUsersFile", {"--example", "1", "-o", "keep.png"}, 1,
               "velmora-render: keep.png: cannot write: Operation not permitted: in a sticky folder only the "
               "file's owner or the folder's may replace it\n",
               [](const Scratch &scratch, ToolSetup *setup) {
                  if (!running_as_root())
                     return std::string("another user's file needs root to make");
                  fs::permissions(scratch.dir, fs::perms::all | fs::perms::sticky_bit);
                  fs::permissions(scratch / "keep.png", fs::perms::owner_read | fs::perms::owner_write |
                                                           fs::perms::group_read | fs::perms::group_write |
                                                           fs::perms::others_read | fs::perms::others_write);
                  setup->user = NOBODY; // root's file, writable by all: only the rename is refused
                  return std::string();
               }}),
      same_file_case("sameFileThroughALink", "link.png",
                     [](const Scratch &s) { fs::create_symlink("keep.png", s / "link.png"); },
                     {"keep.png", "link.png"}),
      same_file_case("sameFileThroughAHardLink", "hard.png",
                     [](const Scratch &s) { fs::create_hard_link(s / "keep.png", s / "hard.png"); },
                     {"hard.png", "keep.png"}),
      same_file_case("sameFileThroughAnotherPath", "./keep.png", [](const Scratch &) {}, {"keep.png"}),
      Hazard{"notWritable", {"--example", "1", "-o", "keep.png"}, 1,
             "velmora-render: keep.png: cannot write: Permission denied\n",
             [](const Scratch &scratch, ToolSetup *setup) {
                fs::permissions(scratch / "keep.png", fs::perms::owner_read | fs::perms::group_read |
                                                         fs::perms::others_read);
                if (running_as_root()) { // root may write anything: run as nobody, like a user
                   fs::permissions(scratch.dir, fs::perms::all);
                   setup->user = NOBODY;
                }
                return std::string();
             }},
      // The folder is the cause, and is named.
      at_once({"folderNotWritable", {"--example", "1", "-o", "locked/new.png"}, 1,
               "velmora-render: locked/new.png: cannot write: folder locked: Permission denied\n",
               [](const Scratch &scratch, ToolSetup *setup) {
                  fs::create_directory(scratch / "locked");
                  fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                         fs::perms::group_read | fs::perms::group_exec |
                                                         fs::perms::others_read | fs::perms::others_exec);
                  if (running_as_root()) { // root may write anywhere: run as nobody, like a user
                     fs::permissions(scratch.dir, fs::perms::all);
                     setup->user = NOBODY;
                  }
                  return std::string();
               },
               "keep.png", {"keep.png", "locked"}}),
      Hazard{"closedStandardInput", {"-", "-o", "keep.png"}, 1,
             "velmora-render: <stdin>: cannot read: Bad file descriptor\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->close_stdin = true;
                return std::string();
             }},
      Hazard{"closedStandardOutput", {"--example", "1", "-o", "-", "--format", "png"}, 1,
             "velmora-render: standard output: cannot write: Bad file descriptor\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->close_stdout = true;
                return std::string();
             }},
      Hazard{"fullStandardOutput", {"--example", "1", "-o", "-", "--format=bmp"}, 1,
             "velmora-render: standard output: cannot write: No space left on device\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->stdout_full = true;
                return std::string();
             }},
      at_once({"devStdoutOnATerminal", {"--example", "1", "-o", "/dev/stdout", "--format", "png"}, 1,
               "velmora-render: /dev/stdout: cannot write: not a regular file; only regular files are replaced "
               "(-o - writes to standard output)\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->stdout_on_terminal = true;
                  return std::string();
               }}),
      at_once({"standardOutputIsATerminal", {"-", "-o", "-", "--format", "png"}, 2,
               "velmora-render: standard output is a terminal: redirect it to a file or a program\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->stdout_on_terminal = true;
                  setup->endless_input = "point 1 1 1 1 1 1\n"; // refused before reading it
                  return std::string();
               }}),
      at_once({"standardOutputIsATerminalWithoutFormat", {"--example", "1", "-o", "-"}, 2,
               "velmora-render: standard output is a terminal: redirect it to a file or a program\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->stdout_on_terminal = true;
                  return std::string();
               }}),
      // A log opened with >> keeps its bytes and its inode: the picture never
      // replaces the file behind standard output.
      at_once({"devStdoutAppendingToALog", {"--example", "1", "--size", "8x8", "--format", "png", "-o", "/dev/stdout"},
               1, "velmora-render: /dev/stdout: cannot write: " + INTO_PROC + " (-o - writes to standard output)\n",
               [](const Scratch &, ToolSetup *setup) {
                  setup->stdout_appends_to = "log";
                  return std::string();
               },
               "log", {"log"}}),
      open_file_case("procSelfFdOfARemovedFile", "/proc/self/fd/0"),
      open_file_case("procThreadSelfFdOfARemovedFile", "/proc/thread-self/fd/0"),
      open_file_case("devFdOfARemovedFile", "/dev/fd/0"), open_file_case("devStdinOfARemovedFile", "/dev/stdin"),
      open_file_case("aLinkToProcSelfFd", "stdin.png"),
      Hazard{"helpToAFullStandardOutput", {"--help"}, 1,
             "velmora-render: standard output: No space left on device\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->stdout_full = true;
                return std::string();
             }}),
   [](const ::testing::TestParamInfo<Hazard> &info) { return info.param.what; });

// A signal the tool was started with ignored (nohup's SIGHUP) stays ignored:
// the picture is finished.
TEST(RenderTool, ASignalIgnoredFromTheStartStaysIgnored)
{
   Scratch scratch;
   ToolSetup setup;
   setup.args = {"--example", "1", "--size", "3000x3000", "-o", "out.png"};
   setup.ignored_signals = {SIGHUP};
   const fs::path dir = scratch.dir;
   int sent = -1;
   setup.while_running = [dir, &sent](pid_t pid) {
      EXPECT_TRUE(wait_for_temporary_file(dir, std::chrono::seconds(30)));
      sent = kill(pid, SIGHUP);
   };
   const ToolRun r = run_tool(scratch, setup);
   EXPECT_EQ(sent, 0);
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(slurp(scratch / "out.png").rfind("\x89PNG\r\n\x1a\n", 0), 0u);
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"out.png"}));
}

mode_t mode_of(const fs::path &p)
{
   struct stat st;
   return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_png(const std::string &bytes)
{
   return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

TEST(RenderTool, ReplacingAFileKeepsItsPermissionsAndLinks)
{
   Scratch scratch;
   fs::create_directory(scratch / "real");
   scratch.write("private.png", PRECIOUS);
   chmod((scratch / "private.png").c_str(), 0600);
   scratch.write("real/picture.png", PRECIOUS);
   chmod((scratch / "real/picture.png").c_str(), 0640);
   fs::create_symlink("real/picture.png", scratch / "link.png");
   fs::create_symlink("link.png", scratch / "link-to-link.png");
   fs::create_symlink("real/new.png", scratch / "dangling.png");
   for (const char *output : {"private.png", "link-to-link.png", "dangling.png", "fresh.png"}) {
      const ToolRun r = run_tool(scratch, {"--example", "3", "--size", "16x16", "-o", output});
      EXPECT_EQ(r.status, 0) << output << ": " << r.err;
   }
   EXPECT_TRUE(is_png(slurp(scratch / "private.png")));
   EXPECT_EQ(mode_of(scratch / "private.png"), 0600u);
   // The links stay links, and the files they lead to are replaced or made.
   EXPECT_TRUE(fs::is_symlink(scratch / "link.png"));
   EXPECT_TRUE(fs::is_symlink(scratch / "link-to-link.png"));
   EXPECT_TRUE(fs::is_symlink(scratch / "dangling.png"));
   EXPECT_TRUE(is_png(slurp(scratch / "real/picture.png")));
   EXPECT_EQ(mode_of(scratch / "real/picture.png"), 0640u);
   EXPECT_TRUE(is_png(slurp(scratch / "real/new.png")));
   // A new file gets what any new file gets: 0666 less the umask.
   const mode_t mask = umask(0);
   umask(mask);
   EXPECT_EQ(mode_of(scratch / "fresh.png"), 0666u & ~mask);
   EXPECT_EQ(mode_of(scratch / "real/new.png"), 0666u & ~mask);
   EXPECT_EQ(scratch.names(), (std::vector<std::string>{"dangling.png", "fresh.png", "link-to-link.png",
                                                        "link.png", "private.png", "real"}));
}

// In a world-writable sticky folder a link is followed only if the one who
// renders or the folder's owner owns it; elsewhere, whoever owns it. Run as
// nobody, in a folder of daemon's (uid 1), with links of each owner.
TEST(RenderTool, LinksInAStickyFolderAreFollowedOnlyFromTheirOwnerOrTheFoldersOwner)
{
   if (!running_as_root())
      GTEST_SKIP() << "links of other users need root to make";
   const uid_t DAEMON = 1, BIN = 2;
   const struct {
      const char *what;
      bool sticky;
      uid_t link_owner;
      bool followed;
   } cases[] = {
      {"the renderer's own link", true, NOBODY, true},
      {"the folder owner's link", true, DAEMON, true},
      {"a third user's link", true, BIN, false},
      {"a third user's link, the folder not sticky", false, BIN, true},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      fs::permissions(scratch.dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      const fs::path shared = scratch / "shared";
      fs::create_directory(shared);
      ASSERT_EQ(chown(shared.c_str(), DAEMON, DAEMON), 0);
      fs::permissions(shared, c.sticky ? fs::perms::all | fs::perms::sticky_bit : fs::perms::all);
      scratch.write("shared/real.png", PRECIOUS);
      ASSERT_EQ(chown((shared / "real.png").c_str(), NOBODY, NOBODY), 0);
      fs::create_symlink("real.png", shared / "link.png");
      ASSERT_EQ(lchown((shared / "link.png").c_str(), c.link_owner, c.link_owner), 0);
      ToolSetup setup;
      setup.args = {"--example", "3", "--size", "8x8", "-o", "shared/link.png"};
      setup.user = NOBODY;
      const ToolRun r = run_tool(scratch, setup);
      EXPECT_EQ(r.status, c.followed ? 0 : 1) << c.what << ": " << r.err;
      EXPECT_EQ(is_png(slurp(shared / "real.png")), c.followed) << c.what;
      EXPECT_TRUE(fs::is_symlink(shared / "link.png")) << c.what;
      EXPECT_EQ(names_in(shared), (std::vector<std::string>{"link.png", "real.png"})) << c.what;
   }
}

// The same rule for a link among the folders of the output path: another
// user's link in a sticky folder (sticky/outdir, leading to the victim's own
// folder) is not followed, however the path reaches it, and is named; the
// victim's file keeps its bytes and no temporary file is made beside it. Run
// as nobody (the victim), the sticky folder daemon's, its links of each owner.
TEST(RenderTool, LinksAmongTheOutputsFoldersFollowTheSameRule)
{
   if (!running_as_root())
      GTEST_SKIP() << "links of other users need root to make";
   const uid_t DAEMON = 1, BIN = 2;
   const std::string REFUSED =
      ": a symbolic link that another user owns, in a world-writable sticky folder, is not followed\n";
   const struct {
      const char *what;
      bool sticky;
      uid_t link_owner;
      std::string output;
      std::string message; // "" where the link is followed
   } cases[] = {
      {"a third user's link", true, BIN, "sticky/outdir/precious.png",
       "velmora-render: sticky/outdir/precious.png: cannot write: sticky/outdir" + REFUSED},
      {"a third user's link, through the renderer's own", true, BIN, "mine/precious.png",
       "velmora-render: mine/precious.png: cannot write: sticky/outdir" + REFUSED},
      {"a third user's link, then .. and back", true, BIN, "sticky/outdir/../victim/precious.png",
       "velmora-render: sticky/outdir/../victim/precious.png: cannot write: sticky/outdir" + REFUSED},
      {"the renderer's own link", true, NOBODY, "sticky/outdir/precious.png", ""},
      {"the folder owner's link", true, DAEMON, "mine/precious.png", ""},
      {"a third user's link, the folder not sticky", false, BIN, "sticky/outdir/precious.png", ""},
   };
   for (const auto &c : cases) {
      Scratch scratch;
      fs::permissions(scratch.dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      const fs::path sticky = scratch / "sticky", victim = scratch / "victim";
      fs::create_directory(sticky);
      ASSERT_EQ(chown(sticky.c_str(), DAEMON, DAEMON), 0);
      fs::permissions(sticky, c.sticky ? fs::perms::all | fs::perms::sticky_bit : fs::perms::all);
      fs::create_directory(victim);
      ASSERT_EQ(chown(victim.c_str(), NOBODY, NOBODY), 0);
      scratch.write("victim/precious.png", PRECIOUS);
      ASSERT_EQ(chown((victim / "precious.png").c_str(), NOBODY, NOBODY), 0);
      fs::create_symlink("../victim", sticky / "outdir");
      ASSERT_EQ(lchown((sticky / "outdir").c_str(), c.link_owner, c.link_owner), 0);
      fs::create_symlink("sticky/outdir", scratch / "mine");
      ASSERT_EQ(lchown((scratch / "mine").c_str(), NOBODY, NOBODY), 0);
      ToolSetup setup;
      setup.args = {"--example", "3", "--size", "8x8", "-o", c.output};
      setup.user = NOBODY;
      const ToolRun r = run_tool(scratch, setup);
      const bool followed = c.message.empty();
      EXPECT_EQ(r.status, followed ? 0 : 1) << c.what << ": " << r.err;
      EXPECT_EQ(r.err, c.message) << c.what;
      if (followed)
         EXPECT_TRUE(is_png(slurp(victim / "precious.png"))) << c.what;
      else
         EXPECT_EQ(slurp(victim / "precious.png"), PRECIOUS) << c.what;
      EXPECT_EQ(names_in(victim), (std::vector<std::string>{"precious.png"})) << c.what;
      EXPECT_EQ(names_in(sticky), (std::vector<std::string>{"outdir"})) << c.what;
   }
}

// The memory budget holds what the tool works out a picture takes: given
// just enough (--memory), it renders and its peak stays within it; given a
// little less, it refuses at once. Two rows 16 million pixels wide on two
// threads, a band a row, each held with the row above it (the compressor's
// dictionary): two bands of 2 x 64 MB (256000000 bytes); two row renderers
// of 8 MiB of tables, 524296 bytes for the sort's count of 65537 rows and
// scratch rows of 32768 columns and a tile of 64 more at 128 bytes
// (2 x 13115400); and for PNG, with a filtered row of 48000001 bytes, each of
// two threads' two filtered rows, a second try of 48000001 + 750000 + 4096
// bytes and 1 MiB for zlib (2 x 145802675), and the two bands' compressed
// bytes counted as large (2 x 48754097): 671344344 bytes, 640.2 MiB (between
// 640 and 641 MiB). On one thread, one renderer and one compressor:
// 512426269 bytes, 488.7 MiB.
TEST(RenderTool, StaysWithinTheMemoryBudgetItAccepts)
{
   Scratch scratch;
   scratch.write("keep.png", PRECIOUS);
   ToolSetup setup;
   setup.args = {"--example", "1", "--size", "16000000x2", "--threads", "2", "--memory", "640M", "-o", "keep.png"};
   const ToolRun refused = run_tool(scratch, setup);
   EXPECT_EQ(refused.status, 1);
   EXPECT_EQ(refused.err, "velmora-render: keep.png: not enough memory: a 16000000x2 png picture needs 640.2 MiB "
                          "on 2 threads, beyond the memory budget of 640.0 MiB; on one thread it needs 488.7 MiB "
                          "(see --threads and --memory)\n");
   EXPECT_EQ(slurp(scratch / "keep.png"), PRECIOUS);

   setup.args[7] = "641M";
   long peak_kb = 0;
   setup.while_running = [&peak_kb](pid_t pid) { peak_kb = peak_memory_kb(pid); };
   const ToolRun rendered = run_tool(scratch, setup);
   ASSERT_EQ(rendered.status, 0) << rendered.err;
   std::printf("peak memory of a 16000000x2 PNG: %ld KB\n", peak_kb);
   EXPECT_GT(peak_kb, 0);
#ifndef VELMORA_SANITIZE
   EXPECT_LE(peak_kb, 641 * 1024);
#endif
   EXPECT_TRUE(is_png(slurp(scratch / "keep.png")));
}

// 200 million pixels, streamed: the file decodes to the canvas call's pixels,
// the tool's memory stays far below the picture's 800 MB, and on a terminal a
// job this long shows its progress (a short one shows nothing).
TEST(RenderTool, HugePictureStreamedInBoundedMemoryWithProgress)
{
   Scratch scratch;
   const int W = 20000, H = 10000;
   ToolSetup setup;
   setup.args = {"--example", "1", "--scale", "31.25", "--size", "20000x10000", "--compression=1",
                 "-o", "huge.png"};
   setup.stderr_on_terminal = true;
   long peak_kb = 0;
   setup.while_running = [&peak_kb](pid_t pid) { peak_kb = peak_memory_kb(pid); };
   const ToolRun r = run_tool(scratch, setup);
   ASSERT_EQ(r.status, 0) << r.err;
   std::printf("peak memory of a 20000x10000 PNG: %ld KB\n", peak_kb);
   EXPECT_GT(peak_kb, 0);
#ifndef VELMORA_SANITIZE
   EXPECT_LT(peak_kb, 64 * 1024);
#endif
   EXPECT_EQ(r.err.rfind("\rvelmora-render: rendering huge.png: ", 0), 0u) << r.err;
   EXPECT_NE(r.err.find("%\r\033[K"), std::string::npos);

   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const velmora::SOURCE &s : expected_example(1)) {
      const bool ambient = s.kind == GS_AMBIENT;
      add_gradient_source(&list, s.kind, ambient ? s.x : int(s.x * 31.25 + 0.5),
                          ambient ? s.y : int(s.y * 31.25 + 0.5), s.r, s.g, s.b,
                          ambient ? s.radius : int(s.radius * 31.25 + 0.5));
   }
   PngRows file(scratch / "huge.png");
   ASSERT_EQ(file.width, png_uint_32(W));
   ASSERT_EQ(file.height, png_uint_32(H));
   Frame expected(W, 1);
   std::vector<std::uint32_t> row;
   int differing_rows = 0;
   for (int y = 0; y < H && differing_rows < 5; y++) {
      const GRADIENT_CANVAS canvas = xrgb_canvas(expected, 0, y);
      ASSERT_EQ(render_gradient_canvas(&canvas, &list), 0);
      ASSERT_TRUE(file.read(&row)) << "row " << y;
      for (int x = 0; x < W; x++)
         if (row[x] != expected.pixels[x]) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << row[x] << ", not "
                          << expected.pixels[x];
            differing_rows++;
            break;
         }
   }
   free_gradient_list(&list);

   setup.args = {"--example", "1", "-o", "small.png"};
   const ToolRun quick = run_tool(scratch, setup);
   EXPECT_EQ(quick.status, 0);
   EXPECT_EQ(quick.err, "");
}

} // namespace
