// velmora-render where things go wrong while it writes: a full disk, the file
// size and memory limits, a signal halfway through, a file the user may not
// write, closed or full standard streams. Each case checks the exit status,
// the message, that the file that was there keeps its bytes, and that no
// temporary file is left. Then what replacing a file keeps (permissions,
// links), and a picture far larger than memory would allow whole.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sources/examples.h"
#include <velmora/gradient.h>
#include "support/png_reader.h"
#include "support/tool_process.h"

namespace {

using namespace velmora;

namespace fs = std::filesystem;

const std::string PRECIOUS = "an earlier picture, not to be lost";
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

// A small tmpfs of the test's own, filled up to the last byte.
struct FullDisk {
   fs::path dir;
   bool mounted = false;
   explicit FullDisk(const fs::path &where) : dir(where)
   {
      fs::create_directory(dir);
      mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
   }
   ~FullDisk()
   {
      if (mounted)
         umount(dir.c_str());
   }
   void fill() const
   {
      std::FILE *f = std::fopen((dir / "filler").c_str(), "wb");
      if (!f)
         return;
      std::setvbuf(f, nullptr, _IONBF, 0);
      const char block[512] = {};
      while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
      }
      while (std::fputc(0, f) != EOF) {
      }
      std::fclose(f);
   }
};

struct Hazard {
   const char *what;
   std::vector<std::string> args;
   int status;          // exit status, or 128 + the signal
   std::string message; // standard error, whole
   // Sets the stage: files, limits, streams. Returns "" or why the case is skipped.
   std::function<std::string(const Scratch &, ToolSetup *)> arrange;
   std::string target = "keep.png"; // the file that was there, holding PRECIOUS
   std::vector<std::string> left = {"keep.png"}; // all that is in the folder afterwards
};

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
   EXPECT_EQ(r.err, h.message);
   EXPECT_EQ(slurp(scratch / h.target), PRECIOUS);
   EXPECT_EQ(scratch.names(), h.left);
   if (disk) {
      std::vector<std::string> on_disk;
      for (const auto &entry : fs::directory_iterator(disk->dir))
         on_disk.push_back(entry.path().filename());
      std::sort(on_disk.begin(), on_disk.end());
      EXPECT_EQ(on_disk, (std::vector<std::string>{"filler", fs::path(h.target).filename()}));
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

Hazard memory_case(const char *what, std::vector<std::string> args, const std::string &target)
{
   args.insert(args.end(), {"-o", target});
   return {what, args, 1, "velmora-render: " + target + ": cannot write: not enough memory\n",
           [](const Scratch &, ToolSetup *setup) {
              setup->memory_limit = 160L << 20;
              return not_under_sanitizers();
           },
           target, {target}};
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
      memory_case("memoryLimitBmp", {"--example", "1", "--size", "16384x4096"}, "keep.bmp"),
      memory_case("memoryLimitWidePng", {"--example", "1", "--size", "2000000000x1"}, "keep.png"),
      signal_case("sigint", SIGINT), signal_case("sigterm", SIGTERM), signal_case("sighup", SIGHUP),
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
      Hazard{"helpToAFullStandardOutput", {"--help"}, 1,
             "velmora-render: standard output: No space left on device\n",
             [](const Scratch &, ToolSetup *setup) {
                setup->stdout_full = true;
                return std::string();
             }}),
   [](const ::testing::TestParamInfo<Hazard> &info) { return info.param.what; });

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

// A running process's peak resident memory (VmHWM), read until it exits.
// (The rusage of a child counts the memory of the process it was forked from,
// so it cannot tell.) Memory grows at the start and stays level while the
// bands stream, so reading every 20 ms misses nothing that matters.
long peak_memory_kb(pid_t pid)
{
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
   for (int i = 0; i < examples[0].count; i++) {
      const SOURCE &s = examples[0].sources[i];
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
