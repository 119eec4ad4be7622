// How much memory a program may count on, before it allocates: the least of
//
//   - the room left in its control group, and in every group above it: each
//     group's limit (cgroup v2 memory.max or memory.high, whichever is lower;
//     v1 memory.limit_in_bytes) less what the group already holds (v2
//     memory.current, v1 memory.usage_in_bytes), its own processes' and
//     everyone else's in it. A container or a systemd unit kills a program
//     that goes beyond its limit, however little of it that program holds.
//     The page cache the kernel takes back before it kills (memory.stat's
//     inactive_file, v1 total_inactive_file) does not count as held, as
//     container tools count it: a group whose files filled its cache would
//     otherwise refuse everything;
//   - the memory the machine has available (MemAvailable in /proc/meminfo,
//     the kernel's estimate of what can be had without swapping), and its
//     physical memory;
//   - the address-space limit (RLIMIT_AS, ulimit -v), less the address space
//     the program has already mapped (its code and libraries);
//
// less a margin of MEMORY_MARGIN for what the program allocates beyond what it
// counts (libraries' buffers, thread stacks). A program refuses work whose
// memory it works out to be beyond the budget, rather than being killed
// halfway through it (a cgroup's limit kills; allocations there never fail).
#ifndef VELMORA_MEMORY_BUDGET_H
#define VELMORA_MEMORY_BUDGET_H

#include <cstdint>
#include <string>

namespace velmora {

const std::uint64_t NO_MEMORY_LIMIT = UINT64_MAX;
const std::uint64_t MEMORY_MARGIN = std::uint64_t(16) << 20;

// The limits that apply to the program, each NO_MEMORY_LIMIT where there is none.
struct MEMORY_LIMITS {
   std::uint64_t cgroup = NO_MEMORY_LIMIT;        // the groups' least limit
   std::uint64_t address_space = NO_MEMORY_LIMIT; // RLIMIT_AS
   std::uint64_t address_space_used = 0;          // mapped now (VmSize)
   std::uint64_t physical = NO_MEMORY_LIMIT;      // MemTotal
   std::uint64_t cgroup_room = NO_MEMORY_LIMIT;   // the least of each group's limit less what it holds
   std::uint64_t available = NO_MEMORY_LIMIT;     // MemAvailable
};

// Reads the limits of the calling process. `root` is prefixed to the files
// read (/proc/self/cgroup, /proc/self/mountinfo, /proc/self/status,
// /proc/meminfo and the cgroup files), for tests with a tree of their own;
// the address-space limit and the machine's memory are the process's own
// only when root is "".
MEMORY_LIMITS read_memory_limits(const std::string &root = "");

// The least of the limits, less MEMORY_MARGIN (0 if nothing is left).
std::uint64_t memory_budget(const MEMORY_LIMITS &limits);

// A size as a user writes it: a whole number of bytes, or with a suffix K, M,
// G or T (powers of 1024, any case, optionally followed by "iB" or "B"):
// "512M", "2GiB", "1048576". Returns false for anything else, 0 included.
bool read_memory_size(const std::string &text, std::uint64_t *bytes);

// A size for messages, in the largest unit that keeps it at 1 or more, with
// one decimal: "512 bytes", "1.5 KiB", "3.0 GiB".
std::string memory_size_text(std::uint64_t bytes);

} // namespace velmora

#endif // VELMORA_MEMORY_BUDGET_H
