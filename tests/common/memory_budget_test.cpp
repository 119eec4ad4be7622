// The memory budget: the limits read from a tree of /proc and cgroup files
// laid out as the kernel lays them out (cgroup v2, v1, both, none, nested
// groups, a container's view), the room the groups and the machine have left
// (what others hold, page cache that does not count), the least of them less
// the margin, and the sizes as users write them and messages show them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/memory_budget.h"
#include "support/scratch.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// Most cases write a small tree of /proc and cgroup files into a scratch folder, give it to
// read_memory_limits as the root, and compare the limits, or the budget memory_budget makes of
// them, with a figure worked out by hand. The budget's arithmetic is also tested on limits given
// directly, and the size texts are tested without any files. Each tree has its own Scratch folder,
// so a case depends on its own table row and the few files its loop adds.
const std::uint64_t MiB = std::uint64_t(1) << 20, GiB = std::uint64_t(1) << 30;

// mountinfo lines for the hierarchies: cgroup v2 at /sys/fs/cgroup, the v1
// memory controller at /sys/fs/cgroup/memory, each with the group mounted as
// its top ("/" on a host; a container sees its own group there).
std::string v2_mount(const std::string &top = "/")
{
   // `top` is the group that appears at the mount point. A reader has to take it off the process's
   // group path before looking under /sys/fs/cgroup.
   return "35 24 0:30 " + top + " /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
}
std::string v1_mount(const std::string &top = "/")
{
   // Every v1 hierarchy has the type cgroup, so only the word memory in the last field tells this
   // one from the cpu mount in OTHER_MOUNTS.
   return "40 33 0:35 " + top + " /sys/fs/cgroup/memory rw,nosuid shared:16 - cgroup cgroup rw,memory\n";
}
// Lines the reader must pass over: a disk, and a v1 hierarchy that does not carry the memory
// controller.
const std::string OTHER_MOUNTS = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "41 33 0:36 / /sys/fs/cgroup/cpu rw,nosuid shared:17 - cgroup cgroup rw,cpu\n";
// There is no MemAvailable line here, so a budget made from this text falls back on MemTotal.
const std::string MEMINFO = "MemTotal:       16318464 kB\nMemFree:         1000000 kB\n"; // 15.6 GiB
// The kB of meminfo are units of 1024 bytes.
const std::uint64_t PHYSICAL = std::uint64_t(16318464) * 1024;

using FILES = std::map<std::string, std::string>; // under the tree's root

// Lays the files out under the scratch folder.
void lay_out(const Scratch &root, const FILES &files)
{
   // Only what the table names is created. A limit or usage file left out is absent from the tree,
   // and the reader has to cope with that, as at the v2 top in several cases.
   for (const auto &[name, text] : files) {
      fs::create_directories((root / name).parent_path());
      root.write(name, text);
   }
}

// The limit wanted is the least one between the process's group and the mounted top. With max in
// job.scope and 1073741824 in user.slice it is 1 GiB, though the process's own group sets none.
TEST(MemoryBudget, LimitsFromTheCgroupFilesAndTheMachine)
{
   const struct {
      const char *what;
      // Shows how paths are joined: the group /docker/abc/inner under a mount whose top is
      // /docker/abc is found at sys/fs/cgroup/memory/inner, not at memory/docker/abc/inner.
      FILES files;
      // No usage files are laid out in this test, so a limit comes back whole. A v1 group without
      // a limit still holds a number, 2^63 - 4096, which has to be read as NO_MEMORY_LIMIT.
      std::uint64_t cgroup;
   } cases[] = {
      {"no cgroup at all", {{"proc/self/cgroup", ""}, {"proc/self/mountinfo", OTHER_MOUNTS}}, NO_MEMORY_LIMIT},
      {"v2, a limit on the process's group",
       {{"proc/self/cgroup", "0::/user.slice/job.scope\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/user.slice/job.scope/memory.max", "3221225472\n"},
        {"sys/fs/cgroup/user.slice/memory.max", "max\n"}},
       3 * GiB},
      {"v2, the tighter limit higher up",
       {{"proc/self/cgroup", "0::/user.slice/job.scope\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/user.slice/job.scope/memory.max", "max\n"},
        {"sys/fs/cgroup/user.slice/memory.max", "1073741824\n"}},
       GiB},
      {"v2 in a container: its own group at the top",
       {{"proc/self/cgroup", "0::/\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount("/docker/abc")},
        {"sys/fs/cgroup/memory.max", "536870912\n"}},
       512 * MiB},
      {"v1, the memory controller",
       {{"proc/self/cgroup", "5:cpu:/job\n4:memory:/job\n0::/\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       2 * GiB},
      {"v1 without a limit (2^63 less a page)",
       {{"proc/self/cgroup", "4:memory:/job\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "9223372036854771712\n"}},
       NO_MEMORY_LIMIT},
      {"v1 and v2 both: the least",
       {{"proc/self/cgroup", "4:memory:/job\n0::/job\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount() + v2_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/job/memory.max", "1610612736\n"}},
       1536 * MiB},
      {"a group path inside a mounted subtree (v1 in a container)",
       {{"proc/self/cgroup", "4:memory:/docker/abc/inner\n"},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount("/docker/abc")},
        {"sys/fs/cgroup/memory/inner/memory.limit_in_bytes", "104857600\n"}},
       100 * MiB},
   };
   for (const auto &c : cases) {
      Scratch root;
      lay_out(root, c.files);
      fs::create_directories(root / "proc");
      root.write("proc/meminfo", MEMINFO);
      root.write("proc/self/status", "Name:\tvelmora-render\nVmSize:\t   20480 kB\n");
      const MEMORY_LIMITS limits = read_memory_limits(root.dir.string());
      EXPECT_EQ(limits.cgroup, c.cgroup) << c.what;
      EXPECT_EQ(limits.physical, PHYSICAL) << c.what;
      // VmSize is what the process has mapped already, here 20 MiB; memory_budget takes it off the
      // address space limit.
      EXPECT_EQ(limits.address_space_used, std::uint64_t(20480) * 1024) << c.what;
      // A ulimit -v in the shell running the tests must not leak into limits read from a made-up
      // tree.
      EXPECT_EQ(limits.address_space, NO_MEMORY_LIMIT) << c.what << ": the process's own only without a root";
   }
}

TEST(MemoryBudget, TheLeastLimitLessTheMargin)
{
   const struct {
      const char *what;
      // In order: the cgroup's limit, the address space limit, the address space already used, and
      // the physical memory. The used part counts against the address space only: 1 GiB less 100
      // MiB mapped leaves 924 MiB, which is below the 3 GiB group, and the margin brings it to 908
      // MiB.
      MEMORY_LIMITS limits;
      // The sizes are unsigned, so the subtractions have to stop at 0. A 20 MiB limit with 30 MiB
      // mapped, or 10 MiB less the 16 MiB margin, would otherwise wrap round to a huge budget.
      // With nothing known the margin is still taken off NO_MEMORY_LIMIT.
      std::uint64_t budget;
   } cases[] = {
      {"physical memory alone", {NO_MEMORY_LIMIT, NO_MEMORY_LIMIT, 0, 16 * GiB}, 16 * GiB - 16 * MiB},
      {"a cgroup below it", {3 * GiB, NO_MEMORY_LIMIT, 0, 16 * GiB}, 3 * GiB - 16 * MiB},
      {"ulimit -v, less what is mapped", {3 * GiB, GiB, 100 * MiB, 16 * GiB}, GiB - 116 * MiB},
      {"ulimit -v below what is mapped", {NO_MEMORY_LIMIT, 20 * MiB, 30 * MiB, 16 * GiB}, 0},
      {"less left than the margin", {10 * MiB, NO_MEMORY_LIMIT, 0, 16 * GiB}, 0},
      {"no limit known at all", {}, NO_MEMORY_LIMIT - 16 * MiB},
   };
   for (const auto &c : cases)
      EXPECT_EQ(memory_budget(c.limits), c.budget) << c.what;
}

// The room a program has is what its groups' limits leave once what they
// hold is counted, anyone's in them (a group is killed as a whole), and what
// the machine has available; the least of them, less the 16 MiB margin.
TEST(MemoryBudget, RoomLeftBesideWhatOthersHold)
{
   // v1 names its controller between the colons, while the v2 line has hierarchy 0 and no name.
   const std::string V1_JOB = "4:memory:/job\n", V2_JOB = "0::/job\n";
   // With MemAvailable present, it and not MemTotal is the machine's share of the comparison.
   const std::string AVAILABLE = "MemTotal:       16318464 kB\nMemAvailable:   12000000 kB\n"; // 11.4 GiB
   const struct {
      const char *what;
      // A case without a memory.stat file has no page cache to discount, so its usage counts in
      // full.
      FILES files;
      // Room is the limit less what is held, where inactive file cache does not count as held. The
      // full v1 group holds 200 - 150 = 50 MiB, leaving 150, or 134 after the margin; reading
      // inactive_file (10 MiB) instead of total_inactive_file would give 0. Room is compared group
      // by group: the job has 1024 - 100 = 924 MiB left, but the group above only 2048 - 1792 =
      // 256, so the budget is 240.
      std::uint64_t budget;
   } cases[] = {
      {"v1: 100 MiB of a 200 MiB group held by another process: 100 MiB left",
       {{"proc/self/cgroup", V1_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "209715200\n"},
        {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "104857600\n"},
        {"sys/fs/cgroup/memory/job/memory.stat", "cache 0\ninactive_file 0\ntotal_inactive_file 0\n"}},
       84 * MiB},
      {"v1: a full group, 150 MiB of it inactive page cache (the hierarchy's, total_)",
       {{"proc/self/cgroup", V1_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "209715200\n"},
        {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "209715200\n"},
        {"sys/fs/cgroup/memory/job/memory.stat",
         "cache 178257920\ninactive_file 10485760\nactive_file 0\ntotal_inactive_file 157286400\n"}},
       134 * MiB},
      {"v1: the group above with a higher limit but less room (2 GiB, 1.75 GiB held)",
       {{"proc/self/cgroup", V1_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "104857600\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/memory.usage_in_bytes", "1879048192\n"}},
       240 * MiB},
      {"v1: more held than the limit (lowered since): nothing left",
       {{"proc/self/cgroup", V1_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v1_mount()},
        {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "209715200\n"},
        {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "314572800\n"}},
       0},
      {"v2: 600 MiB of 1 GiB current, 100 MiB of it inactive files",
       {{"proc/self/cgroup", V2_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/job/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/job/memory.current", "629145600\n"},
        {"sys/fs/cgroup/job/memory.stat", "anon 524288000\nfile 104857600\nactive_file 0\ninactive_file 104857600\n"}},
       508 * MiB},
      {"v2: memory.high below memory.max",
       {{"proc/self/cgroup", V2_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/job/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/job/memory.high", "536870912\n"},
        {"sys/fs/cgroup/job/memory.current", "117440512\n"}},
       384 * MiB},
      {"v2: no limit on the group, 512 MiB left in the one above",
       {{"proc/self/cgroup", V2_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/job/memory.max", "max\n"},
        {"sys/fs/cgroup/job/memory.high", "max\n"},
        {"sys/fs/cgroup/job/memory.current", "52428800\n"},
        {"sys/fs/cgroup/memory.max", "4294967296\n"},
        {"sys/fs/cgroup/memory.current", "3758096384\n"}},
       496 * MiB},
      {"v2: much held where nothing is limited: what the machine has available",
       {{"proc/self/cgroup", V2_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/job/memory.max", "max\n"},
        {"sys/fs/cgroup/job/memory.current", "8589934592\n"}},
       std::uint64_t(12000000) * 1024 - 16 * MiB},
      {"the machine with less available than the group's room",
       {{"proc/self/cgroup", V2_JOB},
        {"proc/self/mountinfo", OTHER_MOUNTS + v2_mount()},
        {"sys/fs/cgroup/job/memory.max", "8589934592\n"},
        {"sys/fs/cgroup/job/memory.current", "0\n"},
        {"proc/meminfo", "MemTotal:       16318464 kB\nMemAvailable:    2097152 kB\n"}},
       2 * GiB - 16 * MiB},
      {"no MemAvailable line (before Linux 3.14): the physical memory",
       {{"proc/self/cgroup", ""}, {"proc/self/mountinfo", OTHER_MOUNTS}, {"proc/meminfo", MEMINFO}},
       PHYSICAL - 16 * MiB},
   };
   for (const auto &c : cases) {
      Scratch root;
      lay_out(root, {{"proc/meminfo", AVAILABLE}, {"proc/self/status", "VmSize:\t   20480 kB\n"}});
      // Laid out second so that a case with its own proc/meminfo replaces the default one; the
      // last two cases depend on this order.
      lay_out(root, c.files);
      EXPECT_EQ(memory_budget(read_memory_limits(root.dir.string())), c.budget) << c.what;
   }
}

// Units are powers of 1024 however they are spelled, so 64KB is 65536 bytes. The whole text must
// be a number with at most one unit: a sign, a fraction, a space or anything after the unit is
// refused, and so is zero.
TEST(MemoryBudget, SizesAsUsersWriteThem)
{
   const struct {
      const char *text;
      bool valid;
      // Overflow can come at two points. 99999999999999999999 is already too large as digits,
      // while 17000000 fits and only passes 2^64 once multiplied by 2^40, as 16777216T is exactly
      // 2^64.
      std::uint64_t bytes;
   } cases[] = {
      {"1048576", true, MiB}, {"512M", true, 512 * MiB}, {"2g", true, 2 * GiB},   {"2GiB", true, 2 * GiB},
      {"64KB", true, 64 << 10}, {"1T", true, std::uint64_t(1) << 40},             {"0", false, 0},
      {"", false, 0},        {"M", false, 0},           {"12Q", false, 0},        {"1.5G", false, 0},
      {"-1", false, 0},      {"2 G", false, 0},         {"2GB2", false, 0},       {"99999999999999999999", false, 0},
      {"17000000T", false, 0}, // beyond 64 bits
   };
   for (const auto &c : cases) {
      std::uint64_t bytes = 0;
      EXPECT_EQ(read_memory_size(c.text, &bytes), c.valid) << c.text;
      // What a refused text leaves in `bytes` is not checked, so callers should go by the return
      // value.
      if (c.valid) {
         EXPECT_EQ(bytes, c.bytes) << c.text;
      }
   }
}

TEST(MemoryBudget, SizesAsMessagesShowThem)
{
   const struct {
      std::uint64_t bytes;
      // The unit is chosen from the exact size and the rounding to one decimal comes after. One
      // byte under 1 GiB is therefore still counted in MiB, and 1023.999999 is shown as 1024.0.
      const char *text;
   } cases[] = {
      {0, "0 bytes"},           {1023, "1023 bytes"},       {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},        {3 * GiB, "3.0 GiB"},       {474214400, "452.2 MiB"},
      {GiB - 1, "1024.0 MiB"}, // rounded, not carried over
   };
   for (const auto &c : cases)
      EXPECT_EQ(memory_size_text(c.bytes), c.text) << c.bytes;
}

} // namespace
